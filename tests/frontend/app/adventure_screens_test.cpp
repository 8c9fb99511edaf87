// The adventure's screens in the running application: world select, a world's map, its shop,
// and saving and loading an adventure through the two dialogs.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app_copies.h"
#include "app_data.h"
#include "app_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "frontend/app_application.h"
#include "frontend/app_dialog.h"
#include "frontend/map_desktop.h"
#include "frontend/title_advendlg.h"
#include "frontend/title_buypowerupsdlg.h"
#include "frontend/worldselect_desktop.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupiconlist.h"
#include "game/game_powerupnames.h"
#include "game/game_rules.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "platform/core/localdate.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"
#include "platform/video/video_system.h"
#include "support/png_file.h"
#include "support/stored_adventure.h"

namespace {

class AdventureScreens : public app_test::AppTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_test::gamedata().empty()) << "the authoring tool could not make the data";
        app_test::AppTest::SetUp();
        ASSERT_TRUE(app_test::copygamedata(dir));
        app = std::make_unique<app_application>();
        app->preinit("");
        plat::Window* w = nullptr;
        ASSERT_EQ(app->initwindow(nullptr, 1, w), 0);
        ASSERT_EQ(app->inittoolbox(w, nullptr), apx_ok);
        ASSERT_EQ(app->init(), 0);
        ASSERT_TRUE(reach(&app->gettitlescreen()));
        // A player to save for: the file must exist to be written.
        game_playerfile p;
        p.makenewfilename();
        player = p.getfilename();
        ASSERT_EQ(p.save(player), 0);
    }
    void TearDown() override {
        // The game type lives in the engine, past the application: the next suite starts afresh.
        if (app) app->setgametype(game_gametype_practice);
        app.reset();
        fio_globalarchive().close();
        plat::input().headless()->release_keys();
        app_test::AppTest::TearDown();
    }
    // Runs frames until the state is the current one (and its fade-in is over).
    bool reach(fsm_state* state) {
        for (int i = 0; i < 200; ++i) {
            app->doevents();
            if (app->getstatemachine()->getcurrentstate() == state) {
                for (int k = 0; k < 5; ++k) app->doevents();
                return true;
            }
        }
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->doevents();
    }
    // A new adventure on world select.
    worldselect_desktop* worldselect() {
        app->setgametype(game_gametype_adventure);
        if (!app->getadventure()) app->setadventure(std::make_unique<game_advsavegame>());
        app->getworldselect().setplayerfile(player);
        app->getstatemachine()->gotostate(&app->getworldselect());
        return reach(&app->getworldselect()) ? app->getworldselect().getdesktop() : nullptr;
    }
    // The map of planet i of a new adventure.
    map_desktop* map(int i) {
        if (!worldselect() || !worldselect_playworld(i) || !reach(&app->getmapstate())) return nullptr;
        return app->getmapstate().getdesktop();
    }
    // The map of world i again, back from a level on that node which was won.
    map_desktop* backfromwon(int i, int node) {
        app->getadventure()->worlds[i].currentnode = node;
        app->setlevelwon(true);
        app->getstatemachine()->gotostate(&app->getworldselect());
        if (!reach(&app->getworldselect()) || !worldselect_playworld(i) || !reach(&app->getmapstate())) return nullptr;
        return app->getmapstate().getdesktop();
    }
    // A click at a point of the screen, through the window system.
    void click(int x, int y) {
        gui_manager* gui = app->getguimanager();
        plat::input().headless()->set_cursor(x, y);
        // The mouse moves by steps: from where the window system saw it last.
        plat::input().headless()->move_mouse(x - gui->getmousex(), y - gui->getmousey());
        app->doevents();
        plat::input().headless()->set_mouse_button(0, true);
        app->doevents();
        plat::input().headless()->set_mouse_button(0, false);
        app->doevents();
    }
    // Clicks button of parent and answers with Enter the box it brings up: the box's text, its line
    // feeds as blanks, empty when none came. first runs in the first frame.
    std::string boxof(gui_window* parent, const char* button, const std::function<void()>& first = nullptr) {
        std::string shown;
        int n = 0;
        app->setframehook([&] {
            if (++n == 1 && first) first();
            if (n == 2)
                if (gui_window* label = app->getmsgbox()->getchild("IDC_LBL_1")) shown = label->gettext().c_str();
            plat::input().headless()->set_key(plat::key::enter, n == 4);
            if (n > 100) app->stop(9);
        });
        parent->oncommand(parent->getchild(button), GUI_CMD_CLICK, 0);
        app->setframehook(nullptr);
        plat::input().headless()->set_key(plat::key::enter, false);
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        return shown;
    }
    // The message boxes of the next frames are answered with Enter.
    void answerboxes() {
        app->setframehook([] {
            static int n = 0;
            plat::input().headless()->set_key(plat::key::enter, ++n % 2 == 0);
        });
    }
    // The screen as the player sees it, written into the folder.
    mt_test::RgbPicture shot(const char* name) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(plat::video().write_frame_png(path));
        return mt_test::readpng(path);
    }
    // The box around every pixel that differs between two pictures of the screen; empty (right
    // below left) when none does.
    static uti_rect changes(const mt_test::RgbPicture& a, const mt_test::RgbPicture& b) {
        uti_rect box(a.width, a.height, -1, -1);
        for (int y = 0; y < std::min(a.height, b.height); ++y)
            for (int x = 0; x < std::min(a.width, b.width); ++x)
                if (a.at(x, y) != b.at(x, y))
                    box = uti_rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                   std::max(box.bottom, y + 1));
        return box;
    }
    bool walk(map_desktop& m) {
        for (int i = 0; i < 400 && m.iswalking(); ++i) app->doevents();
        frames(2);
        return !m.iswalking();
    }

    std::unique_ptr<app_application> app;
    uti_string player;
};

