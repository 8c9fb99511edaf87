#include <gtest/gtest.h>
#include <cmath>
#include "game/game_ballarray.h"
#include "model_fixture.h"
#include "platform/core/rtrandom.h"

using namespace model_test;
using rows_t = std::vector<std::string>;

namespace {

// An array with a recording host whose first frame runs the search for groups.
struct board {
    recordinghost host;
    game_ballarray a;
    explicit board(const rows_t& rows) {
        fill(a, rows);
        a.sethost(&host);
        a.settleflag = 1;
    }
};

TEST(game_ballarray, create_clamps_the_size_and_getcell_stays_inside) {
    const struct {
        int c, r, wantc, wantr;
    } cases[] = {{8, 16, 8, 16}, {40, 70, 32, 64}, {32, 64, 32, 64}, {-3, 5, 0, 5}, {0, 0, 0, 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.c << "x" << t.r);
        game_ballarray a;
        EXPECT_EQ(a.create(t.c, t.r, false), 0);
        EXPECT_EQ(a.getcolumns(), t.wantc);
        EXPECT_EQ(a.getrows(), t.wantr);
        for (int r = 0; r < a.getrows(); ++r) {
            for (int c = 0; c < a.getcolumns(); ++c) {
                const game_ball* b = a.getcell(c, r);
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->column, c);
                EXPECT_EQ(b->row, r);
                EXPECT_EQ(b->alpha, 100);
            }
        }
        EXPECT_EQ(a.getcell(-1, 0), nullptr);
        EXPECT_EQ(a.getcell(a.getcolumns(), 0), nullptr);
        EXPECT_EQ(a.getcell(0, -1), nullptr);
        EXPECT_EQ(a.getcell(0, a.getrows()), nullptr);
    }
}

struct matchcase {
    const char* name;
    rows_t rows;
    rows_t exploding; // after the first frame
};

