#pragma once
// Grids with real players read from the headless keyboard and joysticks through the input
// manager, a powerup window stand-in, and a session that pays the real players and records
// what they would tell other machines. All on a fake clock.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/kjm/kjm_control.h"
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/tim/tim_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupshop.h"
#include "game/grid/grid_fixture.h"
#include "platform/core/clock.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"

namespace player_test {

// The default keyboard set of a new player: the arrows, Right Control, Numeric Pad 0, Right Shift.
inline void keyboardcontrols(kjm_controlset& set) {
    const int codes[game_controlaction_count] = {plat::key::up,         plat::key::left,          plat::key::right,
                                                 plat::key::down,       plat::key::right_control, plat::key::pad0,
                                                 plat::key::right_shift};
    set.setname("Keyboard controls");
    for (int a = 0; a < game_controlaction_count; ++a)
        set.addcontrol(game_controlactionname(a), KJM_KEYBOARD, 0, KJM_BUTTON, codes[a]);
}

// A joystick's directions and buttons 0, 1 and 2.
inline void joystickcontrols(kjm_controlset& set, int slot) {
    const int sub[game_controlaction_count] = {KJM_BUTTON, KJM_BUTTON, KJM_BUTTON, KJM_BUTTON,
                                               KJM_BUTTON, KJM_BUTTON, KJM_BUTTON};
    const int codes[game_controlaction_count] = {KJM_JOYUP, KJM_JOYLEFT, KJM_JOYRIGHT, KJM_JOYDOWN, 0, 1, 2};
    set.setname("Joystick controls");
    for (int a = 0; a < game_controlaction_count; ++a)
        set.addcontrol(game_controlactionname(a), KJM_JOYSTICK, slot, sub[a], codes[a]);
}

// A powerup window in memory: an offer in rows of four, and the options of a purchase.
class testshop : public game_powerupshop {
public:
    int page = page_icons;
    std::vector<int> offer; // kinds
    int selection = 0;
    int chosen = -1;
    int row = 0;
    int target = 0, placement = 0, column = 0, timer = 0;
    std::unique_ptr<game_powerup> prepared;
    int inventorychanges = 0, moves = 0, drops = 0;
    std::vector<std::string> calls;

    int getpage() const override { return page; }
    void moveselection(int by) override {
        ++moves;
        if (!offer.empty()) selection = std::clamp(selection + by, 0, static_cast<int>(offer.size()) - 1);
    }
    int getrowlength() const override { return 4; }
    int getselectedkind() const override {
        return selection >= 0 && selection < static_cast<int>(offer.size()) ? offer[selection] : -1;
    }
    void setselection(int s) override { selection = s; }
    void choose(int kind) override {
        chosen = kind;
        prepared = game_powerupfactory(kind);
        page = prepared ? page_options : page_icons;
    }
    void rowup() override { calls.push_back("rowup"); }
    void rowdown() override { calls.push_back("rowdown"); }
    void decrease() override { calls.push_back("decrease"); }
    void increase() override { calls.push_back("increase"); }
    game_powerup* getprepared() override { return prepared.get(); }
    int gettarget() const override { return target; }
    void settarget(int t) override { target = t; }
    int getplacement() const override { return placement; }
    int getcolumn() const override { return column; }
    void setcolumn(int c) override { column = c; }
    int gettimer() const override { return timer; }
    void dropprepared() override {
        ++drops;
        prepared.reset();
    }
    void setpage(int p) override { page = p; }
    void inventorychanged() override { ++inventorychanges; }
};

// What the players tell the team list and the other machines.
class playersession : public grid_test::testsession {
public:
    struct purchase {
        game_player* buyer;
        plat::Guid target;
        int kind, placement, column, timer;
    };
    int recalcs = 0;
    std::vector<int> sentscores;
    std::vector<purchase> sentpurchases;
    std::vector<int> sentpieces; // balls in each next piece sent