TEST_F(AdventureScreens, WorldSelectCountsThePartsAndPlaysTheChosenPlanet) {
    app->setadventure(std::make_unique<game_advsavegame>());
    app->getadventure()->worlds[0].completed = 1;
    app->getadventure()->worlds[4].completed = 1;
    // Only the first six worlds are the adventure's.
    app->getadventure()->worlds[9].completed = 1;
    worldselect_desktop* ws = worldselect();
    ASSERT_NE(ws, nullptr);
    EXPECT_STREQ(worldselect_desktop::partstext().c_str(), "2 of 6");
    const int frames_expected[6] = {1, 2, 4, 6, 9, 10};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(worldselect_desktop::partframe(i), frames_expected[i]) << "world " << i;
    ASSERT_NE(ws->getchild("IDC_PLAY"), nullptr);
    EXPECT_TRUE(ws->getchild("IDC_PLAY")->ishidden()) << "nothing chosen yet";
    // Nor the chosen planet's boxes, which would stand empty.
    for (const char* box : worldselect_desktop::chosenboxes) {
        ASSERT_NE(ws->getchild(box), nullptr) << box;
        EXPECT_TRUE(ws->getchild(box)->ishidden()) << box;
    }

    // The planets move every frame; the click is handed over where planet 2 stands now.
    ws->lbuttondown(2, 2);
    EXPECT_EQ(ws->getselected(), -1) << "a click on no planet";
    const uti_rect r = ws->getplanet(2).planet->getrect();
    ws->lbuttondown(r.left, r.top);
    EXPECT_EQ(ws->getselected(), 2);
    EXPECT_FALSE(ws->getchild("IDC_PLAY")->ishidden());
    for (const char* box : worldselect_desktop::chosenboxes) EXPECT_FALSE(ws->getchild(box)->ishidden()) << box;
    ws->oncommand(ws->getchild("IDC_PLAY"), GUI_CMD_CLICK, 0);
    ASSERT_TRUE(reach(&app->getmapstate()));
    EXPECT_STREQ(app->getmapstate().getworldfile().c_str(), "wrld0003.mcw");
    EXPECT_STREQ(app->getmapstate().getplayerfile().c_str(), player.c_str());
    EXPECT_EQ(app->getadventure()->currentworld, 2);
}

// The save-game dialog holds the orbits still, and the planets beside it stay in view.
TEST_F(AdventureScreens, ThePlanetsStayInViewWhereTheyStoodUnderTheSaveGameDialog) {
    worldselect_desktop* ws = worldselect();
    ASSERT_NE(ws, nullptr);
    // The outermost planet at the top of its orbit, above the dialog.
    worldselect_planet& outer = ws->getplanet(5);
    outer.phase = outer.orbitlength() / 2;
    frames(2);
    ws->oncommand(ws->getchild("IDC_SAVE"), GUI_CMD_CLICK, 0);
    ASSERT_TRUE(app_isdialogopen(ws->getsavedialog()));
    frames(40);
    double phases[6];
    for (int i = 0; i < 6; ++i) phases[i] = ws->getplanet(i).phase;
    frames(5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ws->getplanet(i).phase, phases[i]) << "planet " << i << " stood still";
    const std::string shot = dir + "/held.png";
    ASSERT_TRUE(plat::video().write_frame_png(shot));
    const mt_test::RgbPicture held = mt_test::readpng(shot);
    ASSERT_EQ(held.width, 800);
    const uti_rect r = outer.planet->getrect();
    ASSERT_LT(r.bottom + 16, ws->getsavedialog().getrect().top) << "above the dialog and its frame";
    // The desktop is a smooth gradient; a planet has many colours.
    std::set<uint32_t> colours;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int y = cy - 6; y < cy + 6; ++y)
        for (int x = cx - 6; x < cx + 6; ++x) colours.insert(held.at(x, y));
    EXPECT_GT(colours.size(), 8u);
}

// Over a whole orbit every planet stays on the screen, in the part it is drawn in, which ends
// before the panel; the orbits keep their order from the sun.
TEST_F(AdventureScreens, EveryPlanetCirclesOnTheScreenAndLeftOfThePanel) {
    worldselect_desktop* ws = worldselect();
    ASSERT_NE(ws, nullptr);
    ASSERT_NE(ws->getsun(), nullptr);
    for (const char* control : {"IDC_LBL_CHOOSE", "IDC_PLANETICON", "IDC_PLAY", "IDC_QUIT"}) {
        ASSERT_NE(ws->getchild(control), nullptr) << control;
        EXPECT_GT(ws->getchild(control)->getrect().left, worldselect_desktop::clipright) << control;
    }
    const uti_rect sun = ws->getsun()->getrect();
    const int cx = (sun.left + sun.right) / 2, cy = (sun.top + sun.bottom) / 2;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        worldselect_planet& p = ws->getplanet(i);
        ASSERT_NE(p.planet, nullptr);
        uti_rect box(10000, 10000, -10000, -10000);
        for (int n = 0; n < p.orbitlength(); ++n) {
            p.place(cx, cy);
            const uti_rect r = p.planet->getrect();
            box = uti_rect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                           std::max(box.bottom, r.bottom));
        }
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, worldselect_desktop::clipright);
        EXPECT_LE(box.bottom, 600);
    }
    for (auto [inner, outer] : {std::pair{0, 4}, std::pair{4, 2}, std::pair{2, 3}, std::pair{3, 1}, std::pair{1, 5}})
        EXPECT_LT(ws->getplanet(inner).radius, ws->getplanet(outer).radius) << inner << " inside " << outer;
    // Slow enough to be clicked: no planet runs its own width in less than a fifth of a second.
    for (int i = 0; i < 6; ++i) {
        const worldselect_planet& p = ws->getplanet(i);
        const double seconds = p.orbitlength() * worldselect_desktop::orbitframems / 1000;
        EXPECT_LT(2 * 3.14159 * p.radius / seconds, 5 * p.planet->getwidth()) << "planet " << i << ", pixels a second";
    }
}

// The orbits count frames of the game's pace: a display that shows more frames a second (or
// fewer) moves them by less (or more) each frame, and an orbit takes as long.
TEST_F(AdventureScreens, AnOrbitTakesAsLongAtAnyFrameRate) {
    worldselect_planet p;
    spr_sprite s;
    for (int i = 0; i < 20; ++i) s.appendframe(std::make_unique<spr_spriteframe>());
    p.planet = &s;
    p.step = 5;
    const double orbitms = p.orbitlength() * worldselect_desktop::orbitframems;
    for (const int ms : {7, 14, 17, 33, 100}) {
        SCOPED_TRACE(ms);
        p.phase = 0;
        int elapsed = 0;
        double last = -1;
        while (p.phase > last && elapsed < 10 * orbitms) {
            last = p.phase;
            p.place(300, 300, worldselect_desktop::orbitadvance(ms));
            elapsed += ms;
        }
        EXPECT_GE(elapsed, orbitms);
        EXPECT_LT(elapsed, orbitms + ms);
    }
    EXPECT_EQ(worldselect_desktop::orbitadvance(0), 0);
    p.planet = nullptr;
}

