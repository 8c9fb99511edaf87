#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "game/CLevelBallGrid.h"
#include "game/CPieceOrderableItem.h"

class fio_reader;
class fio_writer;
class game_rules;

// A piece order: the list of level grids and operands that decides which pieces come next,
// with the state of its reading. Random choices come from the rules object that holds it.
class game_rule_pieceorder {
public:
    struct loopentry {
        int32_t start;
        int32_t remaining;
    };

    game_rule_pieceorder() = default;
    game_rule_pieceorder(const game_rule_pieceorder&) = delete;
    game_rule_pieceorder& operator=(const game_rule_pieceorder&) = delete;

    std::vector<std::unique_ptr<CPieceOrderableItem>> items;
    uint8_t poolbuilding = 0;
    game_rules* rules = nullptr; // the rules that hold this order; null when unbound
    int32_t position = 0;
    std::vector<loopentry> loopstack;
    std::vector<std::unique_ptr<CLevelBallGrid>> pool;
    int32_t poolremaining = 0; // 999999 = for ever

    // Deletes every item, empties the pool and the loop stack.
    void clear();
    void rewind();
    bool atend() const { return position < 0 || static_cast<size_t>(position) >= items.size(); }
    // The list: an int32 count, then that many item records. Reading stops early at a record
    // that is neither a level grid nor an operand. True when the whole list was read.
    bool load(fio_reader& reader);
    void save(fio_writer& writer) const;
    // Items, pool and reading state duplicated; the rules binding stays.
    void copy(const game_rule_pieceorder& other);

    // Produces the next piece into result, its placeholders resolved. Read with wrapping an
    // order repeats for ever and always yields a piece (a random one when its items cannot make
    // any). Without wrapping it stops at its end: -1, result untouched, once no piece is left.
    int getnextpiece(CLevelBallGrid& result, bool nowrap);
    // An empty 3 x 3 piece with one ball in the centre and perhaps a second one beside it.
    void randompiece(CLevelBallGrid& result);

    // Steps an order may take in one call without producing a piece (an endless loop of no
    // pieces); after that the order is taken to yield nothing.
    static constexpr int maxsteps = 65536;
    // Most pieces a pool holds, whatever the loops inside it say.
    static constexpr size_t maxpoolsize = 256;

private:
    int draw(int n);
    int countfrom(int p1, int p2);
    bool canproduce() const;
    int produce(CLevelBallGrid& result, bool nowrap);
    int nothingleft(CLevelBallGrid& result, bool nowrap);

    int steps_ = 0; // advances taken in the current call
};
