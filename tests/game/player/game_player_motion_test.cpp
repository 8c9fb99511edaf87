// What moves by the frame's length moves as far in a second of play at every frame length a
// display gives, from 1 ms to the frame timer's 100 ms: the fall at every level and under the
// powerups that change it, the drop, the slide, the turn after a rotation, the next piece's spin
// and the fall of the grid's balls; and what comes by chance once a frame (Sluggish's moves, the
// computer's choices) comes as often a second. Each is held against its speed times the time
// played, worked out here.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "game/game_nextpiecewindow.h"
#include "game/game_rulelimits.h"
#include "platform/core/rtrandom.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
namespace key = plat::key;

// 1000, 500, 240, about 144, 120, 75, about 60 (16 and 17 ms), 30, 20 and 10 frames a second.
const int framelengths[] = {1, 2, 4, 7, 8, 13, 16, 17, 33, 50, 100};
constexpr int tallest = 64;    // rows: pieces and balls fall a long way before they land
constexpr int widest = 32;     // columns
constexpr int longplay = 3000; // ms of play a case lasts, or less where its piece would land

const game_rulelimit& limitof(int32_t game_rules::*field) {
    static game_rules r;
    return *game_rulelimitof(r, &(r.*field));
}
const game_rulelimit& falllimit() {
    static game_rules r;
    return *game_rulelimitof(r, &r.fallspeeds[0]);
}

// Within 1% of what was asked, and never by a whole thousandth more than the time allowed.
void expectdistance(long long got, double want, const std::string& where) {
    EXPECT_NEAR(static_cast<double>(got), want, want / 100) << where;
    EXPECT_LE(static_cast<double>(got), want + 1e-9) << where << ": ahead of its time";
}

std::string at(int ms) { return std::to_string(ms) + " ms frames"; }

// The longest play in which a motion of that many thousandths a second stays on the grid.
int playfor(double persecond) { return std::min(longplay, static_cast<int>(55000 * 1000.0 / persecond)); }

// A game on a tall, wide grid whose player has a one-ball piece falling, at one frame length.
struct fallgame {
    playergame g;
    game_player& p;
    explicit fallgame(int ms) : p(g.addplayer()) {
        g.grid().rules.height = tallest;
        g.grid().rules.width = widest;
        g.start();
        g.framems = ms;
        const bool falling =
            g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; });
        EXPECT_TRUE(falling);
    }
    // A fresh piece above the grid at column 0: nothing carried from before.
    void newpiece() {
        setpiece(p, {"...", ".1.", "..."});
        p.currentpiece.x = p.currentpiece.targetx = 0;
        p.currentpiece.clearrests();
    }
    // The frames of its length that fit in the play time; how long they lasted.
    long long play(int playms) {
        const int n = playms / g.framems;
        for (int i = 0; i < n; ++i) g.frame();
        return static_cast<long long>(n) * g.framems;
    }
};

// What a piece's fall carried goes with it: the next piece starts from nothing, and comes down
// by the whole thousandths of its speed times the time it has fallen, to the thousandth.
TEST(Motion, ANewPieceStartsItsFallWithNothingCarried) {
    constexpr int32_t speed = 1234; // a part of a thousandth in most frames of 7 ms
    constexpr int ms = 7;
    playergame g;
    game_player& p = g.addplayer();
    g.start();
    for (int32_t& s : g.grid().rules.fallspeeds) s = speed;
    g.framems = ms;
    for (int piece = 0; piece < 3; ++piece) {
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling; })) << piece;
        const int32_t start = p.currentpiece.y;
        for (int frame = 1; p.state == game_playerstate_falling; ++frame) {
            g.frame();
            if (p.state != game_playerstate_falling) break;
            ASSERT_EQ(p.currentpiece.y - start, static_cast<long long>(speed) * ms * frame / 1000)
                << "piece " << piece << ", frame " << frame;
        }
    }
}

