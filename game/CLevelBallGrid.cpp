/*
 * Keeps a rectangular grid of cells and carries it to and from its "MLVL1.0x" record. In memory
 * the cells lie row by row in one vector, while the record lists them column by column. Both ways
 * of loading go through read, which parses into locals and touches the members only after its last
 * refusal. loadfile adds a second grid around that, so that it can still refuse data after the
 * record. resolve overwrites placeholder kinds in place, so a save after it writes the drawn
 * kinds.
 */
#include "game/CLevelBallGrid.h"
#include <algorithm>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_poweruppicks.h"
#include "game/game_rules.h"

CLevelBallGrid::CLevelBallGrid() { setsize(10, 10); }

// The old cells go before the new ones are allocated, so the two never need memory together. A
// width of 0 becomes 1 and 150 becomes 99.
void CLevelBallGrid::setsize(int w, int h) {
    w = std::clamp(w, 1, maxsize);
    h = std::clamp(h, 1, maxsize);
    freecells();
    try {
        cells_.assign(static_cast<size_t>(w) * h, cell());
        width = w;
        height = h;
    } catch (...) {
        cells_.clear();
        width = height = 0;
    }
}

void CLevelBallGrid::freecells() {
    cells_.clear();
    // clear alone would keep the memory. Width and height stay as they are, which is why getcell
    // also checks the vector's size.
    cells_.shrink_to_fit();
}

CLevelBallGrid::cell* CLevelBallGrid::getcell(int column, int row) {
    if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
    // Row by row: at width 10, column 3 of row 2 is element 23.
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * width;
    return i < cells_.size() ? &cells_[i] : nullptr;
}

const CLevelBallGrid::cell* CLevelBallGrid::getcell(int column, int row) const {
    return const_cast<CLevelBallGrid*>(this)->getcell(column, row);
}

void CLevelBallGrid::copy(const CLevelBallGrid& o) {
    if (&o == this) return;
    setsize(o.width, o.height);
    firsttext = o.firsttext;
    name = o.name;
    fourthtext = o.fourthtext;
    dropcolumn = o.dropcolumn;
    dropcolumnend = o.dropcolumnend;
    dropdelayb = o.dropdelayb;
    dropdelaya = o.dropdelaya;
    // If setsize could not allocate, width is 0 and the loop does not run, so the target cell is
    // never null here. Cells the source lacks stay empty, as setsize left them.
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (const cell* src = o.getcell(c, r)) *getcell(c, r) = *src;
}

// The order of the writes is the format: read takes the fields back in the same order, and a
// change here needs a new version there.
int CLevelBallGrid::save(fio_writer& w) const {
    w.write("MLVL1.02", 8);
    w.writestring(firsttext);
    w.writestring(name);
    w.writestring(fourthtext);
    w.writestring(secondtext);
    w.writeint(width);
    w.writeint(height);
    static const char reserved[8] = {};
    // Columns are the outer loop: a 2 x 3 grid is stored as (0,0), (0,1), (0,2), (1,0) and so on.
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            const cell* k = getcell(c, r);
            const cell empty;
            if (!k) k = &empty; // cells freed: the record still holds width x height of them
            // `extra` goes before `kind`, unlike in the struct, so a cell cannot be written as one
            // block.
            w.writeint(k->fixed);
            w.writeint(k->extra);
            w.writeint(k->kind);
            w.write(reserved, 8);
        }
    }
    w.writeint(dropcolumn);
    w.writeint(dropcolumnend);
    w.writeint(dropdelayb);
    w.writeint(dropdelaya);
    return 0;
}

namespace {

// Kinds a stored cell may hold: empty, the colours, the special balls, the powerups, the two
// inert kinds and the placeholders.
bool isstoredkind(int kind) {
    return (kind >= game_ballkind_empty && kind <= game_ballkind_lastcolour) ||
           (kind >= game_ballkind_exit && kind <= game_ballkind_rndporp);
}

// A reader may hand over fewer bytes than asked before its end.
bool readfull(fio_reader& r, void* buffer, int length) {
    auto* p = static_cast<char*>(buffer);
    while (length > 0) {
        const int got = r.read(p, length);
        // Both the end and an error stop the loop; bytes already received stay in the buffer.
        if (got <= 0) return false;
        p += got;
        length -= got;
    }
    return true;
}

} // namespace

int CLevelBallGrid::load(fio_reader& r) {
    uti_string why;
    return read(r, why);
}

bool CLevelBallGrid::loadfile(fio_reader& r, uti_string& why) {
    why = uti_string();
    // Read aside, with what an older format leaves as it was, and taken over once all is known.
    CLevelBallGrid read;
    read.secondtext = secondtext;
    read.dropdelaya = dropdelaya;
    read.dropdelayb = dropdelayb;
    if (read.read(r, why) < 0) return false;
    // Only a level file must end here. Plain load leaves the reader just behind the record, so
    // other data may follow.
    if (!r.atend()) {
        uti_log(3, "\nCLevelBallGrid::loadfile: more follows the level's record.");
        why = fio_morefollows;
        return false;
    }
    copy(read);
    // copy leaves out the rules-file name, so it is taken over separately.
    secondtext = read.secondtext;
    return true;
}

