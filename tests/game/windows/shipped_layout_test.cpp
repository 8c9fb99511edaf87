// Both shipped skins as a game places their windows, in the shipped default font: for one to
// four grids (with up to four players) and an adventure level, on and off the network, every
// window with its frame stays on the screen, below the chat band, and apart from every other;
// and every next piece turns inside the box its window shows it in.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/fio/fio_resnode.h"
#include "game/game_adventureplaces.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_nextpiecewindow.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_windowset.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skin_layout.h"
#include "tools/mkdata/skins/skins.h"

namespace {

constexpr int kw = 800, kh = 600;

void quiet(const char*) {}

class ShippedLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-layout-XXXXXX";
        dir() = mkdtemp(tmpl.data());
        for (const ShippedSkin& s : shipped_skins())
            ASSERT_TRUE(draw_skin(s, mkaudio::VoiceSource::tones).archive.save(dir() + "/" + s.file));
        MkContext ctx;
        ctx.outdir = dir();
        make_fonts(ctx);
        mk_releasedisplay();
        ASSERT_EQ(ctx.errors, 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir()); }
    static std::string& dir() {
        static std::string d;
        return d;
    }

    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir());
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({kw, kh, 16});
        plat::input().reset(plat::Backend::headless);
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
        spr = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        input = std::make_unique<kjm_manager>(vga.get(), nullptr, nullptr);
        console = std::make_unique<cns_console>(spr.get(), input.get());
        uti_setloghook(&quiet);
        gui = std::make_unique<gui_manager>(vga.get(), spr.get(), input.get(), nullptr, console.get());
        gui->setdesktop(std::make_unique<gui_window_desktop>());
        game_engine& e = game_getengine();
        e.vga = vga.get();
        e.spr = spr.get();
        e.kjm = input.get();
        e.gui = gui.get();
    }
    void TearDown() override {
        game_getengine() = game_engine();
        gui.reset();
        console.reset();
        input.reset();
        spr.reset();
        vga.reset();
        uti_setloghook(nullptr);
        plat::input().reset(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        std::filesystem::current_path(old_);
    }

    // A game of that type: grids with so many players each, every grid a team's or all of them
    // one team's, in the skin, their windows placed by its table.
    struct game {
        std::vector<int> players;
        int gametype;
        bool oneteam = false;
    };
    void setup(game_teamlist& list, game_windowset& windows, const ShippedSkin& skin, const game& g,
               const std::string& what) {
        game_getengine().gametype = g.gametype;
        for (size_t i = 0; i < g.players.size(); ++i) {
            game_team* t = g.oneteam && i > 0 ? list.getteam(0) : list.addteam();
            if (!g.oneteam || i == 0) t->name = ("Team " + std::to_string(i)).c_str();
            game_grid* grid = t->addgrid();
            for (int p = 0; p < g.players[i]; ++p)
                static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()))->attach(grid);
        }
        windows.build(list, vga.get(), spr.get());
        for (int t = 0; t < list.countteams(); ++t) {
            ASSERT_EQ(list.getteam(t)->loadskin(skin.file), 0) << what;
            ASSERT_EQ(list.getteam(t)->applyskintogrids(), 0) << what;
        }
        game_team& first = *list.getteam(0);
        ASSERT_EQ(first.CreateSystemWindows(), 0) << what;
        ASSERT_EQ(list.positionwindows(first.getskintree()), 0) << what;
    }
    static void teardown(game_teamlist& list, game_windowset& windows) {
        windows.clear();
        if (list.countteams() > 0) list.getteam(0)->destroysystemwindows();
        list.clear();
    }
    // Rows of the screen's top a network game keeps for its chat lines.
    int chatband(int gametype) const {
        return gametype == game_gametype_network ? 4 * spr->getdefaultfont()->getlineheight() : 0;
    }

    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> spr;
    std::unique_ptr<kjm_manager> input;
    std::unique_ptr<cns_console> console;
    std::unique_ptr<gui_manager> gui;
    std::filesystem::path old_;
};

