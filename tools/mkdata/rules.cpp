#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder_operand.h"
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
    struct field {
        int32_t* value;
        int minimum, maximum;
    };
    const std::map<std::string, field> fields = {
        {"colours", {&rules.colours, 1, 7}},
        {"width", {&rules.width, 1, 32}},
        {"height", {&rules.height, 1, 64}},
        {"fill", {&rules.fillpercent, 0, 100}},
        {"singleball", {&rules.singleballpercent, 0, 100}},
        {"startspeed", {&rules.startspeedlevel, 0, 9}},
        {"startscore", {&rules.startscore, 0, 1000000}},
        {"fastdrop", {&rules.fastdropspeed, 1, 1000}},
        {"piecelimit", {&rules.piecelimit, 0, 1000000}},
        {"scorelimit", {&rules.scorelimit, 0, 100000000}},
        {"timelimit", {&rules.timelimit, 0, 86400}},
        {"inventory", {&rules.inventoryflag, 0, 1}},
        {"pricestep", {&rules.pricestepflag, 0, 1}},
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
            if (!text.ints(words, 1, v)) return false;
            if (v[0] < f->second.minimum || v[0] > f->second.maximum) {
                text.fail("%s is %d..%d", key.c_str(), f->second.minimum, f->second.maximum);
                return false;
            }
            *f->second.value = v[0];
        } else if (key == "fallspeeds" || key == "thresholds") {
            if (!text.ints(words, game_rules::speedlevels, v)) return false;
            int32_t* to = key == "fallspeeds" ? rules.fallspeeds : rules.levelthresholds;
            for (int i = 0; i < game_rules::speedlevels; ++i) to[i] = v[i];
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
            rules.baseprices[i] = v[1];
            rules.lowerpricebounds[i] = v[2];
            rules.upperpricebounds[i] = v[3];
            rules.pricesteps[i] = v[4];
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