// Every level's fall, from the slowest the rules may hold to the fastest, with nothing held down.
TEST(Motion, APieceFallsItsLevelsSpeedAtEveryFrameLength) {
    const int32_t slowest = falllimit().minimum, fastest = falllimit().maximum;
    const int32_t levels[game_rules::speedlevels] = {slowest, 100, 250, 800, 1500, 2500, 4000, 6500, 12000, fastest};
    for (int ms : framelengths) {
        fallgame f(ms);
        std::copy(std::begin(levels), std::end(levels), f.g.grid().rules.fallspeeds);
        for (int level = 0; level < game_rules::speedlevels; ++level) {
            f.newpiece();
            f.p.speedlevel = level;
            const int32_t y = f.p.currentpiece.y;
            const long long played = f.play(playfor(levels[level]));
            ASSERT_EQ(f.p.state, game_playerstate_falling);
            expectdistance(f.p.currentpiece.y - y, levels[level] * played / 1000.0,
                           "level " + std::to_string(level) + ", " + at(ms));
        }
    }
}

// Powerups on the grid change the fall: Sloth halves it, Hyper doubles it, and Pause holds the
// piece to a creep of the thousandth a frame it crept at 70 frames a second, 70 a second, as a
// grid whose balls still fall does.
TEST(Motion, PowerupsChangeTheFallByTheSameShareAtEveryFrameLength) {
    constexpr double creep = 70;
    const struct {
        const char* name;
        std::vector<int> kinds;
        bool ballfalling;
        double share; // of the level's speed; 0: the creep
    } cases[] = {
        {"Sloth", {game_ballkind_sloth}, false, 0.5},
        {"Hyper", {game_ballkind_hyper}, false, 2},
        {"Sloth and Hyper", {game_ballkind_sloth, game_ballkind_hyper}, false, 1},
        {"Pause", {game_ballkind_pause}, false, 0},
        {"Super Pause", {game_ballkind_superpause}, false, 0},
        {"Pause and Hyper", {game_ballkind_pause, game_ballkind_hyper}, false, 0},
        {"a ball of the grid falling", {}, true, 0},
    };
    for (int ms : framelengths) {
        for (const auto& c : cases) {
            for (int32_t speed : {falllimit().minimum, 800, falllimit().maximum}) {
                fallgame f(ms);
                std::fill(std::begin(f.g.grid().rules.fallspeeds), std::end(f.g.grid().rules.fallspeeds), speed);
                for (int kind : c.kinds) f.g.grid().powerups.push_back(std::make_unique<grid_test::testpowerup>(kind));
                if (c.ballfalling) {
                    // Far above its slot: it falls all through the play.
                    game_ball* b = f.g.grid().getcell(widest - 1, 0);
                    b->kind = 3;
                    b->yoffset = -1000000;
                }
                f.newpiece();
                const double persecond = c.share > 0 ? c.share * speed : creep;
                const int32_t y = f.p.currentpiece.y;
                const long long played = f.play(playfor(persecond));
                ASSERT_EQ(f.p.state, game_playerstate_falling);
                expectdistance(f.p.currentpiece.y - y, persecond * played / 1000,
                               std::string(c.name) + ", speed " + std::to_string(speed) + ", " + at(ms));
            }
        }
    }
}

// Held down, the drop adds its speed in thousandths a ms to the level's fall.
TEST(Motion, APieceHeldDownDropsItsSpeedAtEveryFrameLength) {
    const int32_t drops[] = {limitof(&game_rules::fastdropspeed).minimum, 10, 25,
                             limitof(&game_rules::fastdropspeed).maximum};
    for (int ms : framelengths) {
        for (int32_t fall : {falllimit().minimum, 6500}) {
            for (int32_t drop : drops) {
                fallgame f(ms);
                std::fill(std::begin(f.g.grid().rules.fallspeeds), std::end(f.g.grid().rules.fallspeeds), fall);
                f.g.grid().rules.fastdropspeed = drop;
                f.newpiece();
                f.p.droparmed = 1;
                f.g.key(key::down, true);
                const double persecond = fall + 1000.0 * drop;
                const int32_t y = f.p.currentpiece.y;
                const long long played = f.play(playfor(persecond));
                f.g.key(key::down, false);
                ASSERT_EQ(f.p.state, game_playerstate_falling);
                expectdistance(f.p.currentpiece.y - y, persecond * played / 1000,
                               "fall " + std::to_string(fall) + ", drop " + std::to_string(drop) + ", " + at(ms));
            }
        }
    }
}

