#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder_operand.h"
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "tools/mkdata/gametext.h"
#include "tools/mkdata/records.h"

namespace {

using mtools::Bytes;

Bytes bytes_of(const game_rules& rules) {
    uti_byteblob b;
    rules.save(b);
    return Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

// An order the player's pieces can come from: it holds a piece or a random piece.
bool yields_pieces(const game_rule_pieceorder& order) {
    for (const auto& item : order.items) {
        if (dynamic_cast<const CLevelBallGrid*>(item.get())) return true;
        auto* op = dynamic_cast<const game_rule_pieceorder_operand*>(item.get());
        if (op && op->type == game_rule_pieceorder_operand::type_randompiece) return true;
    }
    return false;
}

} // namespace

bool read_rules(GameText& text, game_rules& rules) {
    // Each value is held to the limits every reader of rules holds it to.
    const std::map<std::string, int32_t*> fields = {
        {"colours", &rules.colours},
        {"width", &rules.width},
        {"height", &rules.height},
        {"fill", &rules.fillpercent},
        {"singleball", &rules.singleballpercent},
        {"startspeed", &rules.startspeedlevel},
        {"startscore", &rules.startscore},
        {"fastdrop", &rules.fastdropspeed},
        {"piecelimit", &rules.piecelimit},
        {"scorelimit", &rules.scorelimit},
        {"timelimit", &rules.timelimit},
        {"inventory", &rules.inventoryflag},
        {"pricestep", &rules.pricestepflag},
    };
    // The value into the field, or reported with the statement's key and the value's name.
    auto set = [&](const std::string& key, int32_t* field, int value) {
        const game_rulelimit* limit = game_rulelimitof(rules, field);
        if (limit && (value < limit->minimum || value > limit->maximum)) {
            const size_t index = static_cast<size_t>(field - limit->values(rules).data());
            text.fail("%s: %s is %d..%d", key.c_str(), limit->label(index).c_str(), limit->minimum, limit->maximum);
            return false;
        }
        *field = value;
        return true;
    };
    std::vector<std::string> words;
    std::vector<int> v;
    while (text.next(words)) {
        const std::string& key = words[0];
        if (key == "name") {
            rules.name = text.rest().c_str();
        } else if (key == "text") {
            rules.secondtext = text.rest().c_str();
        } else if (auto f = fields.find(key); f != fields.end()) {
            if (!text.ints(words, 1, v) || !set(key, f->second, v[0])) return false;
        } else if (key == "fallspeeds" || key == "thresholds") {
            if (!text.ints(words, game_rules::speedlevels, v)) return false;
            int32_t* to = key == "fallspeeds" ? rules.fallspeeds : rules.levelthresholds;
            for (int i = 0; i < game_rules::speedlevels; ++i)
                if (!set(key, &to[i], v[i])) return false;
        } else if (key == "prices" && words.size() == 2 && words[1] == "none") {
            // A shop then sells only the kinds priced after this.
            for (int32_t& price : rules.baseprices) price = -1;
        } else if (key == "price") {
            // price KIND BASE LOWER UPPER STEP
            if (!text.ints(words, 5, v)) return false;
            if (v[0] < 100 || v[0] >= 100 + game_rules::pricekinds) {
                text.fail("a price is for a powerup kind 100..163");
                return false;
            }
            const int i = v[0] - 100;
            if (!set(key, &rules.baseprices[i], v[1]) || !set(key, &rules.lowerpricebounds[i], v[2]) ||
                !set(key, &rules.upperpricebounds[i], v[3]) || !set(key, &rules.pricesteps[i], v[4]))
                return false;
        } else if ((key == "player" || key == "drop") && words.size() == 2 && words[1] == "order") {
            if (!text.order(key == "player" ? rules.playerorder : rules.droporder)) return false;
        } else {
            text.fail("\"%s\" is no rules setting", key.c_str());
            return false;
        }
    }
    if (!yields_pieces(rules.playerorder)) {
        text.fail("the player order makes no piece");
        return false;
    }
    return true;
}

namespace {

// Loads the written file through the engine's reader, which must give back the same record.
void verify_rules(MkContext& ctx, const std::string& path, const Bytes& written) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ctx.fail("%s does not open", path.c_str());
        return;
    }
    game_rules back;
    const int rc = back.loadfromfile(fd);
    ::close(fd);
    if (rc != 0 || bytes_of(back) != written) ctx.fail("%s does not read back as written", path.c_str());
}

} // namespace

// Rules files: data/rules/NAME.rules becomes NAME.rul.
void make_rules(MkContext& ctx) {
    for (const std::string& source : data_sources(ctx, "rules", ".rules")) {
        GameText text;
        if (!text.open(ctx, source)) continue;
        game_rules rules;
        if (!read_rules(text, rules)) continue;
        const Bytes bytes = bytes_of(rules);
        const std::string path = ctx.out(source_stem(source, ".rules") + ".rul");
        if (write_file(ctx, path, bytes)) verify_rules(ctx, path, bytes);
    }
}
