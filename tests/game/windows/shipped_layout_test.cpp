// Both shipped skins as a game places their windows: for one to four grids (with up to four
// players) and an adventure level, on and off the network, every window with its frame stays
// on the screen, below the chat band, and apart from every other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_windowset.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"
#include "tests/game/draw/draw_fixture.h"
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
        ASSERT_TRUE(draw_test::blockfont().save(dir() + "/system.fnt"));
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
    const struct {
        std::vector<int> players;
        int gametype;
    } games[] = {
        {{4}, game_gametype_practice},          {{2, 2}, game_gametype_practice}, {{2, 1, 1}, game_gametype_practice},
        {{1, 1, 1, 1}, game_gametype_practice}, {{1, 1}, game_gametype_network},  {{1, 1, 1, 1}, game_gametype_network},
        {{1}, game_gametype_adventure},
    };
    for (const ShippedSkin& skin : shipped_skins())
        for (const auto& game : games) {
            const std::string what = std::string(skin.file) + " " + std::to_string(game.players.size()) +
                                     " grids, game type " + std::to_string(game.gametype);
            game_getengine().gametype = game.gametype;
            game_teamlist list;
            game_windowset windows;
            for (size_t g = 0; g < game.players.size(); ++g) {
                game_team* t = list.addteam();
                t->name = ("Team " + std::to_string(g)).c_str();
                game_grid* grid = t->addgrid();
                for (int p = 0; p < game.players[g]; ++p)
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
            const int band = game.gametype == game_gametype_network ? 4 * spr->getdefaultfont()->getlineheight() : 0;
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
            windows.clear();
            first.destroysystemwindows();
            list.clear();
        }
}

} // namespace
