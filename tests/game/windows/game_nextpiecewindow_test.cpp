// The next-piece window: the piece turns once a second while the game runs, and rests while the
// grid is paused or the player has finished; turning, it leaves nothing behind.
#include "game/game_ball.h"
#include "game/game_gridstate.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class NextPieceWindow : public WindowsTest {};

TEST_F(NextPieceWindow, TheNextPieceTurnsOnceASecondAndRestsWhilePausedOrFinished) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_nextpiecewindow& w = nextwindow(g);
    ASSERT_EQ(w.getplayer(), &player(g));
    w.setrect(uti_rect(220, 20, 300, 100));
    gui->getdesktop()->addchild(&w);
    g.state = game_gridstate_playing;
    game_player& p = player(g);
    p.state = game_playerstate_falling;
    p.nextpiece.newrandom(&p, 7, 1);
    frame(2); // the window is drawn and its background taken; the timer has a frame time
    const int start = p.nextpiece.angle;
    const struct {
        int gridstate, playerstate, frames, turned; // degrees after the frames
    } steps[] = {
        {game_gridstate_playing, game_playerstate_falling, 5, 90},   // a quarter second
        {game_gridstate_paused, game_playerstate_falling, 10, 90},   // nothing while paused
        {game_gridstate_playing, game_playerstate_finished, 10, 90}, // nor once the player is done
        {game_gridstate_playing, game_playerstate_landed, 15, 360},  // round once a second in all
    };
    for (const auto& s : steps) {
        g.state = s.gridstate;
        p.state = s.playerstate;
        for (int i = 0; i < s.frames; ++i) w.postdraw();
        EXPECT_EQ((p.nextpiece.angle - start + 360) % 360, s.turned % 360) << s.frames;
    }
    // The piece is drawn inside the window's body.
    const uti_rect r = w.getpiecerect();
    EXPECT_GE(r.left, 220);
    EXPECT_GE(r.top, 20);
    gui->getdesktop()->removechild(&w);
}

// Full screen, with a flip chain of two pages: each page is compared with itself before the
// piece came, and only the balls where they stand now differ, inside the body and above the
// player's name.
class NextPieceWindowPages : public WindowsTest {
protected:
    NextPieceWindowPages() { displayflags = VGA_FULLSCREEN; }
    // Frames of the window alone, each shown with a flip.
    void turn(game_nextpiecewindow& w, int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(uint32_t(framems));
            timer->tick();
            w.postdraw();
            display->flip();
        }
    }
};

TEST_F(NextPieceWindowPages, ATurningPieceLeavesNothingBehindOnEitherPageNorOverTheName) {
    game_team& t = team();
    game_grid& g = addshowngrid(t, 2); // two players: the names are shown
    ASSERT_EQ(apply(t), 0);
    game_nextpiecewindow& w = nextwindow(g);
    w.setrect(uti_rect(220, 20, 300, 100));
    gui->getdesktop()->addchild(&w);
    g.state = game_gridstate_playing;
    game_player& p = player(g);
    // Landed for longer than the test plays: no new piece takes the next one's place.
    p.state = game_playerstate_landed;
    p.landingcountdown = 1000;
    game_piece& piece = p.nextpiece;
    auto cell = [&](int c, int r) -> game_ball& { return *piece.getcell(c, r); };
    for (int c = 0; c < piece.getcolumns(); ++c)
        for (int r = 0; r < piece.getrows(); ++r) cell(c, r).clearball();
    frame(4); // painted on both pages, the background taken
    const uti_rect around(204, 4, 316, 116);
    std::vector<uint32_t> clean[2];
    for (auto& page : clean) {
        page = snapshot(around);
        turn(w, 1);
    }
    // A ball in a corner swings past the body's edges as the piece turns.
    cell(0, 0).kind = 1;
    cell(1, 1).kind = 2;
    int since = 2;                    // frames since the first page was taken
    for (int frames : {3, 4, 5, 6}) { // turned by an eighth, a quarter and more, on both pages
        turn(w, frames);
        since += frames;
        const std::vector<uint32_t> now = snapshot(around);
        const uti_rect body = w.getpiecerect();
        int changed = 0, outside = 0;
        for (int y = around.top; y < around.bottom; ++y)
            for (int x = around.left; x < around.right; ++x) {
                const size_t i = size_t(y - around.top) * size_t(around.right - around.left) + size_t(x - around.left);
                if (now[i] == clean[since % 2][i]) continue;
                ++changed;
                outside += x < body.left || x >= body.right || y < body.top || y >= body.bottom;
            }
        EXPECT_EQ(outside, 0) << since;
        EXPECT_GT(changed, 0) << since;
        EXPECT_LE(changed, 2 * piece.cellwidth * piece.cellheight) << since;
    }
    gui->getdesktop()->removechild(&w);
}

} // namespace