// Held left or right, a piece slides on from column to column at 5 thousandths a ms: a column in
// 200 ms, whatever part of a frame the last column left.
TEST(Motion, APieceHeldSidewaysSlidesItsSpeedAtEveryFrameLength) {
    constexpr double persecond = 5000;
    constexpr int playms = 4000; // 20 columns
    for (int ms : framelengths) {
        for (bool right : {true, false}) {
            fallgame f(ms);
            std::fill(std::begin(f.g.grid().rules.fallspeeds), std::end(f.g.grid().rules.fallspeeds),
                      falllimit().minimum);
            f.newpiece();
            const int32_t from = right ? 0 : (widest - 3) * 1000;
            f.p.currentpiece.x = f.p.currentpiece.targetx = from;
            f.g.key(right ? key::right : key::left, true);
            const long long played = f.play(playms);
            f.g.key(right ? key::right : key::left, false);
            ASSERT_EQ(f.p.state, game_playerstate_falling);
            const int32_t moved = right ? f.p.currentpiece.x - from : from - f.p.currentpiece.x;
            // The piece stands on a column or slides towards the next: within the one it
            // reached in time, and the slide now under way is no further than the time allows.
            expectdistance(moved, persecond * played / 1000, std::string(right ? "right, " : "left, ") + at(ms));
        }
    }
}

// Sluggish lets a move through one time in ten, a chance that comes once a 70th of a second, the
// frame the game was made for: after a slide the piece waits 9 of them on average (the tenth try
// moves it) and then slides its column in 200 ms, a move every 9 x 1000/70 + 200 ms of play. A
// frame length shifts a move's start by less than a frame and its slide's end by less than one,
// and the chances by less than a 70th; the waits spread by sqrt(90) 70ths each, held here to four
// standard deviations of the mean over the moves made.
TEST(Motion, SluggishLetsAsManyMovesThroughASecondAtEveryFrameLength) {
    constexpr double seventieth = 1000.0 / 70;
    constexpr double cycle = 9 * seventieth + 200; // ms from a move's start to the next one's
    constexpr int playms = 150000;
    for (int ms : framelengths) {
        playergame g;
        game_player& p = g.addplayer();
        g.start();
        g.framems = ms;
        ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling; }));
        std::fill(std::begin(g.grid().rules.fallspeeds), std::end(g.grid().rules.fallspeeds), falllimit().minimum);
        g.grid().powerups.push_back(std::make_unique<grid_test::testpowerup>(game_ballkind_sluggish));
        // Far above the grid: it slides between two columns all through the play.
        setpiece(p, {"...", ".1.", "..."});
        p.currentpiece.x = p.currentpiece.targetx = 3000;
        p.currentpiece.y = p.currentpiece.targety = -100000;
        p.currentpiece.clearrests();
        plat::rt_srand(70);
        bool right = true;
        g.key(key::right, true);
        long long played = 0, first = -1, last = -1;
        int moves = 0;
        while (played < playms) {
            const int32_t target = p.currentpiece.targetx;
            const long long start = played;
            g.frame();
            played += ms;
            if (p.currentpiece.targetx == target) continue;
            // It moves from this frame on; the other way next time.
            if (first < 0) first = start;
            last = start;
            ++moves;
            g.key(right ? key::right : key::left, false);
            right = !right;
            g.key(right ? key::right : key::left, true);
        }
        g.key(right ? key::right : key::left, false);
        ASSERT_EQ(p.state, game_playerstate_falling) << at(ms);
        ASSERT_GT(moves, 100) << at(ms);
        const double mean = static_cast<double>(last - first) / (moves - 1);
        const double spread = 4 * std::sqrt(90.0) * seventieth / std::sqrt(moves - 1.0);
        EXPECT_NEAR(mean, cycle, 2 * ms + seventieth + spread) << at(ms) << ", " << moves << " moves";
    }
}

