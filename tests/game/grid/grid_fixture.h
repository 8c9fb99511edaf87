#pragma once
// Stand-ins for what surrounds a grid (the team list and network, the grid window, players and
// powerups) that record what the grid asks of them, and a fake-clock frame loop. The grid
// benchmark plays with the same players. No test framework in here.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "game/CLevelBallGrid.h"
#include "game/game_grid.h"
#include "game/game_gridsession.h"
#include "game/game_gridview.h"
#include "game/game_piece.h"
#include "platform/core/clock.h"

namespace grid_test {

// A player that plays simply: each new piece falls in a column it is told (or picks at random)
// and lands where it touches; it takes its pieces from the player order, lets the grid drop its
// drop shapes, ends the game at the piece limit or on an exit, and keeps its score.
class testplayer : public game_gridplayer {
public:
    explicit testplayer(game_grid* grid, std::string name = "Player") : grid(grid), name(name) {
        current.create(3, 3, false);
        next.create(3, 3, false);
    }

    game_grid* grid;
    std::string name;
    game_piece current, next;
    int score = 0;
    int resets = 0, fills = 0, updates = 0, computerupdates = 0;
    int pieces = 0;                       // new pieces taken
    std::function<int(int)> choosecolumn; // piece number -> column; null: middle or random
    bool randomplay = false;              // columns and turns from the runtime generator
    bool fastdrop = false;

    static testplayer* of(game_player* owner) { return reinterpret_cast<testplayer*>(owner); }

    int update(bool computer, int frametime) override {
        ++updates;
        computerupdates += computer;
        const int ms = std::max(frametime, 1);
        if (grid->exitflag) {
            grid->gameover(true);
            return 0;
        }
        if (state == 1) {
            current.y +=
                grid->rules.getfallspeed(speedlevel) * ms / 1000 + (fastdrop ? grid->rules.fastdropspeed * ms : 0);
            current.targety = current.y;
            if (current.countballs() == 0 || current.collides(grid)) {
                current.place(grid);
                if (state == 3) return 0; // the piece stuck out: the game is over
                state = 2;
                landingcountdown = 3;
                ++grid->piecesplaced;
                addscore(10, false);
            }
        }
        if (state == 0 && grid->isstill(true)) {
            state = 1;
            if (grid->rules.piecelimit > 0 && grid->piecesplaced >= grid->rules.piecelimit) {
                grid->gameover(false);
                return 0;
            }
            grid->dropstep(*this);
            current.copyfrompiece(next);
            if (current.getcolumns() == 0) current.create(3, 3, false);
            if (randomplay && uti_random(2)) current.rotate();
            int column = grid->getcolumns() / 2 - 1;
            if (choosecolumn)
                column = choosecolumn(pieces);
            else if (randomplay)
                column = uti_random(std::max(grid->getcolumns() - 2, 1));
            column = std::clamp(column, 0, std::max(grid->getcolumns() - current.getcolumns(), 0));
            current.x = current.targetx = column * 1000;
            current.y = current.targety = -(current.lowestrow() + 1) * 1000;
            CLevelBallGrid piece;
            grid->rules.playerorder.getnextpiece(piece, false);
            next.setfromlevelgrid(piece, asowner(), false);
            ++pieces;
        }
        return 0;
    }
    void setstate(int s) override {
        state = s;
        if (s == 3) {
            current.clear();
            next.clear();
        }
    }
    void reset() override {
        ++resets;
        state = 0;
        speedlevel = 0;
        score = 0;
        current.create(3, 3, false);
        next.create(3, 3, false);
    }
    void fillresult() override { ++fills; }
    int addscore(int points, bool) override {
        score += points;
        return points;
    }
    void setscore(int s, bool) override { score = s; }
    uti_string getname() const override { return name.c_str(); }
    game_piece& getcurrentpiece() override { return current; }
    game_piece& getnextpiece() override { return next; }
    game_grid* getgrid() const override { return grid; }
    game_player* asowner() override { return reinterpret_cast<game_player*>(this); }
};

// The game around the grid, recording what the grid tells it.
class testsession : public game_gridsession {
public:
    int type = 0;
    bool isarcade = false;
    bool network = false;
    bool detail = false;
    bool local = true;
    std::vector<game_grid*> allgrids;
    std::vector<int> sounds;
    std::vector<int> sentstates;
    std::vector<size_t> sentcells; // cells in each message
    int gameendchecks = 0;
    std::vector<bool> levelwon;
    std::function<std::unique_ptr<game_gridpowerup>(int)> factory;
    std::vector<int> countedpowerups;
    bool hasadventure = false;
    int32_t adventure[64] = {};

