#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "game/game_engine.h"
#include "grid_fixture.h"

namespace {

using namespace grid_test;

std::string gridtext(const game_messageline* line) { return line ? line->text.c_str() : "(none)"; }

TEST(game_grid, a_new_grid_is_local_and_waits_to_be_set_up) {
    game_grid a, b;
    EXPECT_EQ(a.state, game_gridstate_netsetup);
    EXPECT_EQ(a.remote, 0);
    EXPECT_EQ(a.ready, 0);
    EXPECT_FALSE(a.guid.is_zero());
    EXPECT_NE(a.guid, b.guid);
    EXPECT_EQ(a.levelboard.width, 10);
    EXPECT_EQ(a.levelboard.height, 10);
    EXPECT_EQ(a.rules.playerorder.rules, &a.rules);
    EXPECT_EQ(a.gethost(), &a);
    // Without a session or view it plays on its own.
    a.applyenvironment(false);
    EXPECT_EQ(a.state, game_gridstate_intro);
    for (int i = 0; i < 500; ++i) a.step(16);
    EXPECT_EQ(a.state, game_gridstate_playing);
}

TEST(game_grid, players_are_added_found_and_removed) {
    game_grid grid;
    EXPECT_EQ(grid.addplayer(nullptr), nullptr);
    game_gridplayer* a = grid.addplayer(std::make_unique<testplayer>(&grid, "A"));
    game_gridplayer* b = grid.addplayer(std::make_unique<testplayer>(&grid, "B"));
    b->remote = 1;
    testplayer stranger(&grid);
    EXPECT_EQ(grid.findplayer(a), 0);
    EXPECT_EQ(grid.findplayer(b), 1);
    EXPECT_EQ(grid.findplayer(&stranger), -1);
    EXPECT_EQ(grid.countlocalplayers(), 1);
    grid.remote = 1;
    EXPECT_EQ(grid.countlocalplayers(), 0);
    EXPECT_EQ(grid.removeplayer(&stranger), -1);
    EXPECT_EQ(grid.removeplayer(a), 0);
    EXPECT_EQ(grid.findplayer(b), 0);
    grid.deleteplayers();
    EXPECT_TRUE(grid.players.empty());
}

TEST(game_grid, pause_keeps_the_first_saved_state_and_resume_never_leaves_the_end) {
    testgame g;
    g.grid.state = game_gridstate_playing;
    g.grid.pause();
    g.grid.pause();
    EXPECT_EQ(g.grid.state, game_gridstate_paused);
    EXPECT_EQ(g.grid.savedstate, game_gridstate_playing);
    g.grid.resume();
    EXPECT_EQ(g.grid.state, game_gridstate_playing);
    EXPECT_EQ(g.view.desktopredraws, 3);

    // A grid that is not paused has nothing to go back to.
    g.grid.savedstate = game_gridstate_intro;
    g.grid.resume();
    EXPECT_EQ(g.grid.state, game_gridstate_playing);

    // Ended while paused: resuming leaves it finished.
    g.grid.pause();
    g.grid.gameover(false);
    g.grid.resume();
    EXPECT_EQ(g.grid.state, game_gridstate_finished);
    // Paused after the end: back to the end.
    g.grid.pause();
    g.grid.resume();
    EXPECT_EQ(g.grid.state, game_gridstate_finished);
}

TEST(game_grid, running_until_finished_or_until_the_sequence_has_run) {
    const struct {
        int state, saved, clock;
        bool finishednow, want;
    } cases[] = {
        {game_gridstate_playing, 0, 0, true, true},
        {game_gridstate_playing, 0, 0, false, true},
        {game_gridstate_finished, 0, 0, true, false},
        {game_gridstate_finished, 0, 5999, false, true},
        {game_gridstate_finished, 0, 6000, false, false},
        {game_gridstate_finished, 0, 15999, false, false},
        {game_gridstate_paused, game_gridstate_finished, 0, true, false},
        {game_gridstate_paused, game_gridstate_finished, 6000, false, false},
        {game_gridstate_paused, game_gridstate_finished, 100, false, true},
        {game_gridstate_paused, game_gridstate_playing, 9000, true, true},
        {game_gridstate_intro, 0, 9000, false, true},
    };
    for (const auto& t : cases) {
        game_grid grid;
        grid.state = t.state;
        grid.savedstate = t.saved;
        grid.gameoverclock = t.clock;
        EXPECT_EQ(grid.isrunning(t.finishednow), t.want)
            << t.state << " " << t.saved << " " << t.clock << " " << t.finishednow;
    }
}

TEST(game_grid, only_local_network_grids_announce_their_end_and_their_waiting) {
    const struct {
        int gametype;
        bool remote;
        int state;
        bool sent;
    } cases[] = {
        {2, false, game_gridstate_finished, true},  {2, false, game_gridstate_waiting, true},
        {2, false, game_gridstate_intro, false},    {2, false, game_gridstate_playing, false},
        {2, true, game_gridstate_finished, false},  {2, true, game_gridstate_waiting, false},
        {0, false, game_gridstate_finished, false}, {1, false, game_gridstate_waiting, false},
    };
    for (const auto& t : cases) {
        testgame g;
        g.session.type = t.gametype;
        g.grid.remote = t.remote;
        g.grid.setstate(t.state);
        EXPECT_EQ(g.grid.state, t.state);
        EXPECT_EQ(g.session.sentstates, (t.sent ? std::vector<int>{t.state} : std::vector<int>{}))
            << t.gametype << " " << t.remote << " " << t.state;

        // Cells: one changed cell, and a placed piece with however many balls it had.
        g.grid.create(4, 4, false);
        EXPECT_EQ(g.grid.setcell(1, 2, 5), 0);
        EXPECT_EQ(g.grid.getcell(1, 2)->kind, 5);
        EXPECT_EQ(g.grid.setcell(4, 0, 5), -1);
        game_piece empty;
        empty.create(3, 3, false);
        empty.place(&g.grid);
        const bool sends = t.gametype == 2 && !t.remote;
        EXPECT_EQ(g.session.sentcells, (sends ? std::vector<size_t>{1, 0} : std::vector<size_t>{}));
    }
}

TEST(game_grid, a_game_runs_from_intro_to_game_over_on_frame_time) {
    testgame g;
    g.grid.rules.fillpercent = 20;
    testplayer& p = g.addplayer();
    g.grid.applyenvironment(false);
    ASSERT_EQ(g.grid.state, game_gridstate_intro);

    // The intro: 6000 ms of frame time, then play.
    ASSERT_TRUE(g.rununtil([&] { return g.grid.state == game_gridstate_playing; }));
    EXPECT_GT(g.elapsed, 6000);
    EXPECT_LE(g.elapsed, 6000 + g.framems);
    EXPECT_EQ(g.session.count(10), 1); // "Voice: Ready"
    EXPECT_EQ(g.session.count(11), 1); // "Voice: Begin"
    EXPECT_EQ(p.updates, 0);
    EXPECT_EQ(g.grid.clock, 0);

    // Play: pieces stack up in one column until one sticks out above the grid.
    const long long playstart = g.elapsed;
    ASSERT_TRUE(g.rununtil([&] { return g.grid.state == game_gridstate_finished; }));
    EXPECT_EQ(g.grid.clock, g.elapsed - playstart);
    EXPECT_GT(p.pieces, 3);
    EXPECT_EQ(p.state, 3);
    EXPECT_EQ(g.session.levelwon, std::vector<bool>{false});
    EXPECT_EQ(g.session.count(15), 1); // "Voice: Game Over"
    EXPECT_EQ(g.view.windowsshown, std::vector<bool>{false});

    // The game-over sequence: 6000 ms of frame time, then the end check, once.
    const long long end = g.elapsed;
    ASSERT_TRUE(g.rununtil([&] { return g.session.gameendchecks > 0; }));
    EXPECT_GE(g.elapsed - end, 6000);
    EXPECT_LT(g.elapsed - end, 6000 + g.framems);
    EXPECT_FALSE(g.grid.isrunning(false));
    EXPECT_EQ(g.grid.gameoverclock, game_grid::gameoverendmark);
    EXPECT_EQ(g.grid.getcolumns(), 0); // the cells are gone
    g.frames(200);
    EXPECT_EQ(g.session.gameendchecks, 1);
    EXPECT_EQ(g.grid.gameoverclock, game_grid::gameoverendmark);
}

TEST(game_grid, a_piece_that_sticks_out_is_placed_and_then_ends_the_game) {
    testgame g;
    testplayer& p = g.addplayer();
    g.grid.create(3, 3, false);
    g.grid.state = game_gridstate_playing;
    g.grid.getcell(1, 2)->kind = 5;
    p.current.getcell(1, 1)->kind = 2;
    p.current.getcell(1, 2)->kind = 3;
    p.current.x = 0;
    p.current.y = -1500;
    // Ending the game empties the player's pieces, the one being placed among them.
    EXPECT_EQ(p.current.place(&g.grid), 0);
    EXPECT_EQ(g.grid.state, game_gridstate_finished);
    EXPECT_EQ(p.current.getcolumns(), 0);
    EXPECT_EQ(g.grid.getcell(1, 1)->kind, 3);
    EXPECT_EQ(g.grid.getcell(1, 0)->kind, 2);
    EXPECT_EQ(g.session.levelwon, std::vector<bool>{false});
}

TEST(game_grid, the_intro_fades_the_rows_in_from_the_bottom_and_speaks_once) {
    testgame g;
    g.grid.rules.height = 10;
    g.grid.applyenvironment(false);
    // t before the step -> alpha of rows 0, 5 and 9.
    const struct {
        int t;
        int top, middle, bottom;
    } samples[] = {
        {0, 0, 0, 0},         {500, 0, 0, 40},      {900, 0, 40, 80},     {1000, 0, 50, 90},
        {1500, 50, 100, 100}, {1900, 90, 100, 100}, {2500, 90, 100, 100},
    };
    for (const auto& s : samples) {
        g.grid.introclock = s.t;
        g.grid.intro(1);
        EXPECT_EQ(g.grid.getcell(0, 0)->alpha, s.top) << s.t;
        EXPECT_EQ(g.grid.getcell(3, 5)->alpha, s.middle) << s.t;
        EXPECT_EQ(g.grid.getcell(9, 9)->alpha, s.bottom) << s.t;
    }

    // Half-second frames from the start: "Ready" in second 2, "Begin" after 5 s, play after 6 s.
    testgame h;
    h.grid.applyenvironment(false);
    for (int i = 0; i < 20 && h.grid.state == game_gridstate_intro; ++i) h.grid.step(500);
    EXPECT_EQ(h.session.sounds, (std::vector<int>{10, 11}));
    EXPECT_EQ(h.view.intros,
              (std::vector<int>{0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000}));
    EXPECT_EQ(h.grid.state, game_gridstate_playing);
    EXPECT_EQ(h.grid.getcell(0, 0)->alpha, 100);
    EXPECT_EQ(h.view.desktopredraws, 1);

    // Only the first local player's grid says "Ready".
    testgame other;
    other.session.local = false;
    other.grid.applyenvironment(false);
    for (int i = 0; i < 20; ++i) other.grid.step(500);
    EXPECT_EQ(other.session.sounds, std::vector<int>{11});
}

TEST(game_grid, a_time_limit_counts_play_down_and_ends_the_game_when_it_runs_out) {
    testgame g;
    g.grid.rules.timelimit = 90;
    g.grid.applyenvironment(false);
    EXPECT_EQ(gridtext(g.grid.timelimitline), "Time left: 1:30");
    EXPECT_EQ(g.grid.timeleft, 90000);
    g.grid.state = game_gridstate_playing;

    g.framems = 10;
    g.frames(3000); // 30 s of play
    EXPECT_EQ(g.grid.timeleft, 60000);
    EXPECT_EQ(gridtext(g.grid.timelimitline), "Time left: 1:00");
    g.frames(1);
    EXPECT_EQ(gridtext(g.grid.timelimitline), "Time left: 0:59");

    // Paused, the clock stands still.
    g.grid.pause();
    g.frames(1000);
    EXPECT_EQ(g.grid.timeleft, 59990);
    g.grid.resume();

    g.frames(5999);
    EXPECT_EQ(g.grid.timeleft, 0);
    EXPECT_EQ(g.grid.state, game_gridstate_playing);
    EXPECT_EQ(gridtext(g.grid.timelimitline), "Time left: 0:00");
    g.frames(1);
    EXPECT_EQ(g.grid.state, game_gridstate_finished);
    EXPECT_EQ(g.session.levelwon, std::vector<bool>{false});
    EXPECT_EQ(g.grid.timelimitline, nullptr) << "an ended game has no time left to show";
}

TEST(game_grid, a_piece_limit_ends_the_game_at_the_next_piece_after_the_last) {
    for (int limit : {1, 3}) {
        SCOPED_TRACE(limit);
        testgame g;
        g.grid.rules.piecelimit = limit;
        testplayer& p = g.addplayer();
        p.choosecolumn = [](int n) { return (n * 3) % 9; }; // spread out: nothing overflows
        g.grid.applyenvironment(false);
        EXPECT_EQ(gridtext(g.grid.piecelimitline), limit == 1 ? "1 piece remaining." : "3 pieces remaining.");
        g.grid.state = game_gridstate_playing;
        std::vector<std::string> texts;
        ASSERT_TRUE(g.rununtil([&] {
            if (texts.empty() || texts.back() != gridtext(g.grid.piecelimitline))
                texts.push_back(gridtext(g.grid.piecelimitline));
            return g.grid.state == game_gridstate_finished;
        }));
        EXPECT_EQ(g.grid.piecesplaced, limit);
        EXPECT_EQ(p.pieces, limit);
        EXPECT_EQ(g.session.levelwon, std::vector<bool>{false});
        if (limit == 3) {
            EXPECT_EQ(texts, (std::vector<std::string>{"3 pieces remaining.", "2 pieces remaining.",
                                                       "1 piece remaining.", "0 pieces remaining.", "(none)"}));
        }
    }
}

// Another computer's grid in a network game counts its pieces and its time there, and nothing it
// sends says them: shown here, its limit lines would stand at the rules' start while it plays on.
// It shows none, before it plays, as it plays and after a restart. The score limit line stays:
// the scores come (the score window keeps its text).
TEST(game_grid, a_remote_grid_shows_no_piece_or_time_limit_line) {
    testgame g;
    g.session.type = game_gametype_network;
    g.grid.remote = 1;
    g.grid.rules.piecelimit = 8;
    g.grid.rules.timelimit = 25;
    g.grid.rules.scorelimit = 500;
    const auto alive = [&g] {
        std::vector<std::string> out;
        for (const auto& line : g.grid.messagelines)
            if (line->isalive()) out.push_back(line->text.c_str());
        return out;
    };
    const std::vector<std::string> scoreonly{"500 points needed to win!"};
    g.grid.applyenvironment(false);
    EXPECT_EQ(alive(), scoreonly);
    EXPECT_EQ(g.grid.piecelimitline, nullptr);
    EXPECT_EQ(g.grid.timelimitline, nullptr);
    g.grid.state = game_gridstate_playing;
    for (int second = 0; second < 8; ++second) {
        g.frames(1000 / g.framems);
        for (const std::string& text : alive()) {
            EXPECT_EQ(text.find("remaining"), std::string::npos) << text;
            EXPECT_EQ(text.find("Time left"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(g.grid.state, game_gridstate_playing) << "its computer ends its game";
    g.grid.restart();
    EXPECT_EQ(g.grid.piecelimitline, nullptr);
    EXPECT_EQ(g.grid.timelimitline, nullptr);

    // This computer's own grid of the same rules counts both.
    testgame own;
    own.session.type = game_gametype_network;
    own.grid.rules.piecelimit = 8;
    own.grid.rules.timelimit = 25;
    own.grid.applyenvironment(false);
    EXPECT_EQ(gridtext(own.grid.piecelimitline), "8 pieces remaining.");
    EXPECT_EQ(gridtext(own.grid.timelimitline), "Time left: 0:25");
}

TEST(game_grid, a_score_limit_line_is_held_alive) {
    testgame g;
    g.grid.rules.scorelimit = 1;
    g.grid.applyenvironment(false);
    EXPECT_EQ(gridtext(g.grid.scorelimitline), "1 point needed to win!");
    g.grid.rules.scorelimit = 500;
    g.grid.applyenvironment(false);
    EXPECT_EQ(gridtext(g.grid.scorelimitline), "500 points needed to win!");
    g.grid.state = game_gridstate_playing;
    g.frames(1000);
    EXPECT_TRUE(g.grid.hasmessageline(g.grid.scorelimitline));
    EXPECT_GT(g.grid.scorelimitline->life, 0);
}

TEST(game_grid, a_game_ends_once_with_its_first_outcome) {
    testgame g;
    testplayer& p = g.addplayer();
    g.grid.applyenvironment(false);
    g.grid.state = game_gridstate_playing;
    g.grid.exitflag = 1; // the player's update ends the game as won
    g.frame();
    g.grid.gameover(false);
    g.grid.gameover(true);
    EXPECT_EQ(g.session.levelwon, std::vector<bool>{true});
    EXPECT_EQ(g.session.sounds, std::vector<int>{23}); // "Voice: Game Complete"
    EXPECT_EQ(g.view.windowsshown, std::vector<bool>{false});
    EXPECT_EQ(p.state, 3);
    g.frames(100);
    g.grid.gameover(false);
    EXPECT_EQ(g.session.levelwon.size(), 1u);
    EXPECT_LT(g.grid.gameoverclock, 6000); // not started again
    EXPECT_GT(g.grid.gameoverclock, 1000);
}

// What counts the frames' milliseconds runs out after its time at every frame length a display
// gives: in the first frame whose end reaches the time (or passes it, where the time itself
// still counts), and the grid's clock, whose whole seconds time the powerups and the pieces' air,
// is the time played.
TEST(game_grid, timers_run_out_after_their_time_at_every_frame_length) {
    const auto reaching = [](int ms, int time) { return (time + ms - 1) / ms; };
    const auto passing = [](int ms, int time) { return time / ms + 1; };
    game_messageline* line = nullptr;
    const struct {
        const char* name;
        std::function<void(testgame&)> setup;
        std::function<bool(testgame&)> over;
        std::function<int(int)> frames;
    } timers[] = {
        {"the 6 s intro", [](testgame& g) { g.grid.applyenvironment(false); },
         [](testgame& g) { return g.grid.state == game_gridstate_playing; }, [&](int ms) { return passing(ms, 6000); }},
        {"the 6 s game-over sequence",
         [](testgame& g) {
             g.grid.rules.fillpercent = 50;
             g.grid.applyenvironment(false);
             g.grid.state = game_gridstate_playing;
             g.grid.gameover(false);
         },
         [](testgame& g) { return g.session.gameendchecks > 0; }, [&](int ms) { return reaching(ms, 6000); }},
        {"a time limit of 2 s",
         [](testgame& g) {
             g.grid.rules.timelimit = 2;
             g.grid.applyenvironment(false);
             g.grid.state = game_gridstate_playing;
         },
         [](testgame& g) { return g.grid.state == game_gridstate_finished; },
         [&](int ms) { return passing(ms, 2000); }},
        {"a message line's 5 s",
         [&](testgame& g) {
             g.grid.create(4, 4, false);
             g.grid.state = game_gridstate_playing;
             line = g.grid.addmessageline("Speed level increased!");
         },
         [&](testgame&) { return line && !line->isalive(); }, [&](int ms) { return reaching(ms, 5000); }},
        // Ended in the frame after the one that reaches the animation's end.
        {"a ball's 300 ms explosion",
         [](testgame& g) {
             g.view.explosionms = 300;
             g.grid.create(4, 4, false);
             g.grid.state = game_gridstate_playing;
             game_ball* b = g.grid.getcell(0, 3);
             b->kind = 3;
             b->explodeframe = 1;
         },
         [](testgame& g) { return g.grid.getcell(0, 3)->explodeframe == 0; },
         [&](int ms) { return reaching(ms, 300) + 1; }},
    };
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        for (const auto& t : timers) {
            SCOPED_TRACE(std::string(t.name) + ", " + std::to_string(ms) + " ms frames");
            testgame g;
            g.framems = ms;
            t.setup(g);
            int frames = 0;
            while (!t.over(g) && frames < 20000) {
                g.frame();
                ++frames;
            }
            EXPECT_EQ(frames, t.frames(ms));
        }
        testgame g;
        g.framems = ms;
        g.grid.create(4, 4, false);
        g.grid.state = game_gridstate_playing;
        g.frames(10000 / ms);
        EXPECT_EQ(g.grid.clock, 10000 / ms * ms) << ms << " ms frames";
    }
}

// A frame plays the frame timer's milliseconds held to 1..100: its first frame's 0 counts 1 as the
// grids' clocks count it, a clock that went back counts 1, a stall no more than 100. Without a
// timer a frame is one of the 70 a second the game was made for.
TEST(game_grid, a_frame_plays_the_timers_milliseconds_held_to_1_to_100) {
    EXPECT_EQ(game_framelength(nullptr), 1000 / 70);
    plat::FakeClock clock{5000};
    plat::ScopedClock scoped{clock};
    tim_manager timer{nullptr, 1000.0f / 70};
    const struct {
        int32_t move; // ms the clock moves before the tick
        int length;
    } frames[] = {{0, 1}, {40, 40}, {1, 1}, {0, 1}, {250, 100}, {-30, 1}, {100, 100}};
    for (const auto& f : frames) {
        clock.set(uint32_t(int64_t(clock.now_ms()) + f.move));
        timer.tick();
        EXPECT_EQ(game_framelength(&timer), f.length) << "after " << f.move << " ms";
    }
}

// What the game counts in frames it counts in frames of 1000/70 ms, the 70 a second it was made
// for, whatever the display's frames last: a landed player pauses for 4 of them (the landing's
// frame and 3 more), and a group of four that explodes counts 3, 7, 10 and 13 along its path,
// (m + 10) / 3 with m = 1, 11, 21, 31, and a black ball beside it the 10 to 19 drawn for it. Each
// ends in the first frame that reaches its time less one 70th (the carried part of one), never
// a whole 70th early.
TEST(game_grid, what_counts_frames_runs_out_after_as_many_seventieths_of_a_second_at_every_frame_length) {
    constexpr double seventieth = 1000.0 / 70;
    const auto expectdue = [&](long long played, int frames, int ms, const std::string& what) {
        const double due = frames * seventieth;
        EXPECT_GT(played, due - seventieth) << what << ": early";
        EXPECT_LT(played, due + ms) << what << ": late";
    };
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        {
            // Landings one after another, each where the frames stand when it comes.
            testgame g;
            g.framems = ms;
            testplayer& p = g.addplayer();
            g.grid.create(4, 4, false);
            g.grid.state = game_gridstate_playing;
            for (int landing = 0; landing < 30; ++landing) {
                p.state = game_playerstate_landed;
                p.landingcountdown = 3;
                const long long from = g.elapsed;
                ASSERT_TRUE(g.rununtil([&] { return p.state != game_playerstate_landed; }, 1000));
                expectdue(g.elapsed - from, 4, ms, "landing " + std::to_string(landing));
            }
        }
        testgame g;
        g.framems = ms;
        testplayer owner(&g.grid);
        g.grid.create(4, 4, false);
        g.grid.state = game_gridstate_playing;
        for (int c = 0; c < 4; ++c) {
            g.grid.getcell(c, 3)->kind = 1;
            g.grid.getcell(c, 3)->owner = owner.asowner();
        }
        g.grid.getcell(0, 2)->kind = game_ballkind_black;
        g.grid.settleflag = 1;
        g.frame(); // the group is found and explodes; no picture holds its countdowns
        struct {
            game_ball* ball;
            int countdown;
            long long gone = -1;
        } balls[] = {{g.grid.getcell(0, 3), 3},
                     {g.grid.getcell(1, 3), 7},
                     {g.grid.getcell(2, 3), 10},
                     {g.grid.getcell(3, 3), 13},
                     {g.grid.getcell(0, 2), g.grid.getcell(0, 2)->explodecountdown}};
        for (auto& b : balls) ASSERT_EQ(b.ball->explodecountdown, b.countdown);
        ASSERT_GE(balls[4].countdown, 10);
        ASSERT_LT(balls[4].countdown, 20);
        const long long from = g.elapsed;
        ASSERT_TRUE(g.rununtil(
            [&] {
                bool all = true;
                for (auto& b : balls) {
                    if (b.gone < 0 && b.ball->isempty()) b.gone = g.elapsed - from;
                    all = all && b.gone >= 0;
                }
                return all;
            },
            5000));
        for (auto& b : balls) expectdue(b.gone, b.countdown, ms, "a countdown of " + std::to_string(b.countdown));
        EXPECT_EQ(owner.score, 50 + 100 + 150 + 200); // every ball of the group paid, once
    }
}

// An active powerup's idle call, whose sparkle comes by a chance once a frame, comes once a 70th
// of a second of play at every frame length: 700 times in 10 s, the carried part of one aside.
TEST(game_grid, a_powerup_idles_seventy_times_a_second_at_every_frame_length) {
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        testgame g;
        g.framems = ms;
        g.grid.create(4, 4, false);
        g.grid.state = game_gridstate_playing;
        auto owned = std::make_unique<testpowerup>(game_ballkind_bomb);
        testpowerup& p = *owned;
        g.grid.powerups.push_back(std::move(owned));
        g.frames(10000 / ms);
        EXPECT_NEAR(p.idles, 70.0 * g.elapsed / 1000, 1) << ms << " ms frames";
        EXPECT_EQ(p.ticks, 10000 / ms) << ms << " ms frames"; // its time it tells every frame
    }
}

TEST(game_grid, the_game_over_sequence_blows_the_board_away_then_checks_the_end) {
    testgame g;
    g.grid.rules.fillpercent = 100;
    g.grid.applyenvironment(false);
    g.grid.state = game_gridstate_playing;
    const int balls = g.grid.getcolumns() * g.grid.getrows();
    g.grid.gameover(false);
    g.framems = 100;
    g.frames(10); // 1000 ms: rows 0..7 of 15 are gone
    for (int c = 0; c < 10; ++c) {
        EXPECT_TRUE(g.grid.getcell(c, 7)->isempty());
        EXPECT_FALSE(g.grid.getcell(c, 8)->isempty());
    }
    g.frames(9); // 1900 ms
    EXPECT_TRUE(g.grid.isempty());
    EXPECT_EQ(g.view.explosions, balls);
    g.frames(40); // 5900 ms
    EXPECT_EQ(g.session.gameendchecks, 0);
    EXPECT_EQ(g.view.gameovers.back(), 5900);
    g.frames(1);
    EXPECT_EQ(g.session.gameendchecks, 1);
    EXPECT_EQ(g.view.poolsemptied, 1);
    EXPECT_EQ(g.grid.gameoverclock, game_grid::gameoverendmark);
}

TEST(game_grid, in_arcade_mode_the_end_of_the_sequence_restarts_the_demonstration) {
    testgame g;
    g.session.isarcade = true;
    testplayer& p = g.addplayer();
    g.grid.applyenvironment(false);
    EXPECT_EQ(g.grid.state, game_gridstate_attract);
    EXPECT_EQ(gridtext(g.grid.attractline), "Demo Mode - Press \"OK\" to play!");
    g.frames(10);
    EXPECT_EQ(p.computerupdates, 10);
    g.grid.gameover(false);
    g.framems = 100;
    g.frames(60);
    EXPECT_EQ(g.session.gameendchecks, 0);
    EXPECT_EQ(g.grid.state, game_gridstate_attract);
    EXPECT_EQ(p.resets, 1);
    EXPECT_EQ(g.grid.gameoverclock, 0);
    EXPECT_EQ(g.grid.getcolumns(), 10);
    EXPECT_TRUE(g.grid.hasmessageline(g.grid.attractline));
}

TEST(game_grid, the_waiting_list_names_players_of_grids_still_being_set_up) {
    testgame g;
    game_grid ready, setup1, setup2;
    ready.state = game_gridstate_waiting;
    ready.addplayer(std::make_unique<testplayer>(&ready, "Here"));
    setup1.addplayer(std::make_unique<testplayer>(&setup1, "Ann"));
    setup1.addplayer(std::make_unique<testplayer>(&setup1, "Bob"));
    for (const char* n : {"Cy", "Di", "Ed", "Flo"}) setup2.addplayer(std::make_unique<testplayer>(&setup2, n));
    g.session.allgrids = {&g.grid, &ready, &setup1, &setup2};
    g.grid.setstate(game_gridstate_waiting);
    g.frames(2);
    ASSERT_EQ(g.view.waitinglists.size(), 2u);
    std::vector<std::string> lines;
    for (const auto& l : g.view.waitinglists.back()) lines.push_back(l.c_str());
    EXPECT_EQ(lines, (std::vector<std::string>{"Waiting for:", "Ann", "Bob", "Cy", "Di", "Ed"}));
    EXPECT_EQ(g.view.dirty, 2);

    setup1.state = setup2.state = game_gridstate_waiting;
    EXPECT_EQ(g.grid.waitinglist().size(), 1u);
}

TEST(game_grid, restart_plays_the_same_game_again_from_the_start) {
    testgame g;
    g.grid.rules.timelimit = 30;
    g.grid.rules.name = "Quick";
    testplayer& p = g.addplayer();
    g.grid.applyenvironment(false);
    g.rununtil([&] { return g.grid.state == game_gridstate_playing; });
    g.frames(300);
    g.grid.gameover(false);
    g.frames(50);
    const int firstentry = g.grid.rules.randomtable[0];
    const int secondentry = g.grid.rules.randomtable[1];
    ASSERT_GT(g.grid.rules.playerorder.position + g.grid.clock, 0);

    g.grid.restart();
    EXPECT_EQ(g.view.windowsshown, (std::vector<bool>{false, true}));
    EXPECT_EQ(p.resets, 1);
    EXPECT_EQ(g.view.statresets, 1);
    EXPECT_EQ(g.grid.rules.playerorder.position, 0);
    EXPECT_TRUE(g.grid.rules.playerorder.loopstack.empty());
    EXPECT_FALSE(g.grid.rules.randomtable[0] == firstentry && g.grid.rules.randomtable[1] == secondentry);
    EXPECT_EQ(g.grid.state, game_gridstate_intro);
    EXPECT_EQ(g.grid.clock, 0);
    EXPECT_EQ(g.grid.gameoverclock, 0);
    EXPECT_EQ(g.grid.timeleft, 30000);
    EXPECT_EQ(g.grid.getcolumns(), 10);
    EXPECT_STREQ(g.grid.levelname.c_str(), "Quick");
    ASSERT_TRUE(g.rununtil([&] { return g.grid.state == game_gridstate_finished; }));
    EXPECT_EQ(g.session.levelwon.size(), 2u);
}

TEST(game_grid, powerups_are_stepped_from_the_last_and_removed_when_done) {
    testgame g;
    std::vector<testpowerup*> made;
    std::vector<int> ticksuntildone = {-1, 3, 2, -1};
    g.session.factory = [&](int kind) -> std::unique_ptr<game_gridpowerup> {
        if (kind > 124) return nullptr;
        auto p = std::make_unique<testpowerup>(kind, ticksuntildone.at(made.size()));
        made.push_back(p.get());
        return p;
    };
    g.grid.create(6, 2, false);
    g.grid.state = game_gridstate_playing;
    g.grid.clock = 7000;
    // Four powerup balls resting on the bottom row and a Speeder, which has no object.
    for (int c = 0; c < 5; ++c) g.grid.getcell(c, 1)->kind = c < 4 ? 100 + c : 125;
    g.grid.getcell(3, 1)->decoy = 1;
    g.grid.getcell(3, 1)->poweruptimer = 2;
    g.grid.settleflag = 1;
    g.frame();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(g.session.countedpowerups, (std::vector<int>{100, 101, 102, 103}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(made[i]->activations, i == 3 ? 0 : 1) << i; // a decoy never acts
        EXPECT_EQ(made[i]->armed, 7);
        EXPECT_EQ(made[i]->grid, &g.grid);
        EXPECT_EQ(made[i]->cell, g.grid.getcell(i, 1));
    }
    EXPECT_EQ(made[3]->delaytimer, 2);
    EXPECT_EQ(g.grid.getcell(4, 1)->powerup, nullptr);
    EXPECT_TRUE(g.grid.haspowerup(102));
    EXPECT_FALSE(g.grid.haspowerup(125));
    EXPECT_EQ(g.grid.powerups.size(), 4u); // stepped once already in the activation frame
    EXPECT_EQ(made[1]->ticks, 1);
    g.frame();
    // The third finished on its second tick, the second is still there: none is skipped.
    ASSERT_EQ(g.grid.powerups.size(), 3u);
    EXPECT_FALSE(g.grid.haspowerup(102));
    EXPECT_EQ(g.grid.getcell(2, 1)->powerup, nullptr);
    EXPECT_EQ(g.grid.getcell(2, 1)->explodecountdown, 10);
    EXPECT_EQ(made[1]->ticks, 2);
    g.frame();
    EXPECT_EQ(g.grid.powerups.size(), 2u);
    EXPECT_EQ(made[0]->ticks, 3);
    EXPECT_EQ(made[0]->idles, 3);
    EXPECT_EQ(made[3]->ticks, 0); // decoys wait for their timer, they never tick
    EXPECT_EQ(made[3]->idles, 3);
    // The decoy finishes in the first frame its timer has passed (now - armed > 2).
    g.grid.clock = 9900;
    g.frame();
    EXPECT_EQ(made[3]->finishes, 0);
    g.grid.clock = 9990;
    g.frame();
    ASSERT_EQ(g.grid.powerups.size(), 1u);
    EXPECT_EQ(g.grid.powerups[0].get(), made[0]);
}

TEST(game_grid, message_lines_live_their_time_fade_for_four_frames_and_go) {
    testgame g;
    g.grid.create(4, 4, false);
    g.grid.state = game_gridstate_playing;
    game_messageline* line = g.grid.addmessageline("Speed level increased!");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->life, 5000);
    g.framems = 100;
    g.frames(49);
    EXPECT_TRUE(line->isalive());
    g.frames(1);
    EXPECT_FALSE(line->isalive());
    g.frames(3);
    EXPECT_TRUE(g.grid.hasmessageline(line));
    EXPECT_EQ(line->fadecount, 3);
    g.frames(1);
    EXPECT_FALSE(g.grid.hasmessageline(line));
}

TEST(game_grid, explosions_burn_down_whether_or_not_anything_draws_them) {
    const struct {
        const char* name;
        int explosionms;
        int kind; // of the exploding balls
    } cases[] = {
        {"no image", 0, 3},
        {"a 300 ms animation", 300, 3},
        {"a powerup ball has no animation", 300, 100},
    };
    std::vector<int> frames;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        testgame g;
        g.view.explosionms = t.explosionms;
        g.grid.create(4, 4, false);
        g.grid.state = game_gridstate_playing;
        for (int c = 0; c < 4; ++c) {
            game_ball* b = g.grid.getcell(c, 3);
            b->kind = t.kind;
            b->fixed = 1; // nothing activates the powerups
            b->explodecountdown = 3;
            b->locked = 1;
            b->explodeframe = 1;
        }
        const bool cleared = g.rununtil([&] { return g.grid.isempty(); }, 1000);
        ASSERT_TRUE(cleared);
        frames.push_back(static_cast<int>(g.elapsed / g.framems));
    }
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_GE(frames[1] - frames[0], 300 / 16);
    EXPECT_LE(frames[1] - frames[0], 300 / 16 + 2);
}

TEST(game_grid, what_a_frame_runs_by_state) {
    // What a frame shows besides play: the intro, the game-over sequence, the waiting list.
    enum shown { nothing, intro, ending, waiting };
    const struct {
        const char* name;
        int state, saved;
        bool remote, network;
        bool plays, playersupdate;
        shown sequence;
    } cases[] = {
        {"playing", game_gridstate_playing, 0, false, false, true, true, nothing},
        {"attract", game_gridstate_attract, 0, false, false, true, true, nothing},
        {"a remote grid plays without updating players", game_gridstate_playing, 0, true, false, true, false, nothing},
        {"paused", game_gridstate_paused, game_gridstate_playing, false, false, false, false, nothing},
        {"paused at the end", game_gridstate_paused, game_gridstate_finished, false, false, false, false, nothing},
        {"paused in a network session", game_gridstate_paused, game_gridstate_playing, false, true, true, true,
         nothing},
        // In a network session a paused grid goes on as it was: an ended one is not played again.
        {"paused at the end in a network session", game_gridstate_paused, game_gridstate_finished, false, true, false,
         false, ending},
        {"paused in the intro in a network session", game_gridstate_paused, game_gridstate_intro, false, true, false,
         false, intro},
        {"paused waiting in a network session", game_gridstate_paused, game_gridstate_waiting, false, true, false,
         false, waiting},
        {"set up for a network game", game_gridstate_netsetup, 0, false, false, false, false, nothing},
        {"an unknown state", 3, 0, false, false, false, false, nothing},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        testgame g;
        testplayer& p = g.addplayer();
        g.session.network = t.network;
        g.grid.create(4, 4, false);
        g.grid.remote = t.remote;
        g.grid.state = t.state;
        g.grid.savedstate = t.saved;
        g.frames(5);
        EXPECT_EQ(g.grid.clock > 0, t.plays);
        EXPECT_EQ(g.view.erases, t.plays ? 5 : 0);
        EXPECT_EQ(g.view.draws, t.plays ? 5 : 0);
        EXPECT_EQ(p.updates > 0, t.playersupdate);
        EXPECT_EQ(g.view.intros.size(), t.sequence == intro ? 5u : 0u);
        EXPECT_EQ(g.view.gameovers.size(), t.sequence == ending ? 5u : 0u);
        EXPECT_EQ(g.view.waitinglists.size(), t.sequence == waiting ? 5u : 0u);
    }
}

// The lines of the piece, score and time limits go when the game ends, and neither a pause nor a
// network session's play under the menu brings one back; the next game shows them again.
TEST(game_grid, a_finished_grid_shows_no_line_about_a_limit) {
    const std::vector<std::string> limits{"120 pieces remaining.", "5000 points needed to win!", "Time left: 1:30"};
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network session" : "one computer");
        testgame g;
        g.session.network = network;
        g.addplayer();
        g.grid.rules.piecelimit = 120;
        g.grid.rules.scorelimit = 5000;
        g.grid.rules.timelimit = 90;
        g.grid.applyenvironment(false);
        g.grid.state = game_gridstate_playing;
        auto texts = [&g] {
            std::vector<std::string> out;
            for (const auto& line : g.grid.messagelines)
                if (line->isalive()) out.push_back(line->text.c_str());
            return out;
        };
        EXPECT_EQ(texts(), limits);
        g.frames(3);
        EXPECT_EQ(texts().size(), limits.size()) << "held alive while the game runs";
        g.grid.addmessageline("Bomb placed.");

        g.grid.gameover(false);
        EXPECT_EQ(texts(), std::vector<std::string>{"Bomb placed."});
        EXPECT_EQ(g.grid.piecelimitline, nullptr);
        EXPECT_EQ(g.grid.scorelimitline, nullptr);
        EXPECT_EQ(g.grid.timelimitline, nullptr);
        g.frames(10);
        g.grid.pause();
        g.frames(100);
        g.grid.resume();
        g.frames(10);
        EXPECT_EQ(texts(), std::vector<std::string>{"Bomb placed."});
        EXPECT_EQ(g.view.draws, 3) << "a finished grid is not played";

        g.grid.restart();
        EXPECT_EQ(texts(), limits);
    }
}

TEST(game_grid, a_landed_player_waits_three_frames_then_takes_the_next_piece) {
    testgame g;
    testplayer& p = g.addplayer();
    g.grid.create(4, 4, false);
    g.grid.state = game_gridstate_playing;
    p.state = 2;
    p.landingcountdown = 3;
    std::vector<int> states;
    for (int i = 0; i < 5; ++i) {
        g.grid.step(16);
        states.push_back(p.state);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 0, 1}));
}

} // namespace