// The computer that plays the attract display takes its chances once a 70th of a second: one
// in ten of them it points the powerup window at a grid, 7 times a second of play at every frame
// length, held to four standard deviations of the count.
TEST(Motion, TheComputerTakesItsChancesAsOftenASecondAtEveryFrameLength) {
    struct countingshop : player_test::testshop {
        int targets = 0;
        void settarget(int t) override {
            ++targets;
            testshop::settarget(t);
        }
    };
    constexpr int playms = 100000;
    for (int ms : framelengths) {
        playergame g;
        countingshop shop;
        g.grid().setshop(&shop);
        game_player& p = g.addplayer();
        g.start();
        std::fill(std::begin(g.grid().rules.fallspeeds), std::end(g.grid().rules.fallspeeds), falllimit().minimum);
        g.grid().state = game_gridstate_attract;
        g.framems = ms;
        plat::rt_srand(90);
        g.frames(playms / ms);
        ASSERT_EQ(g.grid().state, game_gridstate_attract) << at(ms);
        ASSERT_EQ(shop.getpage(), game_powerupshop::page_icons) << at(ms);
        EXPECT_LT(p.result.score, 500) << at(ms); // nothing bought: the window stays on its icons
        const double chances = 70.0 * (playms / ms) * ms / 1000;
        EXPECT_NEAR(shop.targets, chances / 10, 4 * std::sqrt(chances * 0.1 * 0.9) + 1) << at(ms);
    }
}

// After a rotation the piece is drawn turned back by 90 degrees and turns on at two turns a
// second: the picture is upright again once the 89 degrees to 359 have taken their 89/720 s.
TEST(Motion, ATurnEndsAfterItsTimeAtEveryFrameLength) {
    constexpr double turnms = 89.0 / 720 * 1000;
    for (int ms : framelengths) {
        fallgame f(ms);
        std::fill(std::begin(f.g.grid().rules.fallspeeds), std::end(f.g.grid().rules.fallspeeds), falllimit().minimum);
        f.newpiece();
        f.p.rotatearmed = 1;
        f.g.tap(key::right_control);
        ASSERT_EQ(f.p.currentpiece.angle, 270) << at(ms);
        int frames = 0;
        while (f.p.currentpiece.angle != 0 && frames < 1000) {
            f.g.frame();
            ++frames;
        }
        EXPECT_EQ(frames, static_cast<int>(std::ceil(turnms / ms))) << at(ms);
    }
}

// The next piece's window spins its piece at the window's turns a second.
TEST(Motion, TheNextPieceSpinsItsTurnsASecondAtEveryFrameLength) {
    constexpr int playms = 10000;
    for (int ms : framelengths) {
        game_piece piece;
        long long turned = 0;
        const int n = playms / ms;
        for (int i = 0; i < n; ++i) {
            const int before = piece.angle;
            const int after = piece.turnangle(game_nextpiecewindow::turnspersecond, true, ms);
            ASSERT_GE(after, 0);
            ASSERT_LT(after, 360);
            turned += (after - before + 360) % 360;
        }
        expectdistance(turned, 360 * game_nextpiecewindow::turnspersecond * n * ms / 1000, at(ms));
    }
}

// A ball the grid lets fall gains half a thousandth of a cell per 70th of a second each ms, from
// rest: 1/2 a t^2 with a = 0.5 x 70 / 1000 thousandth per ms^2.
TEST(Motion, TheGridsBallsFallAsFarInTheSameTimeAtEveryFrameLength) {
    constexpr double acceleration = 0.5 * 70 / 1000;
    constexpr int playms = 1500; // 39 rows
    for (int ms : framelengths) {
        game_ballarray grid;
        grid.create(1, tallest, false);
        // Placed, as a piece places its balls: on its slot, 1/1000 cell above it, at rest.
        game_ball* ball = grid.getcell(0, 0);
        ball->kind = 2;
        ball->yoffset = -1;
        const int n = playms / ms;
        for (int i = 0; i < n; ++i) grid.update(ms);
        // Where the ball is, in 1/1000 cell from the top slot (-1 where it started).
        int found = 0;
        long long where = 0;
        for (int r = 0; r < grid.getrows(); ++r)
            if (!grid.getcell(0, r)->isempty()) {
                ++found;
                where = r * 1000LL + grid.getcell(0, r)->yoffset;
            }
        ASSERT_EQ(found, 1) << at(ms);
        const double t = static_cast<double>(n) * ms;
        expectdistance(where + 1, acceleration * t * t / 2, at(ms));
    }
}

} // namespace
