// The next-piece window: the piece turns once a second while the game runs, and rests while the
// grid is paused or the player has finished.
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

} // namespace
