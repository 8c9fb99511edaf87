/*
 * Stores a piece-order operand as an 8-byte magic followed by six integers, and looks up the range
 * and label an editor needs for a parameter. Saving and loading go through the fields in the same
 * order, which has to stay matched for stored orders to remain readable.
 */
#include "game/game_rule_pieceorder_operand.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"

int game_rule_pieceorder_operand::save(fio_writer& w) const {
    w.write("MOPR1.00", 8);
    w.writeint(type);
    w.writeint(p1);
    w.writeint(p2);
    w.writeint(p3);
    w.writeint(p4);
    w.writeint(p5);
    return 0;
}

// On a wrong magic the fields keep their values, but the bytes read for it stay consumed; the
// caller has to reposition the reader if it wants to try another kind.
int game_rule_pieceorder_operand::load(fio_reader& r) {
    char magic[8] = {};
    r.read(magic, 8);
    if (!game_magicequal(magic, "MOPR1.00")) {
        uti_log(3, "\ngame_rule_pieceorder_operand::load: not an operand record.");
        return -1;
    }
    r.readint(type);
    r.readint(p1);
    r.readint(p2);
    r.readint(p3);
    r.readint(p4);
    r.readint(p5);
    return 0;
}

namespace {

// A minimum of -1 is what countfrom() in the piece order turns into an endless count; otherwise p1
// = 2 and p2 = 5 draw a count from 2 to 5.
const game_rule_pieceorder_operand::parameterinfo parameters[] = {
    {game_rule_pieceorder_operand::type_loopstart, 1, -1, 9999, "Minimum Iterations (1 to 9999, -1 = infinite)"},
    {game_rule_pieceorder_operand::type_loopstart, 2, 1, 9999, "Maximum Iterations (1 to 9999)"},
    {game_rule_pieceorder_operand::type_poolstart, 1, -1, 9999,
     "Min # of pieces to pull from this pool (1-9999, -1 = infinite)"},
    {game_rule_pieceorder_operand::type_poolstart, 2, 1, 9999, "Max # of pieces to pull from this pool (1-9999)"},
    {game_rule_pieceorder_operand::type_delay, 1, 1, 999999, "Minimum Delay, in seconds (1 to 999999):"},
    {game_rule_pieceorder_operand::type_delay, 2, 1, 999999, "Maximum Delay, in seconds (1 to 999999):"},
};

} // namespace

// The pointer leads into the static table, so it stays valid and is not the caller's to free.
const game_rule_pieceorder_operand::parameterinfo* game_rule_pieceorder_operand::describeparameter(int type,
                                                                                                   int parameter) {
    for (const auto& p : parameters)
        if (p.type == type && p.parameter == parameter) return &p;
    return nullptr;
}