    playersession() {
        factory = [](int kind) -> std::unique_ptr<game_gridpowerup> { return game_powerupfactory(kind); };
    }
    int addscore(game_player* owner, int points) override { return owner ? owner->addscore(points, true) : 0; }
    void recalcranks() override { ++recalcs; }
    void sendscore(game_player& p) override { sentscores.push_back(p.result.score); }
    void sendpowerupused(game_player& p, const plat::Guid& target, int kind, int placement, int column,
                         int timer) override {
        sentpurchases.push_back({&p, target, kind, placement, column, timer});
    }
    void sendpiece(game_player&, const game_piece& piece, int which) override {
        sentpieces.push_back(which == 0 ? piece.countballs() : -1);
    }
};

// Grids of the given sizes, empty and playing, with the input manager on headless devices.
struct playergame {
    plat::FakeClock fakeclock{100000};
    plat::ScopedClock scoped{fakeclock};
    tim_manager timer{nullptr, 1000.0f / 70};
    std::unique_ptr<kjm_manager> kjm;
    playersession session;
    grid_test::testview view;
    std::vector<std::unique_ptr<game_grid>> grids;
    std::vector<std::unique_ptr<testshop>> shops;
    int framems = 16;

    explicit playergame(int ngrids = 1, int joysticks = 0) {
        plat::input().reset(plat::Backend::headless);
        for (int i = 0; i < joysticks; ++i) input().attach_joystick("Pad " + std::to_string(i), "Test");
        kjm = std::make_unique<kjm_manager>(nullptr, nullptr, nullptr);
        game_getengine().kjm = kjm.get();
        for (int i = 0; i < ngrids; ++i) {
            auto g = std::make_unique<game_grid>();
            auto shop = std::make_unique<testshop>();
            g->setsession(&session);
            g->setview(&view);
            g->setshop(shop.get());
            g->rules.width = 8;
            g->rules.height = 10;
            g->rules.fillpercent = 0;
            session.allgrids.push_back(g.get());
            grids.push_back(std::move(g));
            shops.push_back(std::move(shop));
        }
        timer.tick();
    }
    ~playergame() {
        for (auto& g : grids) g->deleteplayers();
        game_getengine().kjm = nullptr;
        kjm.reset();
        plat::input().reset(plat::Backend::headless);
    }
    static plat::HeadlessInput& input() { return *plat::input().headless(); }

    game_grid& grid(int i = 0) { return *grids.at(i); }
    testshop& shop(int i = 0) { return *shops.at(i); }
    // A local player on a grid, with the keyboard set unless another is given.
    game_player& addplayer(int gridindex = 0, const std::string& name = "Player",
                           const kjm_controlset* controls = nullptr) {
        game_grid& g = grid(gridindex);
        auto* p = static_cast<game_player*>(g.addplayer(std::make_unique<game_player>()));
        kjm_controlset keys;
        keyboardcontrols(keys);
        p->init(&g, "P00000.PLR", name.c_str(), controls ? *controls : keys);
        return *p;
    }
    // Every grid set up from its rules and playing at once.
    void start() {
        for (auto& g : grids) {
            g->applyenvironment(false);
            g->state = game_gridstate_playing;
        }
    }
    void frame() {
        fakeclock.advance(framems);
        timer.tick();
        kjm->refreshkeys();
        kjm->refreshjoysticks();
        for (auto& g : grids) g->step(timer.getframetime());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool rununtil(const std::function<bool()>& done, int maxframes = 100000) {
        for (int i = 0; i < maxframes; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static void key(int code, bool down) { input().set_key(code, down); }
    // Holds a key for one frame, then lets it go.
    void tap(int code) {
        key(code, true);
        frame();
        key(code, false);
    }
    // A tap and a frame with the key up, so that the next press is a new one.
    void press(int code) {
        tap(code);
        frame();
    }
};

// Replaces the falling piece with the picture's balls (rows from the top, '.' empty, '1'..'7'),
// owned by the player, and puts it back above the grid at its column.
inline void setpiece(game_player& p, const std::vector<std::string>& rows) {
    game_piece& piece = p.currentpiece;
    piece.create(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), false);
    for (int r = 0; r < piece.getrows(); ++r) {
        for (int c = 0; c < piece.getcolumns(); ++c) {
            const char ch = rows[r][c];
            if (ch == '.') continue;
            piece.getcell(c, r)->kind = ch - '0';
            piece.getcell(c, r)->owner = &p;
        }
    }
    piece.y = piece.targety = -(piece.lowestrow() + 1) * 1000;
}

// The grid's kinds as rows of digits, '.' for empty, '?' for anything else.
inline std::vector<std::string> board(const game_grid& g) {
    std::vector<std::string> rows;
    for (int r = 0; r < g.getrows(); ++r) {
        std::string row;
        for (int c = 0; c < g.getcolumns(); ++c) {
            const int k = g.getcell(c, r)->kind;
            row += k == 0 ? '.' : (k >= 1 && k <= 9 ? static_cast<char>('0' + k) : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace player_test
