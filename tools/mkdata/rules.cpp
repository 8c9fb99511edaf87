#include <algorithm>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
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
    auto set = [&](const std::string& key, const game_rulelimit& limit, size_t index, int value) {
        if (value < limit.minimum || value > limit.maximum) {
            text.fail("%s: %s is %d..%d", key.c_str(), limit.label(index).c_str(), limit.minimum, limit.maximum);
            return false;
        }
        limit.values(rules)[index] = value;
        return true;
    };
    std::vector<std::string> words;
    std::vector<int> v;
    while (text.next(words)) {
        const std::string& key = words[0];
        std::vector<const game_rulelimit*> fields;
        for (const game_rulelimit& l : game_rulelimits())
            if (key == l.keyword) fields.push_back(&l);
        if (key == "name") {
            rules.name = text.rest().c_str();
        } else if (key == "text") {
            rules.secondtext = text.rest().c_str();
        } else if (key == "prices" && words.size() == 2 && words[1] == "none") {
            // A shop then sells only the kinds priced after this.
            for (int32_t& price : rules.baseprices) price = -1;
        } else if ((key == "player" || key == "drop") && words.size() == 2 && words[1] == "order") {
            if (!text.order(key == "player" ? rules.playerorder : rules.droporder)) return false;
        } else if (fields.empty()) {
            text.fail("\"%s\" is no rules setting", key.c_str());
            return false;
        } else if (fields[0]->form == game_ruleform::each) {
            // One entry: its number, then a value for each field of the keyword at its place.
            if (!text.ints(words, 1 + fields.size(), v)) return false;
            const game_rulelimit& head = *fields[0];
            const int entries = static_cast<int>(head.values(rules).size());
            if (v[0] < head.first || v[0] >= head.first + entries) {
                text.fail("a %s is for a powerup %s %d..%d", key.c_str(), head.entry, head.first,
                          head.first + entries - 1);
                return false;
            }
            const size_t index = static_cast<size_t>(v[0] - head.first);
            std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->place < b->place; });
            for (const game_rulelimit* f : fields)
                if (!set(key, *f, index, v[static_cast<size_t>(f->place)])) return false;
        } else {
            // The field's value, or one for each entry of its table.
            const game_rulelimit& f = *fields[0];
            const size_t count = f.form == game_ruleform::all ? f.values(rules).size() : 1;
            if (!text.ints(words, count, v)) return false;
            for (size_t i = 0; i < count; ++i)
                if (!set(key, f, i, v[i])) return false;
        }
    }
    if (!yields_pieces(rules.playerorder)) {
        text.fail("the player order makes no piece");
        return false;
    }
    return true;
}

namespace {

// Loads the written file as the game reads a rules file, which must give back the same record.
void verify_rules(MkContext& ctx, const std::string& path, const Bytes& written) {
    fio_file file;
    if (file.openpath(path.c_str()) < 0) {
        ctx.fail("%s does not open (%s)", path.c_str(), file.getproblem().c_str());
        return;
    }
    game_rules back;
    uti_string why;
    if (!back.loadfile(file, why, uti_string(path.c_str())) || bytes_of(back) != written)
        ctx.fail("%s does not read back as written", path.c_str());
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
