#include "game/CLevelBallGrid.h"
#include <algorithm>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"

CLevelBallGrid::CLevelBallGrid()
{
    setsize(10, 10);
}

void CLevelBallGrid::setsize(int w, int h)
{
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

void CLevelBallGrid::freecells()
{
    cells_.clear();
    cells_.shrink_to_fit();
}

CLevelBallGrid::cell* CLevelBallGrid::getcell(int column, int row)
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return nullptr;
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * width;
    return i < cells_.size() ? &cells_[i] : nullptr;
}

const CLevelBallGrid::cell* CLevelBallGrid::getcell(int column, int row) const
{
    return const_cast<CLevelBallGrid*>(this)->getcell(column, row);
}

void CLevelBallGrid::copy(const CLevelBallGrid& o)
{
    if (&o == this)
        return;
    setsize(o.width, o.height);
    firsttext = o.firsttext;
    name = o.name;
    fourthtext = o.fourthtext;
    dropcolumn = o.dropcolumn;
    dropcolumnend = o.dropcolumnend;
    dropdelayb = o.dropdelayb;
    dropdelaya = o.dropdelaya;
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (const cell* src = o.getcell(c, r))
                *getcell(c, r) = *src;
}

int CLevelBallGrid::save(fio_writer& w) const
{
    w.write("MLVL1.02", 8);
    w.writestring(firsttext);
    w.writestring(name);
    w.writestring(fourthtext);
    w.writestring(secondtext);
    w.writeint(width);
    w.writeint(height);
    static const char reserved[8] = {};
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            const cell* k = getcell(c, r);
            const cell empty;
            if (!k)
                k = &empty; // cells freed: the record still holds width x height of them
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

int CLevelBallGrid::load(fio_reader& r)
{
    char magic[8] = {};
    r.read(magic, 8);
    int version;
    if (game_magicequal(magic, "MLVL1.00"))
        version = 0;
    else if (game_magicequal(magic, "MLVL1.01"))
        version = 1;
    else if (game_magicequal(magic, "MLVL1.02"))
        version = 2;
    else {
        uti_log(3, "\nCLevelBallGrid::load: not a level grid record.");
        return -1;
    }
    r.readstring(firsttext);
    r.readstring(name);
    r.readstring(fourthtext);
    if (version == 2)
        r.readstring(secondtext);
    int w = width;
    int h = height;
    r.readint(w);
    r.readint(h);
    setsize(w, h);
    char reserved[8];
    for (int c = 0; c < width; ++c) {
        for (int row = 0; row < height; ++row) {
            cell* k = getcell(c, row);
            r.readint(k->fixed);
            r.readint(k->extra);
            r.readint(k->kind);
            r.read(reserved, 8);
        }
    }
    dropcolumn = 0;
    dropcolumnend = 0;
    if (version >= 1) {
        r.readint(dropcolumn);
        r.readint(dropcolumnend);
    }
    if (version == 2) {
        r.readint(dropdelayb);
        r.readint(dropdelaya);
    }
    return 0;
}
