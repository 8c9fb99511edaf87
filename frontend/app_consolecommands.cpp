/*
 * Debugging handlers that reach into the running game from the console and change or print its
 * state. Each handler reads its arguments through arg, then finds its target through small lookup
 * functions that throw missing where a pointer is null or an index is out of range. A handler can
 * therefore use the result directly, and its own catch turns the absence into a log line and a
 * normal return. Handlers that change cells or the angle mark the grid's view dirty afterwards, so
 * the change is drawn.
 */
#include "frontend/app_consolecommands.h"

#include "engine/cns/cns_console.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "frontend/app_application.h"
#include "frontend/game_advsavegame.h"
#include "frontend/map_desktop.h"
#include "frontend/map_worldmap.h"
#include "game/game_grid.h"
#include "game/game_gridview.h"
#include "game/game_nextpieceview.h"
#include "game/game_powerupshop.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_window.h"

namespace {

// What a command needs is not there; the handler's catch logs it.
struct missing {};

// Turns a null pointer into an exception, so lookups can be chained without a check at each step.
// Call it only inside a handler's try block: nothing in this file catches missing further out.
template <typename T>
T& need(T* p) {
    if (!p) throw missing{};
    return *p;
}

app_application& application() { return need(app_application::get()); }

// The counts are checked before index 0 is asked for, so an empty team list or a team without
// grids ends in missing. The pointers returned are checked as well.
game_grid& firstgrid() {
    game_teamlist& list = application().getteamlist();
    if (list.countteams() == 0) throw missing{};
    game_team& team = need(list.getteam(0));
    if (team.countgrids() == 0) throw missing{};
    return need(team.getgrid(0));
}

// With two players the valid indexes are 0 and 1; 2 or -1 throws. A slot that is empty or holds
// something other than a game_player makes the cast give null, which need also turns into missing.
game_player& playerof(const game_grid& grid, int index) {
    if (index < 0 || size_t(index) >= grid.players.size()) throw missing{};
    return need(dynamic_cast<game_player*>(grid.players[size_t(index)].get()));
}

// The world of the map screen while it is up.
map_worldmap& worldmap() { return need(application().getmapstate().getdesktop()).getgraph(); }

// Takes a pointer, so that callers can pass the result of a dynamic_cast unchecked: a failed cast
// throws here instead of being called through.
void printrect(const gui_window* w) { need(w).printrect(); }

// A missing or non-numeric argument gives 0.
int arg(const cns_command* c, int n) { return c ? c->getargint(n) : 0; }

// The count comes first, then the column and the row: arguments 3 4 5 put a countdown of 3 on the
// cell at x=4, y=5. Arguments left out count as 0, so a lone count goes to cell (0,0).
int setdelcount(cns_command* c) {
    const int n = arg(c, 0), x = arg(c, 1), y = arg(c, 2);
    uti_log(6, "\nsetting delete countdown to %d of ball at pos=(%d,%d)...", n, x, y);
    try {
        game_grid& grid = firstgrid();
        // A position for which getcell gives null throws before the write, so the view is not
        // marked either.
        need(grid.getcell(x, y)).explodecountdown = n;
        grid.getview().markdirty();
        uti_log(6, "done.");
    } catch (...) {
        uti_log(6, "caught exception!");
    }
    return 0;
}

// Shared by the two level commands. Nodes of another kind than kind_level keep their flag.
int markall(bool done) {
    uti_log(6, done ? "\npassing all levels..." : "\nunpassing all levels...");
    try {
        map_worldmap& graph = worldmap();
        for (int i = 0; i < graph.getnodecount(); ++i)
            if (graph.getnode(i).kind == map_worldmap::kind_level) graph.getnode(i).done = done;
        // Comes after the loop, so that every level node is already done when it runs.
        if (done) graph.markreachable(0);
        uti_log(6, "done!");
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

int passalllevels(cns_command*) { return markall(true); }
int unpassalllevels(cns_command*) { return markall(false); }

int setscore(cns_command* c) {
    try {
        game_advsavegame& adventure = need(application().getadventure());
        // Logs the value that setfunds returns, not the argument typed. Without an argument the
        // funds are set to 0.
        uti_log(6, "\nnew score: %d", adventure.setfunds(arg(c, 0)));
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

int togglearcademode(cns_command*) {
    try {
        app_application& app = application();
        // Flips the flag, and the log line below reads it back from the application rather than
        // assuming the result.
        app.setarcade(!app.getarcade());
        uti_log(6, "\narcade mode %s", app.getarcade() ? "ON" : "OFF");
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

int rotategrid(cns_command* c) {
    const int degrees = arg(c, 0);
    uti_log(6, "\nsetting grid rotation to %d degrees...", degrees);
    try {
        game_grid& grid = firstgrid();
        // The angle is absolute and stored as typed: entering 90 twice leaves 90, and 450 is kept
        // as 450.
        grid.angle = degrees;
        grid.getview().markdirty();
        uti_log(6, "done.");
    } catch (...) {
        uti_log(6, "caught exception!");
    }
    return 0;
}

// Prints the scores and ranks as they are stored in each player; nothing is recalculated here.
// Lines already logged stay when a missing team, grid or player ends the listing midway.
int showranks(cns_command*) {
    try {
        game_teamlist& list = application().getteamlist();
        uti_log(6, "RANKINGS:");
        const int teams = list.countteams();
        for (int t = 0; t < teams; ++t) {
            uti_log(6, "\nTEAM %d of %d:", t + 1, teams);
            const game_team& team = need(list.getteam(t));
            const int grids = team.countgrids();
            for (int g = 0; g < grids; ++g) {
                uti_log(6, "\n  GRID %d of %d:", g + 1, grids);
                const game_grid& grid = need(team.getgrid(g));
                const int players = int(grid.players.size());
                for (int p = 0; p < players; ++p) {
                    const game_player& player = playerof(grid, p);
                    uti_log(6, "\n    PLAYER %d of %d: score %d, ranked %d abs, %d team", p + 1, players,
                            player.result.score, player.result.rank, player.teamrank);
                }
            }
        }
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

int cleargrid(cns_command*) {
    uti_log(6, "\nclearing grid...");
    try {
        game_grid& grid = firstgrid();
        // Puts 0 in every cell, column by column; the view is marked once, after the last cell.
        for (int x = 0; x < grid.getcolumns(); ++x)
            for (int y = 0; y < grid.getrows(); ++y) grid.setcell(x, y, 0);
        grid.getview().markdirty();
        uti_log(6, "done!");
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

// Overwrites row 0 with random values across all columns. Nothing here moves the other rows, so
// what row 0 held before is replaced.
int addrow(cns_command*) {
    uti_log(6, "\nadding random row...");
    try {
        game_grid& grid = firstgrid();
        // Looked up before the loop, so a grid without players throws before any cell has been
        // changed.
        game_player& owner = playerof(grid, 0);
        for (int x = 0; x < grid.getcolumns(); ++x) {
            grid.setcell(x, 0, uti_random(5));
            // The owner is set after setcell, on the cell that now stands there; all the new cells
            // go to the grid's first player.
            need(grid.getcell(x, 0)).owner = &owner;
        }
        grid.getview().markdirty();
        uti_log(6, "done!");
    } catch (...) {
        uti_log(6, "caught exception.");
    }
    return 0;
}

int printwinpos(cns_command*) {
    try {
        game_teamlist& list = application().getteamlist();
        uti_log(6, "\nWINDOW POSITIONS:");
        for (int t = 0; t < list.countteams(); ++t) {
            uti_log(6, "\n  Team %d", t + 1);
            const game_team& team = need(list.getteam(t));
            for (int g = 0; g < team.countgrids(); ++g) {
                uti_log(6, "\n    Grid %d", g + 1);
                game_grid& grid = need(team.getgrid(g));
                uti_log(6, "\n    Main Window: ");
                // The cast checks at run time that the view is a gui_window; if it is not, the
                // null pointer ends the whole listing through printrect.
                printrect(dynamic_cast<gui_window*>(&grid.getview()));
                uti_log(6, "\n    Powerup Window: ");
                printrect(dynamic_cast<gui_window*>(&grid.getshop()));
                for (int p = 0; p < int(grid.players.size()); ++p) {
                    game_player& player = playerof(grid, p);
                    uti_log(6, "\n      Player %d's (%s) Next Piece:", p + 1, player.name.c_str());
                    // A player without a next-piece window ends the listing here, so later
                    // players, grids and the score window are not printed.
                    printrect(dynamic_cast<gui_window*>(player.nextpiecewindow.get()));
                }
            }
        }
        uti_log(6, "\n  System Score Window:");
        printrect(list.getscorewindow());
    } catch (...) {
        uti_log(6, "caught exception!");
    }
    return 0;
}

} // namespace

// The handlers are private to this file, so they can be reached only through the names registered
// here.
void app_registerconsolecommands(cns_console& console) {
    console.addcommand("setdelcount", setdelcount);
    console.addcommand("passalllevels", passalllevels);
    console.addcommand("unpassalllevels", unpassalllevels);
    console.addcommand("setscore", setscore);
    console.addcommand("togglearcademode", togglearcademode);
    console.addcommand("rotategrid", rotategrid);
    console.addcommand("showranks", showranks);
    console.addcommand("cleargrid", cleargrid);
    console.addcommand("addrow", addrow);
    console.addcommand("printwinpos", printwinpos);
}