// What a window covers on the screen: its frame draws left and above its rectangle by a border
// and right and below by two.
uti_rect covered(gui_window& w) {
    uti_rect r = w.getrect();
    if (auto* f = dynamic_cast<gui_fancywindow*>(&w)) {
        const gui_frameborders b = f->getframeborders();
        r = uti_rect(r.left - b.left, r.top - b.top, r.right + 2 * b.right, r.bottom + 2 * b.bottom);
    }
    return r;
}

std::string describe(const uti_rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST_F(ShippedLayout, EveryWindowOfEveryTableStaysOnTheScreenAndApart) {
    // The players of each grid, for every table; the adventure is one grid of one player.
    const game games[] = {
        {{4}, game_gametype_practice},          {{2, 2}, game_gametype_practice}, {{2, 1, 1}, game_gametype_practice},
        {{1, 1, 1, 1}, game_gametype_practice}, {{1, 1}, game_gametype_network},  {{1, 1, 1, 1}, game_gametype_network},
        {{1}, game_gametype_adventure},
    };
    for (const ShippedSkin& skin : shipped_skins())
        for (const auto& game : games) {
            const std::string what = std::string(skin.file) + " " + std::to_string(game.players.size()) +
                                     " grids, game type " + std::to_string(game.gametype);
            game_teamlist list;
            game_windowset windows;
            setup(list, windows, skin, game, what);
            if (HasFatalFailure()) return teardown(list, windows);
            const int band = chatband(game.gametype);
            std::vector<gui_window*> shown;
            for (gui_window* w : gui->getdesktop()->getchildren()) shown.push_back(w);
            const size_t players = size_t(list.countplayers());
            EXPECT_EQ(shown.size(), 2 * game.players.size() + players + 2) << what;
            for (size_t i = 0; i < shown.size(); ++i) {
                const uti_rect a = covered(*shown[i]);
                EXPECT_TRUE(a.left >= 0 && a.top >= band && a.right <= kw && a.bottom <= kh)
                    << what << ": " << shown[i]->gettypename() << " " << describe(a);
                EXPECT_TRUE(a.right > a.left && a.bottom > a.top) << what << ": " << describe(a);
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    const uti_rect b = covered(*shown[j]);
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                        << what << ": " << shown[i]->gettypename() << " " << describe(a) << " and "
                        << shown[j]->gettypename() << " " << describe(b);
                }
            }
            teardown(list, windows);
        }
}

// The box the skin gives a player's next piece: the place its table gives the window (an
// adventure level's fixed place), scaled to the screen below the chat band, less the frame the
// skin draws round it; above the player's name where names are shown.
uti_rect nextpiecebox(fio_resnode* tree, int grids, int player, int band, bool adventure, int nameline) {
    constexpr int b = skin_frame_border;
    const int height = kh - band;
    uti_rect r;
    if (adventure) {
        const game_adventureplace& f = game_adventurenext;
        r = uti_rect(int(f.left * kw) + b, int(f.top * height) + b, int(f.right * kw) - 2 * b,
                     int(f.bottom * height) - 2 * b);
    } else {
        const std::string path =
            "Window Positions\\" + std::to_string(grids) + "-team\\Next Piece " + std::to_string(player + 1);
        fio_resitem* node = tree ? tree->findpath(path.c_str()) : nullptr;
        uti_rect place;
        if (!node || !node->isnode() || static_cast<fio_resnode*>(node)->getrect(place) < 0) return uti_rect();
        r = uti_rect(int(place.left * kw * 0.0001), int(place.top * height * 0.0001) + band,
                     int(place.right * kw * 0.0001), int(place.bottom * height * 0.0001) + band);
    }
    // The body reaches one border past the rectangle, and the frame goes round it.
    return uti_rect(r.left, r.top, r.right + b, nameline > 0 ? r.bottom - nameline : r.bottom + b);
}

