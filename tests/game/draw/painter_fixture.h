#pragma once
// A grid with its painter on the headless display: a skin of solid balls, the team's pictures,
// a background with a pattern behind the grid, and a player from the grid suites.
#include <memory>
#include "draw_fixture.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "game/game_ball_images.h"
#include "game/game_grid.h"
#include "game/game_gridpainter.h"
#include "game/game_gridstate.h"
#include "game/game_piece.h"
#include "tests/game/grid/grid_fixture.h"

namespace draw_test {

class PainterTest : public DrawTest {
protected:
    int cell = 30; // pixels; the pictures are this large

    void TearDown() override {
        painter.reset();
        grid.reset();
        images.reset();
        for (spr_sprite*& s : loaded)
            if (s) spr->deletesprite(s);
        DrawTest::TearDown();
    }

    // The display, the skin and a grid of columns x rows at (left, top), playing.
    void setup(int flags, int columns, int rows, int left = 40, int top = 16) {
        session = grid_test::testsession();
        open(flags);
        skinbuilder skin;
        addballs(skin, cell, 3, 40);
        ASSERT_TRUE(skin.save("s.skn"));
        images = std::make_unique<game_ball_images>();
        ASSERT_EQ(images->init(spr.get()), 0);
        ASSERT_EQ(images->loadfromskin("s.skn"), 0);
        game_gridskin gs;
        gs.images = images.get();
        gs.explosions.push_back(picture(solid(19, 19, {rgb(248, 200, 8)}, 100)));
        gs.gameover = picture(solid(99, 39, {rgb(200, 8, 8)}));
        gs.levelcomplete = picture(solid(99, 39, {rgb(8, 200, 8)}));
        gs.ready = picture(solid(79, 29, {rgb(8, 8, 200)}));
        gs.begin = picture(solid(79, 29, {rgb(200, 200, 8)}));
        gs.fake = picture(solid(15, 15, {rgb(8, 200, 200)}));
        gs.sparkle = picture(solid(7, 7, {rgb(248, 248, 8), rgb(248, 8, 248)}));
        grid = std::make_unique<game_grid>();
        grid->setsession(&session);
        session.allgrids.push_back(grid.get());
        painter = std::make_unique<game_gridpainter>(*grid, display.get(), spr.get());
        painter->setskin(gs);
        grid->rules.width = columns;
        grid->rules.height = rows;
        grid->rules.fillpercent = 0;
        grid->applyenvironment(false);
        grid->state = game_gridstate_playing;
        gridrect = uti_rect(left, top, left + columns * cell, top + rows * cell);
        painter->setrect(gridrect);
        paintbackground();
        if (flags & VGA_FULLSCREEN) {
            // Both pages of the chain show the same background.
            display->flip();
            paintbackground();
        }
        ASSERT_EQ(painter->capturebackground(), 0);
        background = snapshot();
    }
    spr_sprite* picture(const mtools::SpriteWriter& w) {
        static int n = 0;
        const std::string name = "pic" + std::to_string(n++) + ".s16";
        EXPECT_TRUE(w.save(name));
        spr_sprite* s = spr->loadsprite(name.c_str(), 0, nullptr);
        loaded.push_back(s);
        return s;
    }
    grid_test::testplayer& addplayer() {
        auto& p =
            *static_cast<grid_test::testplayer*>(grid->addplayer(std::make_unique<grid_test::testplayer>(grid.get())));
        return p;
    }
    void frame(int ms = 16) {
        painter->frame(ms);
        display->flip();
    }
    // The colour the back buffer holds at a pixel when only the background is drawn.
    uint32_t bg(int x, int y) const { return background[size_t(y) * screenw + size_t(x)]; }
    uti_rect cellat(int c, int r) const {
        return uti_rect(gridrect.left + c * cell, gridrect.top + r * cell, gridrect.left + (c + 1) * cell,
                        gridrect.top + (r + 1) * cell);
    }

    grid_test::testsession session;
    std::unique_ptr<game_ball_images> images;
    std::unique_ptr<game_grid> grid;
    std::unique_ptr<game_gridpainter> painter;
    std::vector<spr_sprite*> loaded;
    std::vector<uint32_t> background;
    uti_rect gridrect;
};

} // namespace draw_test
