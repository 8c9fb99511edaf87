#pragma once
#include <cstdint>
#include <vector>
#include "engine/uti/uti_string.h"
#include "game/CPieceOrderableItem.h"

// A rectangular layout of cells with a name and a few settings: a fixed piece of a piece
// order, the starting board of a level, or a drop shape. Stored as an "MLVL1.0x" record.
class game_rules;

class CLevelBallGrid : public CPieceOrderableItem {
public:
    struct cell {
        int32_t fixed = 0; // above 0: the grid ball is fixed
        int32_t kind = 0;  // a game_ballkind
        int32_t extra = 0; // carried, not interpreted
    };

    static constexpr int maxsize = 99;

    // A new layout is 10 x 10 and empty.
    CLevelBallGrid();

    uti_string firsttext;  // carried, not interpreted
    uti_string secondtext; // name of the level's rules file; stored by format 1.02 only
    uti_string name;       // the level name shown over the grid
    uti_string fourthtext; // name of the level's skin file; empty = the player's own
    int32_t dropcolumn = 0;
    int32_t dropcolumnend = 0;
    int32_t dropdelayb = 1;
    int32_t dropdelaya = 1;
    int32_t width = 0;
    int32_t height = 0;

    // Sizes are brought into 1..99; the cells are replaced by empty ones (0 x 0 without cells
    // when they cannot be allocated).
    void setsize(int width, int height);
    void freecells();
    cell* getcell(int column, int row);
    const cell* getcell(int column, int row) const;
    // Size, texts (but not the rules-file name), drop values and cells.
    void copy(const CLevelBallGrid& other);
    uti_string getname() const { return name; }
    // Replaces the random placeholders (127..131) with kinds drawn from the rules' table, then
    // the Wildcard and Blocker powerups with the balls they stand for.
    void resolve(game_rules& rules);

    // Writes format 1.02.
    int save(fio_writer& writer) const override;
    // Reads formats 1.00, 1.01 and 1.02. A record that ends early, has a size outside 1..99 or
    // a cell of no known kind is refused (-1, logged) and leaves the layout as it was.
    int load(fio_reader& reader) override;
    // A level file (".med"): one record and nothing after it. False, with why for people ("it
    // ends early", "more follows its end"), when it does not read so; the layout is then as it
    // was.
    bool loadfile(fio_reader& reader, uti_string& why);

private:
    // load, with why it refused the record.
    int read(fio_reader& reader, uti_string& why);

    std::vector<cell> cells_; // cell (c, r) is element c + r * width
};