int CLevelBallGrid::read(fio_reader& r, uti_string& why) {
    char magic[8] = {};
    // The result can be ignored: the buffer starts as zeros, so a short read matches none of the
    // magics and is refused below.
    readfull(r, magic, 8);
    int version;
    if (game_magicequal(magic, "MLVL1.00"))
        version = 0;
    else if (game_magicequal(magic, "MLVL1.01"))
        version = 1;
    else if (game_magicequal(magic, "MLVL1.02"))
        version = 2;
    else {
        uti_log(3, "\nCLevelBallGrid::load: not a level grid record.");
        why = "it is not a level";
        return -1;
    }
    // Read into locals and take them over only once the whole record is there.
    uti_string first, levelname, fourth, second;
    // The chain stops at the first failed read, and formats before 1.02 skip the fourth string.
    bool complete = r.readstring(first) == 0 && r.readstring(levelname) == 0 && r.readstring(fourth) == 0 &&
                    (version < 2 || r.readstring(second) == 0);
    int w = 0;
    int h = 0;
    complete = complete && r.readint(w) == 0 && r.readint(h) == 0;
    // Tested before the cells are allocated, which limits them to 99 x 99. Asked only of a
    // complete header, so a cut record is reported as ending early and not as having a bad size.
    if (complete && (w < 1 || w > maxsize || h < 1 || h > maxsize)) {
        uti_log(3, "\nCLevelBallGrid::load: bad size %dx%d.", w, h);
        why.format("its size of %d x %d is outside 1 to %d", w, h, maxsize);
        return -1;
    }
    std::vector<cell> cells;
    int badkind = 0;
    bool hasbadkind = false;
    if (complete) {
        cells.resize(static_cast<size_t>(w) * h);
        char reserved[8];
        for (int c = 0; complete && c < w; ++c) {
            for (int row = 0; complete && row < h; ++row) {
                cell& k = cells[static_cast<size_t>(c) + static_cast<size_t>(row) * w];
                complete = r.readint(k.fixed) == 0 && r.readint(k.extra) == 0 && r.readint(k.kind) == 0 &&
                           readfull(r, reserved, 8);
                // Only the first unknown kind is noted and reading goes on, so a record that is
                // also cut short is reported as ending early.
                if (complete && !hasbadkind && !isstoredkind(k.kind)) {
                    hasbadkind = true;
                    badkind = k.kind;
                }
            }
        }
    }
    // The two delays start from the present values, so formats 1.00 and 1.01 keep them; the drop
    // columns fall to 0 in format 1.00, which stores neither.
    int32_t dropvalues[4] = {0, 0, dropdelayb, dropdelaya};
    for (int i = 0; complete && i < (version == 0 ? 0 : version == 1 ? 2 : 4); ++i)
        complete = r.readint(dropvalues[i]) == 0;
    if (!complete) {
        uti_log(3, "\nCLevelBallGrid::load: the record ends early.");
        why = "it ends early";
        return -1;
    }
    if (hasbadkind) {
        uti_log(3, "\nCLevelBallGrid::load: a cell holds the unknown kind %d.", badkind);
        why.format("a cell holds the unknown kind %d", badkind);
        return -1;
    }
    // Past the last refusal: the members change only from here on.
    firsttext = first;
    name = levelname;
    fourthtext = fourth;
    if (version == 2) secondtext = second;
    cells_ = std::move(cells);
    width = w;
    height = h;
    dropcolumn = dropvalues[0];
    dropcolumnend = dropvalues[1];
    dropdelayb = dropvalues[2];
    dropdelaya = dropvalues[3];
    return 0;
}

// The cells are visited column by column, so another loop order would hand the random draws to
// other cells.
void CLevelBallGrid::resolve(game_rules& rules) {
    // The colour count as stored, within what there are images for; 0 is a case of its own.
    const int colours = std::clamp<int>(rules.colours, 0, game_maxcolours);
    for (int c = 0; c < width; ++c) {
        for (int row = 0; row < height; ++row) {
            cell* k = getcell(c, row);
            if (!k) continue;
            switch (k->kind) {
            case game_ballkind_rndpwr: k->kind = game_pickanypowerup(rules); break;
            case game_ballkind_rndbpwr: k->kind = game_pickbenevolentpowerup(rules); break;
            case game_ballkind_rndmpwr: k->kind = game_pickmalevolentpowerup(rules); break;
            // A single colour gives 1 without a draw; 7 colours ask for random(6) and add 1.
            case game_ballkind_rndpiece: k->kind = colours == 1 ? 1 : rules.random(colours - 1) + 1; break;
            case game_ballkind_rndporp:
                if (rules.random(2) == 0) // the parity of one table entry
                    k->kind = game_pickanypowerup(rules);
                else
                    k->kind = colours > 0 ? rules.random(colours) : 0;
                break;
            default: break;
            }
        }
    }
    // Runs after the draws so that kinds picked above pass through it too.
    for (auto& k : cells_) k.kind = game_embeddedkind(k.kind);
}
