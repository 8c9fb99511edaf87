#include "frontend/teamcfg_payloadreader.h"
#include <algorithm>
#include "frontend/title_gamesetupwin.h"
#include "game/game_gameresult.h"
#include "game/game_player.h"
#include "game/game_rules.h"

namespace {

// What this computer's own rules could hold: the rules dialog's values in its ranges, no limit
// below zero (0 is none), and no start score, score limit or price past the largest score.
void bound(game_rules& r) {
    for (const title_gamesetupwin::sliderspec& s : title_gamesetupwin::sliders)
        r.*s.field = std::clamp(r.*s.field, s.lowest, s.highest);
    constexpr int32_t most = game_player::maxscore;
    r.startscore = std::clamp(r.startscore, -most, most);
    r.scorelimit = std::clamp(r.scorelimit, 0, most);
    r.piecelimit = std::max(r.piecelimit, 0);
    r.timelimit = std::max(r.timelimit, 0);
    for (int32_t& price : r.baseprices) price = std::clamp(price, 0, most);
}

uti_byteblob& filled(uti_byteblob& blob, const unsigned char* data, int length) {
    if (data && length > 0) blob.setdata(data, length);
    return blob;
}

} // namespace

teamcfg_payloadreader::teamcfg_payloadreader(const unsigned char* data, int length)
    : m_reader(filled(m_blob, data, length), data && length > 0 ? length : 0) {}

bool teamcfg_payloadreader::readguid(plat::Guid& guid) {
    if (!ok()) return false;
    uint8_t bytes[plat::Guid::size];
    if (m_reader.read(bytes, static_cast<int>(plat::Guid::size)) != static_cast<int>(plat::Guid::size)) return false;
    guid = plat::Guid::from_bytes(bytes);
    return true;
}

bool teamcfg_payloadreader::readint(int32_t& v) {
    if (!ok()) return false;
    int read = 0;
    if (m_reader.readint(read) < 0) {
        m_reader.fail();
        return false;
    }
    v = read;
    return true;
}

bool teamcfg_payloadreader::readtext(uti_string& s) {
    if (!ok()) return false;
    uti_string read;
    if (m_reader.readstring(read) < 0 || read.getlength() > maxtext) {
        m_reader.fail();
        return false;
    }
    s = read;
    return true;
}

bool teamcfg_payloadreader::readrules(game_rules& rules) {
    if (!ok()) return false;
    if (rules.load(m_reader) < 0) m_reader.fail();
    bound(rules);
    return ok();
}

bool teamcfg_payloadreader::readresult(game_gameresult& result) {
    if (!ok()) return false;
    if (result.load(m_reader) < 0) m_reader.fail();
    return ok();
}

int teamcfg_payloadreader::finish() const { return ok() && m_reader.remaining() == 0 ? 0 : -1; }