TEST_F(AdventureScreens, APlanetCompletesItsOrbitAndStartsAgain) {
    worldselect_planet p;
    spr_sprite s;
    for (int i = 0; i < 20; ++i) s.appendframe(std::make_unique<spr_spriteframe>());
    p.planet = &s;
    p.step = 5;
    EXPECT_EQ(p.orbitlength(), 100);
    std::vector<int> frames;
    for (int i = 0; i < 100; ++i) {
        p.place(300, 300);
        frames.push_back(s.getcurframe());
    }
    EXPECT_EQ(p.phase, 0) << "back at the start after one orbit";
    EXPECT_EQ(frames.front(), 19);
    EXPECT_EQ(frames.back(), 0);
    p.planet = nullptr;
}

TEST_F(AdventureScreens, TheMapWalksToAReachableLevelAndStaysWhenItCannotStart) {
    map_desktop* m = map(0);
    ASSERT_NE(m, nullptr);
    map_worldmap& g = m->getgraph();
    const int start = g.findnode(true);
    EXPECT_EQ(m->getcurrentnode(), start);
    EXPECT_TRUE(m->getchild("IDC_PLAY")->ishidden()) << "the start is no level";
    int level = -1, unreachable = -1;
    for (int i = 0; i < g.getnodecount(); ++i) {
        const map_worldmap::node& n = g.getnode(i);
        if (n.kind != map_worldmap::kind_level || (n.flags & map_worldmap::flag_final)) continue;
        if (n.reachable && level < 0) level = i;
        if (!n.reachable && unreachable < 0) unreachable = i;
    }
    ASSERT_GE(level, 0);
    ASSERT_GE(unreachable, 0);

    const uti_point far = m->nodepoint(unreachable);
    click(far.x + 4, far.y + 4);
    EXPECT_FALSE(m->iswalking()) << "an unreachable node is not walked to";
    // The line above the map says why, until the next click walks.
    gui_window* line = m->getchild("IDC_LBL_MESSAGE");
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->gettext().c_str(), map_desktop::outofreach);
    const uti_point at = m->nodepoint(level);
    click(at.x + 4, at.y + 4);
    EXPECT_TRUE(m->iswalking());
    EXPECT_STREQ(line->gettext().c_str(), "");
    // A click while walking is ignored.
    m->lbuttonup(far.x + 4, far.y + 4);
    EXPECT_EQ(m->gettargetnode(), level);
    ASSERT_TRUE(walk(*m));
    EXPECT_EQ(m->getcurrentnode(), level);
    gui_window* play = m->getchild("IDC_PLAY");
    EXPECT_FALSE(play->ishidden());
    EXPECT_STREQ(play->gettext().c_str(), "Play Level!");

    // No game screen yet: the start fails, a message says so and the map stays.
    answerboxes();
    m->oncommand(play, GUI_CMD_CLICK, 0);
    app->setframehook(nullptr);
    frames(3);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->getmapstate());
    EXPECT_EQ(app->getadventure()->worlds[0].currentnode, level);
}

// The reachable nodes pulse at the pace of their sprite's delays whatever the display's rate: each
// frame moves a node's animation on by that frame's milliseconds.
TEST_F(AdventureScreens, TheMapsNodesPulseByTheFramesMilliseconds) {
    map_desktop* m = map(0);
    ASSERT_NE(m, nullptr);
    map_worldmap& g = m->getgraph();
    int reachable = -1, unreachable = -1;
    for (int i = 0; i < g.getnodecount(); ++i) {
        const map_worldmap::node& n = g.getnode(i);
        if (n.kind != map_worldmap::kind_level || (n.flags & map_worldmap::flag_final)) continue;
        if (n.reachable && reachable < 0) reachable = i;
        if (!n.reachable && unreachable < 0) unreachable = i;
    }
    ASSERT_GE(reachable, 0);
    ASSERT_GE(unreachable, 0);
    fio_file world;
    ASSERT_GE(world.open(app->getmapstate().getworldfile(), &fio_globalarchive()), 0);
    spr_sprite* sprite = app->getsprmanager()->loadsprite("normnode.s16", 0, &world);
    ASSERT_NE(sprite, nullptr);
    const int length = sprite->getanimlength(0, -1);
    app->getsprmanager()->deletesprite(sprite);
    ASSERT_GT(length, 100);
    for (const uint32_t ms : {7u, 33u}) {
        SCOPED_TRACE(ms);
        for (int i = 0; i < 40; ++i) {
            const int before = g.getnode(reachable).animstate;
            clock.advance(ms);
            app->doevents();
            ASSERT_EQ(g.getnode(reachable).animstate, before % length + int(ms)) << "frame " << i;
        }
    }
    EXPECT_EQ(g.getnode(unreachable).animstate, 0) << "a node out of reach stays still";
}