TEST(game_ballarray, groups_of_four_placed_balls_explode) {
    const matchcase cases[] = {
        {"four in a row", {"....", "1111"}, {"....", "xxxx"}},
        {"three are not enough", {"....", ".111"}, {"....", "...."}},
        {"a bent group of four", {"2...", "222."}, {"x...", "xxx."}},
        {"a square of four", {"33", "33"}, {"xx", "xx"}},
        {"diagonal neighbours do not join", {"4.4.", ".4.4"}, {"....", "...."}},
        {"two colours of two", {"11", "22"}, {"..", ".."}},
        {"a wildcard joins the colour", {"....", "111W"}, {"....", "xxxx"}},
        {"a wildcard bridges two parts", {".....", "11W11"}, {".....", "xxxxx"}},
        {"a wildcard serves two colours", {"1W2", "1W2", "1.2"}, {"xx.", "xx.", "x.."}},
        {"four wildcards are a group", {"WW", "WW"}, {"xx", "xx"}},
        {"unowned balls never explode", {"....", "aaaa"}, {"....", "...."}},
        {"unowned wildcards never explode", {"ww", "ww"}, {"..", ".."}},
        {"one placed ball is enough", {"....", "aa1a"}, {"....", "xxxx"}},
        {"black balls never match", {"KK", "KK"}, {"..", ".."}},
        {"exit spaces never match", {"XX", "XX"}, {"..", ".."}},
        {"powerup balls break a group", {".....", "11P11"}, {".....", "....."}},
        {"a black neighbour is set off", {"K....", "1111K"}, {"x....", "xxxxx"}},
        {"a diagonal black ball is not", {"K....", ".1111"}, {".....", ".xxxx"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        board b(t.rows);
        b.a.update(16);
        EXPECT_EQ(exploding(b.a), t.exploding);
    }
}

TEST(game_ballarray, black_balls_are_set_off_but_do_not_join) {
    plat::rt_srand(11);
    board b({"K.K", "111", "1K."});
    b.a.update(16);
    // (0,0) sits on an exploding ball; (2,0) too; (1,2) touches (1,1). None joins the group,
    // yet each gets a countdown of 10..19 frames.
    for (auto [c, r] : {std::pair{0, 0}, {2, 0}, {1, 2}}) {
        const game_ball* k = b.a.getcell(c, r);
        EXPECT_EQ(k->kind, game_ballkind_black);
        EXPECT_GE(k->explodecountdown, 9) << c << "," << r; // may have ticked once already
        EXPECT_LE(k->explodecountdown, 19) << c << "," << r;
        EXPECT_EQ(k->points, 0);
        EXPECT_EQ(k->locked, 1);
    }
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(kinds(b.a), (rows_t{"...", "...", "..."}));
    // The walk reaches (0,2) straight from its start and (2,1) through (1,1).
    EXPECT_EQ(b.host.total(player(1)), 50 + 100 + 150 + 100);
}

TEST(game_ballarray, fixed_balls_join_but_never_start_a_group) {
    const struct {
        const char* name;
        rows_t rows;
        bool explodes;
    } cases[] = {
        {"three fixed and one placed", {"1111"}, true},
        {"four fixed", {"1111"}, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        board b(t.rows);
        const int nfixed = t.explodes ? 3 : 4;
        for (int c = 0; c < nfixed; ++c) b.a.getcell(c, 0)->fixed = 1;
        b.a.update(16);
        EXPECT_EQ(exploding(b.a), (rows_t{t.explodes ? "xxxx" : "...."}));
    }
}

TEST(game_ballarray, points_and_countdowns_follow_the_walk) {
    const struct {
        const char* name;
        const char* row;
        int chain;
        std::vector<int> points;    // per column
        std::vector<int> countdown; // per column, as set by the explode walk
    } cases[] = {
        {"three reds and a wildcard, no chain", "111W", 1, {50, 100, 150, 0}, {3, 7, 10, 13}},
        {"three reds and a wildcard, chain 2", "111W", 2, {50, 150, 250, 0}, {3, 7, 10, 13}},
        {"wildcard first, chain 2", "W111", 2, {0, 50, 150, 250}, {7, 3, 7, 10}},
        {"five in a row, chain 3", "22222", 3, {50, 200, 350, 500, 650}, {3, 7, 10, 13, 17}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        board b({t.row});
        b.a.chainlevel = t.chain;
        b.a.update(0);
        for (size_t c = 0; c < t.points.size(); ++c) {
            const game_ball* cell = b.a.getcell(static_cast<int>(c), 0);
            EXPECT_EQ(cell->points, t.points[c]) << "column " << c;
            // The gravity pass of the same frame does not count a locked, animating ball down.
            EXPECT_EQ(cell->explodecountdown, t.countdown[c]) << "column " << c;
        }
    }
}

TEST(game_ballarray, each_ball_pays_its_own_owner_when_it_disappears) {
    board b({"1111"});
    b.a.getcell(2, 0)->owner = player(2);
    b.a.getcell(3, 0)->owner = player(2);
    b.a.update(16);
    EXPECT_TRUE(b.host.payments.empty()); // nothing is paid before a ball is gone
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(b.host.total(player(1)), 50 + 100);
    EXPECT_EQ(b.host.total(player(2)), 150 + 200);
    EXPECT_EQ(b.host.payments.size(), 4u);
    EXPECT_EQ(b.host.explosions.size(), 4u);
    EXPECT_EQ(b.host.count(1), 4); // "Piece Explo" once per ball
    EXPECT_TRUE(b.a.isempty());
}

TEST(game_ballarray, the_search_waits_until_every_ball_is_still) {
    // A group at the bottom and a ball still falling in another column.
    board b({"....3", ".....", ".....", "1111."});
    b.a.getcell(4, 0)->yoffset = -600;
    int frames = 0;
    while (!b.a.getcell(0, 3)->explodecountdown && frames < 500) {
        const bool stillbefore = b.a.isstill(false);
        b.a.update(16);
        ++frames;
        // The group is searched in the first frame that starts with everything still.
        EXPECT_EQ(b.a.getcell(0, 3)->explodecountdown != 0, stillbefore) << "frame " << frames;
    }
    EXPECT_EQ(b.a.getcell(4, 3)->kind, 3); // the falling ball reached the bottom first
    EXPECT_GT(frames, 5);
}

TEST(game_ballarray, chains_raise_the_level_until_a_pass_explodes_nothing) {
    // The reds go, the 2 above them drops onto the row of 2s and makes a second group.
    board b({".2..", "1111", "222."});
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(kinds(b.a), (rows_t{"....", "....", "...."}));
    EXPECT_EQ(b.host.count(18), 1); // chain level 1 -> 2
    EXPECT_EQ(b.host.count(19), 1); // 2 -> 3
    // The second group scored at chain level 2: its start ball 50, the next 150, and the two
    // reached from that one 250 each.
    EXPECT_EQ(b.host.total(player(1)), (50 + 100 + 150 + 200) + (50 + 150 + 250 + 250));
    // Nothing fell after the last explosions: no pass ran to end the chain.
    EXPECT_EQ(b.a.chainlevel, 3);

    // The next ball that lands without making a group ends it.
    b.a.getcell(0, 0)->kind = 5;
    b.a.getcell(0, 0)->owner = player(1);
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(b.a.chainlevel, 1);
}

TEST(game_ballarray, chain_sound_slots_stop_at_22) {
    const struct { int level, slot; } cases[] = {{1, 18}, {2, 19}, {4, 21}, {5, 22}, {6, 22}, {12, 22}};
    for (const auto& t : cases) {
        board b({"1111"});
        b.a.chainlevel = t.level;
        b.a.update(16);
        EXPECT_EQ(b.host.sounds, (std::vector<int>{t.slot})) << "level " << t.level;
        EXPECT_EQ(b.a.chainlevel, t.level + 1);
    }
}

TEST(game_ballarray, gravity_moves_a_ball_down_and_lands_it) {
    board b({"3", ".", ".", "."});
    b.a.settleflag = 0;
    b.a.update(16);
    // A resting ball that has lost its support moves into the cell below from offset -1000.
    EXPECT_EQ(kinds(b.a), (rows_t{".", "3", ".", "."}));
    EXPECT_EQ(b.a.getcell(0, 1)->yoffset, -1000);
    EXPECT_EQ(b.a.getcell(0, 1)->fallspeed, 0);

    // Its drawn position (row and offset) goes down every frame until it lands.
    int lastpos = 1 * 1000 - 1000, frames = 0;
    while (!b.a.isstill(false) && frames++ < 200) {
        b.a.update(16);
        for (int r = 0; r < 4; ++r) {
            const game_ball* c = b.a.getcell(0, r);
            if (!c->kind) continue;
            EXPECT_LE(c->yoffset, 0);
            EXPECT_GT(r * 1000 + c->yoffset, lastpos);
            lastpos = r * 1000 + c->yoffset;
        }
    }
    EXPECT_EQ(kinds(b.a), (rows_t{".", ".", ".", "3"}));
    const game_ball* landed = b.a.getcell(0, 3);
    EXPECT_EQ(landed->yoffset, 0);
    EXPECT_EQ(landed->fallspeed, 0);
    EXPECT_EQ(landed->owner, player(1));
    EXPECT_EQ(b.a.settleflag, 1);
    EXPECT_EQ(b.host.count(2), 1); // "Piece Drop"
}

TEST(game_ballarray, landings) {
    const struct {
        const char* name;
        rows_t rows;
        bool exit;
        int drops;
    } cases[] = {
        {"on an exit space", {"1", ".", "X"}, true, 1},
        {"on a ball", {"1", ".", "a"}, false, 1},
        {"two in one frame play one sound", {"12", "..", "ab"}, false, 1},
        {"on the bottom row", {"1", "."}, false, 1},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        board b(t.rows);
        b.a.settleflag = 0;
        for (int f = 0; f < 200 && (f == 0 || !b.a.isstill(false)); ++f) b.a.update(16);
        EXPECT_EQ(b.a.exitflag, t.exit ? 1 : 0);
        EXPECT_EQ(b.host.count(2), t.drops);
    }
}

// A fall that ends on its slot to the thousandth lands the ball all the same: it stops, the
// search for groups runs and the drop is heard. (4/1000 cell is what a 16 ms frame moves a ball
// from rest.)
TEST(game_ballarray, a_fall_ending_exactly_on_its_slot_lands) {
    board b({"1", "a"});
    b.a.settleflag = 0;
    game_ball* ball = b.a.getcell(0, 0);
    ball->yoffset = -4;
    b.a.update(16);
    EXPECT_EQ(ball->yoffset, 0);
    EXPECT_EQ(ball->fallspeed, 0);
    EXPECT_EQ(b.a.settleflag, 1);
    EXPECT_EQ(b.host.count(2), 1); // "Piece Drop"
}

// In high detail a ball starts to shimmer by a chance of 1 in 300 that comes once a 70th of a
// second, the frame it was made for, whatever the display's frames last: 64 balls over 10 s
// start 64 x 700 / 300 shimmers, held to four standard deviations of the count.
TEST(game_ballarray, balls_start_to_shimmer_as_often_a_second_at_every_frame_length) {
    // Checkers: no group to explode.
    const rows_t rows{"12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212", "21212121"};
    for (int ms : {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms frames");
        board b(rows);
        b.host.detail = true;
        plat::rt_srand(300);
        int shimmers = 0;
        long long played = 0;
        for (int f = 0; f < 10000 / ms; ++f) {
            b.a.update(ms);
            played += ms;
            for (int r = 0; r < b.a.getrows(); ++r)
                for (int c = 0; c < b.a.getcolumns(); ++c) {
                    game_ball* ball = b.a.getcell(c, r);
                    shimmers += ball->shimmeron;
                    ball->shimmeron = 0; // as the draw pass does once its animation ends
                }
        }
        ASSERT_EQ(kinds(b.a), rows);
        const double chances = 64 * 70.0 * played / 1000;
        EXPECT_NEAR(shimmers, chances / 300, 4 * std::sqrt(chances / 300 * (1 - 1.0 / 300)));
    }
}

TEST(game_ballarray, a_ball_landing_on_a_fixed_powerup_lets_it_act) {
    board b({"1", ".", "P"});
    b.a.getcell(0, 2)->fixed = 1;
    b.a.update(16);
    EXPECT_TRUE(b.host.linked.empty()); // fixed: not activated by the first search
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(b.a.getcell(0, 2)->fixed, 0);
    ASSERT_EQ(b.host.linked.size(), 1u);
    EXPECT_EQ(b.host.linked[0], b.a.getcell(0, 2));
    EXPECT_EQ(b.host.powerups[0]->kind, 100);
    EXPECT_EQ(b.host.powerups[0]->cell, b.a.getcell(0, 2));
}

TEST(game_ballarray, powerup_balls_are_activated_once_and_inert_kinds_stay) {
    board b({"PS", "aa"});
    b.a.update(16);
    ASSERT_EQ(b.host.linked.size(), 1u);
    EXPECT_EQ(b.a.getcell(0, 0)->powerupcreated, 1);
    EXPECT_EQ(b.a.getcell(1, 0)->powerupcreated, 0);
    b.a.settleflag = 1;
    b.a.update(16);
    EXPECT_EQ(b.host.linked.size(), 1u);
    EXPECT_EQ(b.a.getcell(1, 0)->kind, game_ballkind_speeder);
}

TEST(game_ballarray, what_does_not_fall) {
    const struct {
        const char* name;
        void (*prepare)(game_ballarray&);
        rows_t after;
    } cases[] = {
        {"a fixed ball", [](game_ballarray& a) { a.getcell(0, 0)->fixed = 1; }, {"1", "."}},
        {"an exploding ball",
         [](game_ballarray& a) {
             game_ball* c = a.getcell(0, 0);
             c->explodecountdown = 30;
             c->locked = 1;
         },
         {"1", "."}},
        {"an unlocked ball falls", [](game_ballarray&) {}, {".", "1"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        board b({"1", "."});
        b.a.settleflag = 0;
        t.prepare(b.a);
        for (int f = 0; f < 20; ++f) b.a.update(16);
        EXPECT_EQ(kinds(b.a), t.after);
    }
}

TEST(game_ballarray, a_ball_written_where_one_exploded_falls_and_is_not_placed) {
    // Balls above an exploded group come down; a kind written later into an exploded cell (as
    // the console and some powerups do) is an ordinary unowned ball.
    board b({"b...", "1111", "...."});
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(kinds(b.a), (rows_t{"....", "....", "2..."}));
    game_ball* c = b.a.getcell(1, 1);
    c->kind = 2;
    ASSERT_GE(rununtilstill(b.a), 0);
    EXPECT_EQ(kinds(b.a), (rows_t{"....", "....", "22.."}));
    EXPECT_EQ(b.a.getcell(1, 2)->owner, nullptr);
}

TEST(game_ballarray, isstill) {
    const struct {
        const char* name;
        void (*prepare)(game_ball&);
        bool still, stillcounting;
    } cases[] = {
        {"resting", [](game_ball&) {}, true, true},
        {"falling", [](game_ball& b) { b.yoffset = -10; }, false, false},
        {"pushed sideways", [](game_ball& b) { b.xoffset = 5; }, false, false},
        {"counting down", [](game_ball& b) { b.explodecountdown = 3; }, true, false},
        {"animating", [](game_ball& b) { b.explodeframe = 2; }, true, false},
        {"empty with an offset",
         [](game_ball& b) {
             b.kind = 0;
             b.yoffset = -10;
         },
         true, true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        game_ballarray a;
        fill(a, {"1."});
        t.prepare(*a.getcell(0, 0));
        EXPECT_EQ(a.isstill(false), t.still);
        EXPECT_EQ(a.isstill(true), t.stillcounting);
    }
}

TEST(game_ballarray, random_balls_use_only_colours_that_exist) {
    plat::rt_srand(3);
    const struct {
        int colours, lo, hi;
    } cases[] = {{0, 1, 1}, {-4, 1, 1}, {1, 1, 1}, {3, 1, 3}, {7, 1, 7}, {50, 1, 7}};
    for (const auto& t : cases) {
        game_ballarray a;
        a.create(1, 1, false);
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(a.setrandomball(player(4), 0, 0, t.colours), 0);
            EXPECT_GE(a.getcell(0, 0)->kind, t.lo) << t.colours;
            EXPECT_LE(a.getcell(0, 0)->kind, t.hi) << t.colours;
        }
        EXPECT_EQ(a.getcell(0, 0)->owner, player(4));
        EXPECT_EQ(a.setrandomball(player(4), 1, 0, t.colours), -1);
    }
}

TEST(game_ballarray, alpha_and_copies) {
    game_ballarray a;
    fill(a, {"12", "3."});
    EXPECT_EQ(a.setrowalpha(1, 40), 0);
    EXPECT_EQ(a.setrowalpha(2, 40), -1);
    EXPECT_EQ(a.setrowalpha(-1, 40), -1);
    EXPECT_EQ(a.getcell(0, 0)->alpha, 100);
    EXPECT_EQ(a.getcell(1, 1)->alpha, 40);

    a.getcell(0, 0)->yoffset = -300;
    game_ballarray b;
    b.copyfrom(a);
    EXPECT_EQ(kinds(b), kinds(a));
    EXPECT_EQ(b.getcell(0, 0)->yoffset, 0);
    EXPECT_EQ(b.getcell(1, 0)->owner, player(1));
    game_ball src;
    src.kind = 6;
    EXPECT_EQ(b.setcellfrom(1, 1, src), 0);
    EXPECT_EQ(b.setcellfrom(2, 1, src), -1);
    EXPECT_EQ(b.getcell(1, 1)->kind, 6);
}

} // namespace
