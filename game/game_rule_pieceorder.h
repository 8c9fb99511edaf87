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
    // that is neither a level grid nor an operand.
    void load(fio_reader& reader);
    void save(fio_writer& writer) const;
    // Items, pool and reading state duplicated; the rules binding stays.
    void copy(const game_rule_pieceorder& other);
};
