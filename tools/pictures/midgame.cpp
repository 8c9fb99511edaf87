/*
 * Fills a grid and its player with a made-up moment of play, so that a picture has something to
 * show. The random generator is seeded first, then used for the columns and both pieces in turn,
 * so the order of the calls decides what a seed gives.
 */
#include "tools/pictures/midgame.h"

#include "engine/uti/uti_random.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "platform/core/rtrandom.h"

namespace pictures {

void midgame(game_grid& g, game_player& p, int seed, int least, std::span<const Extra> extras) {
    plat::rt_srand(unsigned(seed) + 1);
    const int rows = g.getrows(), columns = g.getcolumns();
    for (int c = 0; c < columns; ++c) {
        // Columns 0, 3, 6 and so on get one ball more, which keeps the top uneven.
        const int height = least + uti_random(4) + (c % 3 == 0);
        for (int r = rows - height; r < rows; ++r) g.getcell(c, r)->kind = 1 + uti_random(g.rules.colours);
    }
    // Extras overwrite balls already laid. Only the column is tested, so depth must lie between 1
    // and the number of rows.
    for (const Extra& e : extras)
        if (e.column < columns) g.getcell(e.column, rows - e.depth)->kind = e.kind;
    g.state = game_gridstate_playing;
    p.state = game_playerstate_falling;
    p.currentpiece.newrandom(&p, g.rules.colours, 0);
    // With 8 columns this gives (4 - 1) * 1000 = 3000; position and target are set alike.
    p.currentpiece.x = p.currentpiece.targetx = (columns / 2 - 1) * 1000;
    p.currentpiece.y = p.currentpiece.targety = 3500;
    p.nextpiece.newrandom(&p, g.rules.colours, 0);
}

} // namespace pictures
