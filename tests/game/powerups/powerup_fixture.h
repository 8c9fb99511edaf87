#pragma once
// Small grids drawn as pictures, and powerups attached to a ball of them by hand, so that an
// effect can be run on its own and its cells read back as a picture.
#include <memory>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "game/game_grid.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/grid/grid_fixture.h"

namespace powerup_test {

// Picture cells: '.' empty, '1'..'7' colours, '#' black ball, '*' wildcard, 'X' the powerup
// under test, 'p' another powerup ball (Gunk, never activated here).
inline int kindof(char ch, int xkind) {
    switch (ch) {
    case '.': return game_ballkind_empty;
    case '#': return game_ballkind_black;
    case '*': return game_ballkind_wildcard;
    case 'X': return xkind;
    case 'p': return game_ballkind_gunk;
    default: return ch - '0';
    }
}

inline char charof(int kind, int xkind) {
    if (kind == game_ballkind_empty) return '.';
    if (kind == game_ballkind_black) return '#';
    if (kind == game_ballkind_wildcard) return '*';
    if (kind == xkind) return 'X';
    if (kind == game_ballkind_gunk) return 'p';
    if (game_iscolour(kind)) return static_cast<char>('0' + kind);
    return '?';
}

// Rows from the top; every row as wide as the first.
inline void paint(game_grid& grid, const std::vector<std::string>& rows, int xkind) {
    grid.create(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), false);
    for (int r = 0; r < grid.getrows(); ++r)
        for (int c = 0; c < grid.getcolumns(); ++c) grid.getcell(c, r)->kind = kindof(rows[r].at(c), xkind);
}

inline std::vector<std::string> kinds(const game_ballarray& grid, int xkind) {
    std::vector<std::string> rows;
    for (int r = 0; r < grid.getrows(); ++r) {
        std::string row;
        for (int c = 0; c < grid.getcolumns(); ++c) row += charof(grid.getcell(c, r)->kind, xkind);
        rows.push_back(row);
    }
    return rows;
}

// 'x' where a cell explodes in 5..14 frames, '.' where it does not explode, '?' otherwise.
inline std::vector<std::string> countdowns(const game_grid& grid) {
    std::vector<std::string> rows;
    for (int r = 0; r < grid.getrows(); ++r) {
        std::string row;
        for (int c = 0; c < grid.getcolumns(); ++c) {
            const int n = grid.getcell(c, r)->explodecountdown;
            row += n == 0 ? '.' : (n >= 5 && n <= 14 ? 'x' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

// The first cell of the picture's 'X', or null.
inline game_ball* findx(const game_grid& grid, int xkind) {
    for (int r = 0; r < grid.getrows(); ++r)
        for (int c = 0; c < grid.getcolumns(); ++c)
            if (grid.getcell(c, r)->kind == xkind) return grid.getcell(c, r);
    return nullptr;
}

// A powerup of the kind linked to a ball of the grid, as the grid's activation links it.
inline std::unique_ptr<game_powerup> attach(game_grid& grid, int kind, game_ball* ball) {
    auto p = game_powerupfactory(kind);
    p->grid = &grid;
    p->cell = ball;
    p->setstarttime(grid.clock / 1000);
    if (ball) {
        ball->powerup = p.get();
        ball->powerupcreated = 1;
    }
    return p;
}

// The real powerups for a test game's grid.
inline void usefactory(grid_test::testsession& session) {
    session.factory = [](int kind) -> std::unique_ptr<game_gridpowerup> { return game_powerupfactory(kind); };
}

} // namespace powerup_test