TEST_F(ShippedLayout, EveryNextPieceTurnsInsideItsBoxWholeAtEveryAngle) {
    // One player (no name shown) and several, on every table, on and off the network; the
    // grids one team's, which reads the skin once.
    constexpr int practice = game_gametype_practice, network = game_gametype_network;
    const game games[] = {
        {{1}, practice},
        {{4}, practice},
        {{1, 1}, practice, true},
        {{1, 1, 1}, practice, true},
        {{1, 1, 1, 1}, practice, true},
        {{4}, network},
        {{1, 1}, network, true},
        {{1, 1, 1}, network, true},
        {{1, 1, 1, 1}, network, true},
        {{1}, game_gametype_adventure},
    };
    constexpr int side = 3, shapes = 1 << (side * side);
    for (const ShippedSkin& skin : shipped_skins()) {
        // A box of a size already held is the same piece moved: each size is turned once.
        std::set<std::pair<int, int>> held;
        for (const auto& game : games) {
            const std::string what = std::string(skin.file) + " " + std::to_string(game.players.size()) + " grids of " +
                                     std::to_string(game.players[0]) + ", game type " + std::to_string(game.gametype);
            game_teamlist list;
            game_windowset windows;
            setup(list, windows, skin, game, what);
            if (HasFatalFailure()) return teardown(list, windows);
            for (int g = 0; g < list.countgrids(); ++g) list.getgrid(g)->state = game_gridstate_playing;
            gui->render(0, 0); // the windows painted, their bodies taken
            const bool named = list.countplayers() > 1;
            for (int i = 0; i < list.countplayers(); ++i) {
                game_player& p = *list.getplayer(i);
                p.state = game_playerstate_falling;
                auto* w = dynamic_cast<game_nextpiecewindow*>(p.getnextpieceview());
                ASSERT_NE(w, nullptr) << what;
                const uti_rect box = nextpiecebox(list.getteam(0)->getskintree(), list.countgrids(), i,
                                                  chatband(game.gametype), game.gametype == game_gametype_adventure,
                                                  named ? spr->getdefaultfont()->getlineheight() : 0);
                ASSERT_GT(box.right - box.left, 0) << what << " player " << i;
                ASSERT_GT(box.bottom - box.top, 0) << what << " player " << i;
                if (!held.insert({box.right - box.left, box.bottom - box.top}).second) continue;
                // Not shrunk away: a ball across at least a fifth of the box's shorter side.
                const int least = std::min(box.right - box.left, box.bottom - box.top) / 5;
                game_piece& piece = p.nextpiece;
                piece.images = p.grid->images; // as a new piece takes them
                ASSERT_EQ(piece.getcolumns(), side);
                ASSERT_EQ(piece.getrows(), side);
                std::string wrong;
                for (int shape = 1; shape < shapes && wrong.empty(); ++shape) {
                    for (int c = 0; c < side; ++c)
                        for (int r = 0; r < side; ++r)
                            piece.getcell(c, r)->kind = shape >> (r * side + c) & 1 ? 1 + (c + r) % 7 : 0;
                    w->postdraw(); // laid out as the window draws it
                    for (int angle = 0; angle < 360 && wrong.empty(); ++angle) {
                        piece.angle = angle;
                        piece.layout();
                        for (int c = 0; c < side; ++c)
                            for (int r = 0; r < side; ++r) {
                                const game_ball& ball = *piece.getcell(c, r);
                                const uti_rect& at = ball.screenrect;
                                if (ball.isempty() || !wrong.empty()) continue;
                                if (at.left < box.left || at.top < box.top || at.right > box.right ||
                                    at.bottom > box.bottom || at.right - at.left < least || at.bottom - at.top < least)
                                    wrong = "shape " + std::to_string(shape) + " at " + std::to_string(angle) +
                                            " degrees draws ball (" + std::to_string(c) + "," + std::to_string(r) +
                                            ") at " + describe(at) + " in the box " + describe(box);
                            }
                    }
                }
                EXPECT_EQ(wrong, "") << what << " player " << i;
            }
            teardown(list, windows);
        }
    }
}

} // namespace