// Back on the map after the level started on a node: won, lost, or entered again with no level
// just ended (a saved adventure continued; a game that ended before the title screen).
TEST_F(AdventureScreens, ALevelJustWonIsDoneALostOneWalksBackAndOtherEntriesStayOnTheNode) {
    struct Case {
        const char* what;
        int outcome; // 1 won, 0 lost, -1 none
        bool viatitle;
        bool done, walksback;
    };
    for (const Case c : {Case{"won", 1, false, true, false}, Case{"lost", 0, false, false, true},
                         Case{"no level ended", -1, false, false, false},
                         Case{"won before the title screen", 1, true, false, false}}) {
        SCOPED_TRACE(c.what);
        app->setadventure(std::make_unique<game_advsavegame>());
        map_desktop* m = map(0);
        ASSERT_NE(m, nullptr);
        int level = -1;
        for (int i = 0; i < m->getgraph().getnodecount() && level < 0; ++i)
            if (m->getgraph().getnode(i).reachable && m->getgraph().getnode(i).kind == map_worldmap::kind_level)
                level = i;
        ASSERT_GE(level, 0);
        if (c.outcome >= 0) app->setlevelwon(c.outcome == 1);
        if (c.viatitle) {
            app->getstatemachine()->gotostate(&app->gettitlescreen());
            ASSERT_TRUE(reach(&app->gettitlescreen()));
            app->setadventure(std::make_unique<game_advsavegame>());
        }
        app->getadventure()->worlds[0].currentnode = level;
        app->getstatemachine()->gotostate(&app->getworldselect());
        ASSERT_TRUE(reach(&app->getworldselect()));
        ASSERT_TRUE(worldselect_playworld(0));
        ASSERT_TRUE(reach(&app->getmapstate()));
        m = app->getmapstate().getdesktop();
        EXPECT_EQ(app->getadventure()->worlds[0].marks[level], c.done ? 1 : 0);
        EXPECT_EQ(m->getgraph().getnode(level).done, c.done);
        EXPECT_EQ(m->gettargetnode(), c.walksback ? m->getgraph().findnode(true) : level);
        ASSERT_TRUE(walk(*m));
        EXPECT_EQ(m->getcurrentnode(), m->gettargetnode());
        if (c.done) {
            EXPECT_TRUE(m->getchild("IDC_PLAY")->ishidden()) << "a done level is not played again";
        } else if (!c.walksback) {
            EXPECT_FALSE(m->getchild("IDC_PLAY")->ishidden()) << "the level can be played";
        }
    }
}

