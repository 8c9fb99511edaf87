// Level records and piece-order lists from arbitrary bytes. The first byte chooses: even, one
// level record (a ".med" file); odd, a piece-order list that is then read for pieces with and
// without wrapping. A record that loads writes back as one that reads to the same bytes; every
// piece an order yields is a legal layout of resolved kinds, and reading always ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder.h"
#include "game/game_rules.h"

namespace {

bool legal(const CLevelBallGrid& g) {
    if (g.width < 1 || g.width > 99 || g.height < 1 || g.height > 99) return false;
    for (int c = 0; c < g.width; ++c) {
        for (int r = 0; r < g.height; ++r) {
            const CLevelBallGrid::cell* k = g.getcell(c, r);
            if (!k) return false;
            const int kind = k->kind;
            if (kind == 108 || kind == 123 || (kind >= 127 && kind <= 131)) return false; // a placeholder left
            if (!((kind >= 0 && kind <= 7) || (kind >= 97 && kind <= 126))) return false;
        }
    }
    return true;
}

void level(const uint8_t* data, size_t size) {
    uti_byteblob in;
    in.setdata(data, static_cast<int>(size));
    CLevelBallGrid g;
    if (g.load(in) != 0) return;
    uti_byteblob first;
    g.save(first);
    uti_byteblob again;
    again.setdata(first.getdataptr(), first.getsize());
    CLevelBallGrid back;
    if (back.load(again) != 0) abort();
    uti_byteblob second;
    back.save(second);
    if (first.getsize() != second.getsize() ||
        std::memcmp(first.getdataptr(), second.getdataptr(), first.getsize()) != 0)
        abort();
    game_rules rules;
    g.resolve(rules);
    if (!legal(g)) abort();
}

void order(const uint8_t* data, size_t size) {
    uti_byteblob in;
    in.setdata(data, static_cast<int>(size));
    game_rules rules;
    rules.playerorder.load(in);
    game_rule_pieceorder once;
    once.rules = &rules;
    once.copy(rules.playerorder);
    for (int i = 0; i < 16; ++i) {
        CLevelBallGrid piece;
        if (rules.playerorder.getnextpiece(piece, false) != 0 || !legal(piece))
            abort(); // read with wrapping, an order always yields a piece
        CLevelBallGrid dropped;
        if (!once.atend() && once.getnextpiece(dropped, true) == 0 && !legal(dropped)) abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    if (data[0] % 2 == 0)
        level(data + 1, size - 1);
    else
        order(data + 1, size - 1);
    return 0;
}
