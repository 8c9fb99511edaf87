/*
 * Unpacks a received payload field by field from its own blob. The reader's failed flag is shared
 * by the read methods: once it is set, each of them returns false at once, so a caller may chain
 * reads and ask finish at the end.
 */
#include "frontend/teamcfg_payloadreader.h"
#include "game/game_gameresult.h"
#include "game/game_rules.h"

namespace {

// Null data or a length of zero or less leaves the blob empty; the constructor gives the reader
// length 0 in the same cases.
uti_byteblob& filled(uti_byteblob& blob, const unsigned char* data, int length) {
    if (data && length > 0) blob.setdata(data, length);
    return blob;
}

} // namespace

// The blob must stay declared before the reader in the class, because this initialiser fills it
// while the reader is being built.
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
    // Read into a local first, so the caller's text is unchanged on failure. 255 characters pass,
    // 256 fail the reader.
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
    // A failed load does not return here: the limits are still applied to whatever the rules now
    // hold, and the result is false.
    if (rules.load(m_reader) < 0) m_reader.fail();
    // Every computer then plays these rules as they came, unless they hold what none of ours
    // could have sent.
    rules.bringinside("teamcfg_payloadreader::readrules");
    return ok();
}

bool teamcfg_payloadreader::readresult(game_gameresult& result) {
    if (!ok()) return false;
    if (result.load(m_reader) < 0) m_reader.fail();
    // Its counters are shown added up: none past what a game can count.
    result.bringinside("teamcfg_payloadreader::readresult");
    return ok();
}

// Leftover bytes count as an error: one byte after the last field gives -1.
int teamcfg_payloadreader::finish() const { return ok() && m_reader.remaining() == 0 ? 0 : -1; }