TEST_F(AdventureScreens, TheShopSellsForTheAdventuresFundsAndBuysBackAtHalfPrice) {
    app->setadventure(std::make_unique<game_advsavegame>());
    app->getstatemachine()->gotostate(&app->getworldselect());
    map_desktop* m = map(0);
    ASSERT_NE(m, nullptr);
    int shop = -1;
    for (int i = 0; i < m->getgraph().getnodecount() && shop < 0; ++i)
        if (m->getgraph().getnode(i).kind == map_worldmap::kind_shop) shop = i;
    ASSERT_GE(shop, 0);
    // Back on the map standing on the shop.
    game_advsavegame& a = *app->getadventure();
    m = backfromwon(0, shop);
    ASSERT_NE(m, nullptr);
    gui_window* play = m->getchild("IDC_PLAY");
    ASSERT_FALSE(play->ishidden());
    EXPECT_STREQ(play->gettext().c_str(), "Buy Powerups");
    m->oncommand(play, GUI_CMD_CLICK, 0);
    title_buypowerupsdlg& shopdlg = m->getshopdialog();
    ASSERT_TRUE(app_isdialogopen(shopdlg));
    frames(10);

    game_powerupiconlist* forsale = shopdlg.getforsale();
    game_powerupiconlist* yours = shopdlg.getyours();
    ASSERT_NE(forsale, nullptr);
    ASSERT_NE(yours, nullptr);
    ASSERT_GT(forsale->geticoncount(), 0);
    EXPECT_EQ(yours->geticoncount(), 0) << "nothing owned yet";
    // An adventure's shop sells no malevolent powerup and none its rules do not price.
    for (int slot : forsale->getoffer()) {
        const std::unique_ptr<game_powerup> made = game_powerupfactory(slot + 100);
        ASSERT_NE(made, nullptr) << slot + 100;
        EXPECT_NE(made->getalignment(), game_powerupalignment_malevolent) << slot + 100;
        EXPECT_NE(shopdlg.priceof(slot + 100), -1) << slot + 100;
    }
    const int kind = forsale->kindat(0);
    EXPECT_EQ(shopdlg.getselectedkind(), kind) << "the first offer is shown on opening";
    const int price = shopdlg.priceof(kind);
    ASSERT_GT(price, 0);
    a.setfunds(price);
    gui_window* buy = shopdlg.getchild("IDC_BUY");
    shopdlg.oncommand(buy, GUI_CMD_CLICK, 0);
    EXPECT_EQ(a.getfunds(), 0);
    EXPECT_EQ(a.powerups[kind - 100], 1);
    shopdlg.oncommand(buy, GUI_CMD_CLICK, 0);
    EXPECT_EQ(a.powerups[kind - 100], 1) << "too poor for a second";
    EXPECT_STREQ(shopdlg.getchild("IDC_LBL_FUNDS")->gettext().c_str(), "Funds: 0");
    ASSERT_EQ(yours->geticoncount(), 1);
    EXPECT_EQ(yours->kindat(0), kind);
    // Under each list its chosen powerup: the offer with its cost, the one owned with what
    // selling it brings, each with its description.
    auto text = [&](const char* control) { return std::string(shopdlg.getchild(control)->gettext().c_str()); };
    const std::string name = game_powerupname(kind);
    EXPECT_EQ(text("IDC_LBL_POWERUP"), "Powerup: " + name + ", Cost: $" + std::to_string(price));
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUP"), "Powerup: " + name + ", Sells for: $" + std::to_string(price / 2));
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUPDESC"), game_powerupdescription(kind));
    // Another offer chosen: the owned one's lines stay, and the other way round.
    ASSERT_GT(forsale->geticoncount(), 1);
    forsale->setselection(1);
    shopdlg.oncommand(forsale, GUI_CMD_SELCHANGED, 0);
    EXPECT_EQ(text("IDC_LBL_POWERUPDESC"), game_powerupdescription(forsale->kindat(1)));
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUPDESC"), game_powerupdescription(kind));
    a.powerups[forsale->kindat(1) - 100] = 1;
    shopdlg.refresh();
    ASSERT_EQ(yours->geticoncount(), 2);
    yours->setselection(1);
    shopdlg.oncommand(yours, GUI_CMD_SELCHANGED, 0);
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUPDESC"), game_powerupdescription(forsale->kindat(1)));
    EXPECT_EQ(text("IDC_LBL_POWERUPDESC"), game_powerupdescription(forsale->kindat(1)));
    // Selling the last of the last kind leaves the selection on the icon now last.
    shopdlg.oncommand(shopdlg.getchild("IDC_SELL"), GUI_CMD_CLICK, 0);
    ASSERT_EQ(yours->geticoncount(), 1);
    EXPECT_EQ(yours->getselectedkind(), kind);
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUPDESC"), game_powerupdescription(kind));
    a.setfunds(0);
    shopdlg.oncommand(shopdlg.getchild("IDC_SELL"), GUI_CMD_CLICK, 0);
    EXPECT_EQ(a.getfunds(), price / 2);
    EXPECT_EQ(a.powerups[kind - 100], 0);
    EXPECT_EQ(yours->geticoncount(), 0) << "the last one sold leaves the list";
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUP"), "") << "nothing left to sell";
    EXPECT_EQ(text("IDC_LBL_YOURPOWERUPDESC"), "");
    shopdlg.oncommand(shopdlg.getchild("IDC_SELL"), GUI_CMD_CLICK, 0);
    EXPECT_EQ(a.getfunds(), price / 2) << "nothing left to sell";
    shopdlg.oncommand(shopdlg.getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    frames(20);
    EXPECT_FALSE(app_isdialogopen(shopdlg));
}

// Two shops: one sells Bombs for 1, the other buys them back at half of 999,999,999. The funds
// climb to the score's bound and stop there: a sale past it is refused and said, the Bomb kept;
// a purchase the funds cannot pay is said too; the saved adventure holds the bound.
TEST_F(AdventureScreens, TheShopsFundsStopAtTheScoresBoundAndARefusalSaysWhy) {
    const int32_t bound = 999999999; // the most a score shows
    const std::string notenough = "Not enough money to buy powerup!",
                      pastbound = "Not sold: funds cannot pass $999999999.";
    // The shop's pictures, which size its cells.
    ASSERT_FALSE(app_test::defaultskin().empty()) << "the skin could not be drawn";
    std::filesystem::copy_file(app_test::defaultskin(), dir + "/default.skn");
    map_desktop* m = map(0);
    ASSERT_NE(m, nullptr);
    game_advsavegame& a = *app->getadventure();
    title_buypowerupsdlg& shop = m->getshopdialog();
    auto text = [&](const char* control) {
        const gui_window* w = shop.getchild(control);
        return w ? std::string(w->gettext().c_str()) : std::string("(no ") + control + ")";
    };
    auto click = [&](const char* button) { shop.oncommand(shop.getchild(button), GUI_CMD_CLICK, 0); };
    // What the line says is written whole on it.
    auto whole = [&] {
        gui_window* line = shop.getchild("IDC_LBL_MESSAGE");
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->getfont(), nullptr);
        EXPECT_LE(line->getfont()->gettextwidth(line->gettext().c_str()), line->getwidth()) << line->gettext().c_str();
    };
    game_rules cheap, dear;
    for (game_rules* r : {&cheap, &dear}) {
        r->setdefaults();
        std::fill(std::begin(r->baseprices), std::end(r->baseprices), -1);
    }
    cheap.baseprices[game_ballkind_bomb - 100] = 1;
    cheap.baseprices[game_ballkind_pwrwildcard - 100] = 2;
    dear.baseprices[game_ballkind_bomb - 100] = bound;
    // Until the shop stands still and has painted what changed.
    auto still = [&] {
        for (int i = 0; i < 400 && shop.getslidecounter() != 0; ++i) app->doevents();
        frames(4);
    };
    auto close = [&] {
        click("IDC_OK");
        frames(20);
        EXPECT_FALSE(app_isdialogopen(shop));
    };

    a.setfunds(6);
    shop.show(a.powerups, &cheap);
    ASSERT_TRUE(app_isdialogopen(shop));
    still();
    ASSERT_EQ(shop.getselectedkind(), game_ballkind_bomb);
    for (int i = 0; i < 5; ++i) click("IDC_BUY");
    EXPECT_EQ(a.getfunds(), 1);
    EXPECT_EQ(a.powerups[0], 5);
    EXPECT_EQ(text("IDC_LBL_MESSAGE"), "");
    // A Wildcard at 2 is more than the funds: said, and nothing paid.
    game_powerupiconlist* forsale = shop.getforsale();
    ASSERT_EQ(forsale->kindat(1), game_ballkind_pwrwildcard);
    forsale->setselection(1);
    shop.oncommand(forsale, GUI_CMD_SELCHANGED, 0);
    still();
    const mt_test::RgbPicture chosen = shot("chosen.png");
    click("IDC_BUY");
    EXPECT_EQ(a.getfunds(), 1);
    EXPECT_EQ(a.powerups[game_ballkind_pwrwildcard - 100], 0);
    EXPECT_EQ(text("IDC_LBL_MESSAGE"), notenough);
    whole();
    still();
    // The line is drawn whole, in one row of text, and nothing else of the screen changed.
    const uti_rect said = changes(chosen, shot("poor.png"));
    EXPECT_GT(said.right - said.left, 150) << "the text is written";
    EXPECT_LE(said.bottom - said.top, 16) << "one line";
    // Another choice is news of its own: the line is cleared.
    forsale->setselection(0);
    shop.oncommand(forsale, GUI_CMD_SELCHANGED, 0);
    EXPECT_EQ(text("IDC_LBL_MESSAGE"), "");
    // As many Bombs as an adventure holds: another is refused and said, nothing paid.
    a.powerups[0] = 999;
    click("IDC_BUY");
    EXPECT_EQ(a.powerups[0], 999);
    EXPECT_EQ(a.getfunds(), 1);
    EXPECT_EQ(text("IDC_LBL_MESSAGE"), "No more: an adventure holds at most 999 of a powerup.");
    whole();
    a.powerups[0] = 5;
    close();

    shop.show(a.powerups, &dear);
    ASSERT_TRUE(app_isdialogopen(shop));
    still();
    game_powerupiconlist* yours = shop.getyours();
    yours->setselection(0);
    shop.oncommand(yours, GUI_CMD_SELCHANGED, 0);
    ASSERT_EQ(yours->getselectedkind(), game_ballkind_bomb);
    // Five sales of 499,999,999: two are paid, landing on the bound; the others would pass it.
    const int32_t after[] = {500000000, bound, bound, bound, bound};
    for (int i = 0; i < 5; ++i) {
        click("IDC_SELL");
        EXPECT_EQ(a.getfunds(), after[i]) << "sale " << i + 1;
        EXPECT_EQ(text("IDC_LBL_FUNDS"), "Funds: " + std::to_string(after[i])) << "sale " << i + 1;
        EXPECT_EQ(text("IDC_LBL_MESSAGE"), i < 2 ? "" : pastbound) << "sale " << i + 1;
    }
    EXPECT_EQ(a.powerups[0], 3) << "what is not sold is kept";
    whole();
    close();

    m->oncommand(m->getchild("IDC_SAVE"), GUI_CMD_CLICK, 0);
    title_savegamedlg& save = m->getsavedialog();
    ASSERT_TRUE(app_isdialogopen(save));
    save.getchild("IDC_DESC")->settext("Rich");
    save.oncommand(save.getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    frames(20);
    std::ifstream in(player.c_str(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mt_test::StoredAdventure stored(bytes, "Rich");
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.funds(), bound);
    EXPECT_EQ(stored.count(0), 3);
}

// A shop whose level does not read (the title archive changed under the game) says which file
// and why in a box, and no shop opens.
TEST_F(AdventureScreens, AShopWhoseLevelDoesNotReadSaysWhy) {
    app->setadventure(std::make_unique<game_advsavegame>());
    map_desktop* m = map(0);
    ASSERT_NE(m, nullptr);
    int shop = -1;
    for (int i = 0; i < m->getgraph().getnodecount() && shop < 0; ++i)
        if (m->getgraph().getnode(i).kind == map_worldmap::kind_shop) shop = i;
    ASSERT_GE(shop, 0);
    const uti_string level = m->getgraph().getnode(shop).levelfile;
    // The level's magic garbled where it lies in title.brx on the disk.
    const fio_entry* world = fio_globalarchive().findentry("wrld0001.mcw");
    ASSERT_NE(world, nullptr);
    fio_file inworld("wrld0001.mcw", &fio_globalarchive());
    const fio_entry* entry = inworld.findentry(level);
    ASSERT_NE(entry, nullptr) << level.c_str();
    {
        std::fstream title("title.brx", std::ios::in | std::ios::out | std::ios::binary);
        title.seekp(world->offset + entry->offset);
        title.write("XXXXXXXX", 8);
    }
    m = backfromwon(0, shop);
    ASSERT_NE(m, nullptr);
    const std::string shown = boxof(m, "IDC_PLAY");
    EXPECT_EQ(shown, std::string("The shop cannot open: its file ") + level.c_str() +
                         " could not be read (it is not a level).");
    EXPECT_FALSE(app_isdialogopen(m->getshopdialog()));
}

TEST_F(AdventureScreens, ASavedAdventureLoadsBackOnItsNodeWithItsFundsAndPowerups) {
    plat::ScopedDate date("05/06/07");
    map_desktop* m = map(1);
    ASSERT_NE(m, nullptr);
    game_advsavegame& a = *app->getadventure();
    const int node = m->getcurrentnode();
    a.setfunds(321);
    a.powerups[3] = 2;
    a.worlds[1].currentnode = node;
    title_savegamedlg& save = m->getsavedialog();
    // Saved twice under one description and once under another.
    for (const char* desc : {"Trip", "Trip", "Second"}) {
        m->oncommand(m->getchild("IDC_SAVE"), GUI_CMD_CLICK, 0);
        ASSERT_TRUE(app_isdialogopen(save));
        save.getchild("IDC_DESC")->settext(desc);
        save.oncommand(save.getchild("IDC_OK"), GUI_CMD_CLICK, 0);
        frames(20);
        EXPECT_FALSE(app_isdialogopen(save));
    }
    game_playerfile stored;
    ASSERT_EQ(stored.load(player), 0);
    ASSERT_EQ(stored.adventures.size(), 2u);
    EXPECT_STREQ(stored.adventures[0]->description.c_str(), "Trip");
    EXPECT_STREQ(stored.adventures[0]->name.c_str(), "05/06/07");

    // Back to the title screen with another adventure, then Continue on "Trip".
    app->setadventure(std::make_unique<game_advsavegame>());
    app->getstatemachine()->gotostate(&app->gettitlescreen());
    ASSERT_TRUE(reach(&app->gettitlescreen()));
    title_advendlg dlg;
    ASSERT_EQ(dlg.init(), 0);
    dlg.setplayerfile(player);
    dlg.show();
    auto* saved = dynamic_cast<gui_fancylistbox*>(dlg.getchild("IDC_SAVEDGAMES"));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->getitemcount(), 2);
    EXPECT_STREQ(saved->getitem(0)->getcolumntext(1).c_str(), "Second") << "the newest first";
    saved->selectitem(1);
    dlg.oncommand(dlg.getchild("IDC_LOAD"), GUI_CMD_CLICK, 0);
    ASSERT_TRUE(reach(&app->getmapstate()));
    if (gui_window* d = app->getguimanager()->getdesktop()) d->removechild(&dlg);
    const game_advsavegame& back = *app->getadventure();
    EXPECT_EQ(back.getfunds(), 321);
    EXPECT_EQ(back.powerups[3], 2);
    EXPECT_EQ(back.currentworld, 1);
    EXPECT_EQ(app->getgametype(), game_gametype_adventure);
    EXPECT_EQ(app->getmapstate().getdesktop()->getcurrentnode(), node);
}

// A player file that cannot be written: read-only, damaged (and so kept as it is), or on a full
// disk. Opening the dialog says what it can of it; OK says so in a box and the dialog stays,
// with the file as it was; once the cause is gone the adventure is saved, once.
TEST_F(AdventureScreens, ASaveThatCannotBeWrittenSaysSoAndKeepsTheDialog) {
    // The box names the file and why.
    auto notsaved = [&](const char* why) {
        return std::string("The player file ") + player.c_str() + " could not be written (" + why +
               "). The adventure is not saved; the file is kept as it was.";
    };
    const char* const unread = "it could not be read, so it is not written over";
    std::ifstream in(player.c_str(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(good.empty());
    auto readplayer = [&] {
        std::ifstream f(player.c_str(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    struct Case {
        const char* what;
        std::function<void()> before; // before the dialog opens
        std::string opened;           // what opening it says
        bool fulldisk;                // only while OK writes
        std::function<void()> mend;
        bool retrysaves; // OK again in the same dialog, once mended
        const char* why;
    };
    const Case cases[] = {
        {"read-only", [&] { ::chmod(player.c_str(), 0444); },
         std::string("The player file ") + player.c_str() +
             " may not be written (it is read-only). The adventure cannot be saved to it.",
         false, [&] { ::chmod(player.c_str(), 0644); }, true, "it is read-only"},
        {"damaged", [&] { std::ofstream(player.c_str(), std::ios::binary) << good.substr(0, good.size() - 10); },
         std::string("The player file ") + player.c_str() +
             " could not be read (it ends early). The adventure cannot be saved to it.",
         false, [&] { std::ofstream(player.c_str(), std::ios::binary) << good; }, false, unread},
        {"full disk", [] {}, "", true, [] {}, true, "it would grow larger than the disk takes"},
    };
    map_desktop* m = map(1);
    ASSERT_NE(m, nullptr);
    app->getadventure()->setfunds(12);
    title_savegamedlg& save = m->getsavedialog();
    // The text of the box a click brought up (answered with Enter), empty when there was none;
    // for OK with the file size limited while it writes, for a full disk.
    auto answered = [&](gui_window* parent, const char* button, bool fulldisk) {
        rlimit small = unlimited;
        small.rlim_cur = 4096;
        if (fulldisk) setrlimit(RLIMIT_FSIZE, &small);
        const std::string shown = boxof(parent, button, [&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
        setrlimit(RLIMIT_FSIZE, &unlimited);
        return shown;
    };
    auto ok = [&](bool fulldisk) { return answered(&save, "IDC_OK", fulldisk); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(player.c_str(), std::ios::binary) << good;
        c.before();
        const std::string before = readplayer();
        EXPECT_EQ(answered(m, "IDC_SAVE", false), c.opened);
        frames(20);
        ASSERT_TRUE(app_isdialogopen(save));
        save.getchild("IDC_DESC")->settext("Trip");
        EXPECT_EQ(ok(c.fulldisk), notsaved(c.why));
        frames(20);
        EXPECT_TRUE(app_isdialogopen(save)) << "the dialog stays";
        EXPECT_EQ(gui_module::get()->getmodal(), &save);
        EXPECT_STREQ(save.getchild("IDC_DESC")->gettext().c_str(), "Trip");
        EXPECT_EQ(readplayer(), before) << "the file as it was";

        // Another description for the next try: the failed one is not kept beside it.
        c.mend();
        save.getchild("IDC_DESC")->settext("Trip, again");
        if (c.retrysaves) {
            EXPECT_EQ(ok(false), "");
        } else {
            // The dialog never read this file: it saves only once it has.
            EXPECT_EQ(ok(false), notsaved(unread));
            save.oncommand(save.getchild("IDC_CANCEL"), GUI_CMD_CLICK, 0);
            frames(20);
            EXPECT_EQ(answered(m, "IDC_SAVE", false), "");
            frames(20);
            save.getchild("IDC_DESC")->settext("Trip, again");
            EXPECT_EQ(ok(false), "");
        }
        frames(20);
        EXPECT_FALSE(app_isdialogopen(save));
        game_playerfile stored;
        ASSERT_EQ(stored.load(player), 0);
        ASSERT_EQ(stored.adventures.size(), 1u);
        EXPECT_STREQ(stored.adventures[0]->description.c_str(), "Trip, again");
        EXPECT_EQ(stored.adventures[0]->getfunds(), 12);
    }
    std::signal(SIGXFSZ, oldhandler);
}

// The dialog lists what the player file holds whenever it can be read, and says as it opens
// what the file allows: one that may be read but not written shows its saved adventures and
// says that they cannot be saved to; one that nobody may read says it cannot be read. Root and
// the file's owner are told alike.
TEST_F(AdventureScreens, TheSaveDialogSaysAsItOpensWhatItsPlayerFileAllows) {
    {
        game_playerfile p;
        ASSERT_EQ(p.load(player), 0);
        for (const char* desc : {"Older", "Newer"}) {
            p.adventures.push_back(std::make_unique<game_advsavegame>());
            p.adventures.back()->setdescription(desc);
        }
        ASSERT_EQ(p.save(player), 0);
    }
    const std::string file = player.c_str();
    struct Case {
        mode_t mode;
        std::vector<std::string> listed; // newest first
        std::string said;
    };
    const Case cases[] = {
        {0644, {"Newer", "Older"}, ""},
        {0444,
         {"Newer", "Older"},
         "The player file " + file + " may not be written (it is read-only). The adventure cannot be saved to it."},
        {0000,
         {},
         "The player file " + file + " could not be read (permission is denied). The adventure cannot be saved to it."},
    };
    map_desktop* m = map(1);
    ASSERT_NE(m, nullptr);
    title_savegamedlg& save = m->getsavedialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const std::string shown = boxof(m, "IDC_SAVE");
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(shown, c.said);
        frames(20);
        ASSERT_TRUE(app_isdialogopen(save));
        auto* list = dynamic_cast<gui_fancylistbox*>(save.getchild("IDC_LIST"));
        ASSERT_NE(list, nullptr);
        std::vector<std::string> listed;
        for (int i = 0; i < list->getitemcount(); ++i) listed.push_back(list->getitem(i)->getcolumntext(1).c_str());
        EXPECT_EQ(listed, c.listed);
        save.oncommand(save.getchild("IDC_CANCEL"), GUI_CMD_CLICK, 0);
        frames(20);
        EXPECT_FALSE(app_isdialogopen(save));
    }
}

// Continue with nothing chosen to continue says so in a box, and the dialog stays.
TEST_F(AdventureScreens, ContinueWithNoSavedAdventureChosenSaysSo) {
    title_advendlg dlg;
    ASSERT_EQ(dlg.init(), 0);
    dlg.setplayerfile(player);
    auto* saved = dynamic_cast<gui_fancylistbox*>(dlg.getchild("IDC_SAVEDGAMES"));
    ASSERT_NE(saved, nullptr);
    // The text of the box Continue brings up (answered with Enter), empty when there is none.
    auto load = [&] { return boxof(&dlg, "IDC_LOAD"); };
    dlg.show();
    ASSERT_EQ(saved->getitemcount(), 0);
    EXPECT_EQ(load(), title_advendlg::nothingsaved);
    game_playerfile p;
    ASSERT_EQ(p.load(player), 0);
    p.adventures.push_back(std::make_unique<game_advsavegame>());
    ASSERT_EQ(p.save(player), 0);
    dlg.show();
    ASSERT_EQ(saved->getitemcount(), 1);
    saved->clearselection();
    EXPECT_EQ(load(), title_advendlg::choosesaved);
    EXPECT_FALSE(app->getstatemachine()->haspending()) << "no screen left for";
    if (gui_window* d = app->getguimanager()->getdesktop()) d->removechild(&dlg);
}

TEST_F(AdventureScreens, ANewAdventureAndOneSavedBeforeAnyPlanetBeginOnWorldSelect) {
    game_playerfile p;
    ASSERT_EQ(p.load(player), 0);
    p.adventures.push_back(std::make_unique<game_advsavegame>());
    p.adventures.back()->setfunds(7);
    ASSERT_EQ(p.save(player), 0);
    for (const char* button : {"IDC_NEW", "IDC_LOAD"}) {
        app->getstatemachine()->gotostate(&app->gettitlescreen());
        ASSERT_TRUE(reach(&app->gettitlescreen()));
        title_advendlg dlg;
        ASSERT_EQ(dlg.init(), 0);
        dlg.setplayerfile(player);
        dlg.show();
        if (auto* saved = dynamic_cast<gui_fancylistbox*>(dlg.getchild("IDC_SAVEDGAMES"))) saved->selectitem(0);
        dlg.oncommand(dlg.getchild(button), GUI_CMD_CLICK, 0);
        EXPECT_TRUE(reach(&app->getworldselect())) << button;
        EXPECT_EQ(app->getadventure()->getfunds(), std::string(button) == "IDC_LOAD" ? 7 : 0) << button;
        if (gui_window* d = app->getguimanager()->getdesktop()) d->removechild(&dlg);
    }
}

TEST_F(AdventureScreens, ReachingTheFinalNodeCollectsThePartAndTheSixthEndsTheAdventure) {
    // Worlds done before this one: the sixth part rolls the closing credits, any other part
    // shows the world-completed dialog; both lead back to world select.
    for (const int donebefore : {0, 5}) {
        auto a = std::make_unique<game_advsavegame>();
        for (int w = 0; w < donebefore; ++w) a->worlds[w].completed = 1;
        app->setadventure(std::move(a));
        map_desktop* m = map(5);
        ASSERT_NE(m, nullptr);
        const int final = m->getgraph().findnode(false);
        // Back from the level on the final node, won.
        m = backfromwon(5, final);
        ASSERT_NE(m, nullptr);
        frames(3);
        EXPECT_TRUE(m->iscompleted());
        EXPECT_EQ(app->getadventure()->worlds[5].completed, 1);
        const bool ending = donebefore == 5;
        EXPECT_EQ(app_isdialogopen(m->getcreditsdialog()), ending) << donebefore;
        EXPECT_EQ(app_isdialogopen(m->getcompletedialog()), !ending) << donebefore;
        gui_fancywindow& shown = ending ? static_cast<gui_fancywindow&>(m->getcreditsdialog()) : m->getcompletedialog();
        frames(10);
        shown.oncommand(shown.getchild("IDC_OK"), GUI_CMD_CLICK, 0);
        if (ending) {
            // The closing credits go at once, the map no longer completing, on to world select.
            EXPECT_FALSE(app_isdialogopen(shown));
            EXPECT_FALSE(app_modalshown());
            EXPECT_FALSE(m->iscompleted());
            EXPECT_TRUE(app->getstatemachine()->haspending());
        }
        EXPECT_TRUE(reach(&app->getworldselect())) << donebefore;
    }
}

TEST_F(AdventureScreens, ACustomWorldFromTheGameFolderIsPlayedWithoutSavingAndLeadsBackToTheTitle) {
    std::error_code ec;
    std::filesystem::copy_file(app_test::gamedata() + "/sample.mcw", dir + "/sample.mcw", ec);
    ASSERT_FALSE(ec) << "the authoring tool writes the sample world";
    // A level or a world that does not read is listed all the same: chosen, it says why.
    std::ofstream(dir + "/broken.med") << "not a level";
    std::ofstream(dir + "/broken.mcw") << "not a world";
    title_advendlg dlg;
    ASSERT_EQ(dlg.init(), 0);
    dlg.setplayerfile(player);
    dlg.filllist(true);
    dlg.filllist(false);
    auto* list = dynamic_cast<gui_fancylistbox*>(dlg.getchild("IDC_LIST"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getitemcount(), 3);
    EXPECT_STREQ(list->getitem(0)->getcolumntext(1).c_str(), "broken.mcw");
    EXPECT_STREQ(list->getitem(0)->getcolumntext(2).c_str(), "(cannot be read)");
    EXPECT_STREQ(list->getitem(1)->getcolumntext(0).c_str(), "WRLD");
    EXPECT_STREQ(list->getitem(1)->getcolumntext(1).c_str(), "sample.mcw");
    EXPECT_STREQ(list->getitem(1)->getcolumntext(2).c_str(), "Sample World");
    EXPECT_STREQ(list->getitem(2)->getcolumntext(0).c_str(), "LVL");
    list->selectitem(2);
    dlg.oncommand(list, GUI_CMD_SELCHANGED, 0);
    EXPECT_TRUE(dlg.getchild("IDC_CUSTOMWORLD")->ishidden());
    EXPECT_FALSE(dlg.getchild("IDC_CUSTOMLEVEL")->ishidden());
    list->selectitem(1);
    dlg.oncommand(list, GUI_CMD_SELCHANGED, 0);
    EXPECT_FALSE(dlg.getchild("IDC_CUSTOMWORLD")->ishidden());
    EXPECT_TRUE(dlg.getchild("IDC_CUSTOMLEVEL")->ishidden());

    dlg.show();
    dlg.oncommand(dlg.getchild("IDC_CUSTOMWORLD"), GUI_CMD_CLICK, 0);
    ASSERT_TRUE(reach(&app->getmapstate()));
    if (gui_window* d = app->getguimanager()->getdesktop()) d->removechild(&dlg);
    EXPECT_EQ(app->getgametype(), game_gametype_customworld);
    map_desktop* m = app->getmapstate().getdesktop();
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->getgraph().getnodecount(), 0);
    EXPECT_TRUE(m->getchild("IDC_SAVE")->ishidden());
    m->oncommand(m->getchild("IDC_BACK"), GUI_CMD_CLICK, 0);
    EXPECT_TRUE(reach(&app->gettitlescreen()));
}

} // namespace