    int gametype() override { return type; }
    bool arcade() override { return isarcade; }
    bool networkactive() override { return network; }
    bool highdetail() override { return detail; }
    bool islocalgrid(const game_grid&) override { return local; }
    std::vector<game_grid*> grids() override { return allgrids; }
    void checkgameend() override { ++gameendchecks; }
    void setlevelwon(bool won) override { levelwon.push_back(won); }
    void playsound(game_grid&, int slot) override { sounds.push_back(slot); }
    void sendstate(game_grid& g) override { sentstates.push_back(g.state); }
    void sendcells(game_grid&, const std::vector<const game_ball*>& cells) override {
        sentcells.push_back(cells.size());
    }
    int addscore(game_player* owner, int points) override {
        return owner ? testplayer::of(owner)->addscore(points, true) : 0;
    }
    std::unique_ptr<game_gridpowerup> createpowerup(int kind) override { return factory ? factory(kind) : nullptr; }
    void countpowerup(game_grid&, int kind) override { countedpowerups.push_back(kind); }
    bool getadventureinventory(int32_t (&counts)[64]) override {
        std::copy(std::begin(adventure), std::end(adventure), counts);
        return hasadventure;
    }
    int count(int slot) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), slot)); }
};

// The grid window, recording the passes and sequences it is asked to draw.
class testview : public game_gridview {
public:
    int explosionms = 0;
    int erases = 0, draws = 0, dirty = 0, desktopredraws = 0;
    int clears = 0, precreates = 0, poolsemptied = 0, erasersmade = 0, statresets = 0;
    int explosions = 0;
    struct spot {
        int column, row, xoffset, yoffset;
    };
    std::vector<spot> fakes, sparkles;
    std::vector<int> intros, gameovers;
    std::vector<std::vector<uti_string>> waitinglists;
    std::vector<bool> windowsshown;
    int inventorymode = -1;

    void addexplosion(int, int, int, int) override { ++explosions; }
    void addfake(int c, int r, int x, int y) override { fakes.push_back({c, r, x, y}); }
    void addsparkle(int c, int r, int x, int y) override { sparkles.push_back({c, r, x, y}); }
    void clearfx() override { ++clears; }
    void precreatefx() override { ++precreates; }
    void emptyfxpools() override { ++poolsemptied; }
    void erase() override { ++erases; }
    void draw() override { ++draws; }
    void drawintro(int t) override { intros.push_back(t); }
    void drawgameover(int t) override { gameovers.push_back(t); }
    void drawwaitinglist(const std::vector<uti_string>& lines) override { waitinglists.push_back(lines); }
    int explosionlength(int) override { return explosionms; }
    void markdirty() override { ++dirty; }
    void redrawdesktop() override { ++desktopredraws; }
    void initerasers() override { ++erasersmade; }
    void showgamewindows(bool shown) override { windowsshown.push_back(shown); }
    void resetstats() override { ++statresets; }
    void setinventorymode(int mode) override { inventorymode = mode; }
};

// A powerup that counts what the grid does with it and is done after a number of ticks.
class testpowerup : public game_gridpowerup {
public:
    explicit testpowerup(int kind, int ticksuntildone = -1) : kind(kind), ticksleft(ticksuntildone) {}
    int kind;
    int ticksleft;
    int activations = 0, ticks = 0, idles = 0, finishes = 0;
    int getkind() const override { return kind; }
    void activate() override { ++activations; }
    void tick() override {
        ++ticks;
        if (ticksleft > 0 && --ticksleft == 0) finish();
    }
    void idle() override { ++idles; }
    void finish() override {
        ++finishes;
        if (cell) cell->explodecountdown = 10;
        done = 1;
    }
};

// A grid with its session and view, run frame by frame on a fake clock through the frame timer.
struct testgame {
    plat::FakeClock fakeclock{1000};
    plat::ScopedClock scoped{fakeclock};
    tim_manager timer{nullptr, 1000.0f / 70};
    testsession session;
    testview view;
    game_grid grid;
    int framems = 16;
    long long elapsed = 0; // ms of frame time handed to the grid

    testgame() {
        grid.setsession(&session);
        grid.setview(&view);
        session.allgrids.push_back(&grid);
        timer.tick();
    }
    testplayer& addplayer(const std::string& name = "Player") {
        return *static_cast<testplayer*>(grid.addplayer(std::make_unique<testplayer>(&grid, name)));
    }
    testplayer& player(int i = 0) { return *static_cast<testplayer*>(grid.players.at(i).get()); }
    void frame() {
        fakeclock.advance(framems);
        timer.tick();
        elapsed += std::max(timer.getframetime(), 1);
        grid.step(timer.getframetime());
    }
    // Frames until the predicate holds; false after maxframes.
    bool rununtil(const std::function<bool()>& done, int maxframes = 100000) {
        for (int i = 0; i < maxframes; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

// Collects the log lines delivered while it lives.
struct logcapture {
    static std::string& text() {
        static std::string t;
        return t;
    }
    logcapture() {
        text().clear();
        uti_setloghook([](const char* line) { text() += line; });
    }
    ~logcapture() { uti_setloghook(nullptr); }
    bool has(const std::string& s) const { return text().find(s) != std::string::npos; }
};

} // namespace grid_test
