/*
 * Checks what a single game_ball does on its own, with no array around it. The explosion tests set
 * the ball's fields directly, call tick, then read both the ball and a recordinghost, which
 * collects the effects, sounds, payments and shrapnel the tick produced. They start from a
 * countdown of 1, because the tick that takes it to 0 is the one that pays, spawns and empties the
 * cell. The later tests follow the two-way link between a ball and its powerup object through
 * explosion, copy, swap and activation.
 */
#include <gtest/gtest.h>
#include "game/game_ball.h"
#include "model_fixture.h"
#include "platform/core/rtrandom.h"

using namespace model_test;

namespace {

// One row of the tick table: the state before the tick, then what the tick must leave behind. A
// running countdown stands still only while locked and frame are both nonzero: 5 with locked 1 and
// frame 3 stays 5, but with either of them 0 it becomes 4.
struct tickcase {
    const char* name;
    int countdown, locked, frame;
    int after;    // countdown after one tick
    bool spawned; // explosion effect and "Piece Explo"
    bool gone;    // the ball disappeared
    int redraw;   // redraw count after the tick (from 0)
};

TEST(game_ball, explosion_tick_table) {
    const tickcase cases[] = {
        {"locked while animating keeps its countdown", 5, 1, 3, 5, false, false, 3},
        {"locked after the animation counts down", 5, 1, 0, 4, false, false, 3},
        {"unlocked counts down even while animating", 5, 0, 3, 4, false, false, 3},
        {"two frames left: nothing spawned yet", 2, 0, 0, 1, false, false, 3},
        {"last frame: effect, sound, gone", 1, 0, 0, 0, true, true, 3},
        {"last frame held by the animation", 1, 1, 2, 1, false, false, 3},
        {"not exploding", 0, 0, 0, 0, false, false, 0},
        {"not exploding but animating is redrawn", 0, 1, 4, 0, false, false, 3},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        recordinghost host;
        game_ball b;
        b.kind = 3;
        // Column and row differ, so an effect recorded with the two exchanged would fail below.
        b.column = 2;
        b.row = 5;
        b.explodecountdown = t.countdown;
        b.locked = t.locked;
        b.explodeframe = t.frame;
        b.tick(&host);
        EXPECT_EQ(b.explodecountdown, t.after);
        EXPECT_EQ(host.explosions.size(), t.spawned ? 1u : 0u);
        EXPECT_EQ(host.count(1), t.spawned ? 1 : 0);
        if (t.spawned) {
            EXPECT_EQ(host.explosions[0].column, 2);
            EXPECT_EQ(host.explosions[0].row, 5);
        }
        EXPECT_EQ(b.kind, t.gone ? 0 : 3);
        // The count goes to 3 if the ball was counting down or animating, even in the tick that
        // removes it; it stays 0 only when both were 0.
        EXPECT_EQ(b.redrawcount, t.redraw);
    }
}

TEST(game_ball, points_go_to_the_owner_and_float_as_added) {
    struct {
        const char* name;
        bool owned;
        int points;
        bool paid;
    } cases[] = {
        {"owner and points", true, 150, true},
        {"no owner", false, 150, false},
        {"no points", true, 0, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        recordinghost host;
        host.scorefactor = 2; // a Bonuser doubles what is added
        game_ball b;
        b.kind = 4;
        b.owner = t.owned ? player(2) : nullptr;
        b.points = t.points;
        b.explodecountdown = 1;
        b.tick(&host);
        // The sizes are asserted, not just expected, because the lines below index element 0 and
        // must not run on an empty list.
        ASSERT_EQ(host.payments.size(), t.paid ? 1u : 0u);
        ASSERT_EQ(host.floatingscores.size(), t.paid ? 1u : 0u);
        if (t.paid) {
            EXPECT_EQ(host.payments[0].owner, player(2));
            // The payment carries the plain 150, while the floating score shows 150 x 2 = 300; its
            // amount is held in the field named kind.
            EXPECT_EQ(host.payments[0].points, 150);
            EXPECT_EQ(host.floatingscores[0].kind, 300); // the amount actually added
        }
    }
}

TEST(game_ball, only_plain_balls_throw_shrapnel_of_their_own_kind) {
    const struct {
        int kind;
        bool plain;
    } cases[] = {{1, true},    {7, true},    {97, true},   {98, true}, {99, true},
                 {100, false}, {124, false}, {125, false}, {42, false}};
    // The fixed seed makes the random shrapnel counts repeat from run to run, and 20 explosions of
    // each kind sample the range of 3 to 7 pieces.
    plat::rt_srand(7);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.kind);
        for (int run = 0; run < 20; ++run) {
            recordinghost host;
            game_ball b;
            b.kind = t.kind;
            b.explodecountdown = 1;
            b.tick(&host);
            if (!t.plain) {
                EXPECT_TRUE(host.shrapnel.empty());
                continue;
            }
            EXPECT_GE(host.shrapnel.size(), 3u);
            EXPECT_LE(host.shrapnel.size(), 7u);
            for (const auto& s : host.shrapnel) EXPECT_EQ(s.kind, t.kind);
        }
    }
}

TEST(game_ball, an_exploded_cell_keeps_nothing_of_its_ball) {
    recordinghost host;
    fakepowerup pw;
    game_ball b;
    b.kind = 110;
    b.owner = player(1);
    b.points = 50;
    b.decoy = 1;
    b.poweruptimer = 4;
    b.powerup = &pw;
    b.powerupcreated = 1;
    b.fixed = 1;
    b.fallspeed = 30;
    b.explodecountdown = 1;
    // The lock does not hold this tick: explodeframe is left alone, and a locked ball is held only
    // while it animates.
    b.locked = 1;
    pw.cell = &b;
    b.tick(&host);

    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.owner, nullptr); // would count as placed and pay again
    EXPECT_EQ(b.points, 0);
    EXPECT_EQ(b.locked, 0); // a kind written here later must be able to fall
    EXPECT_EQ(b.decoy, 0);
    EXPECT_EQ(b.fixed, 0);
    EXPECT_EQ(b.fallspeed, 0);
    EXPECT_EQ(b.powerup, nullptr);
    EXPECT_EQ(b.powerupcreated, 0);
    EXPECT_EQ(pw.cell, nullptr); // the object's finish must not hit the next ball here
}

TEST(game_ball, copying_and_swapping_move_the_powerup_link) {
    fakepowerup pw;
    game_ball a, b, c;
    a.kind = 105;
    a.powerup = &pw;
    a.powerupcreated = 1;
    a.owner = player(3);
    a.column = 1;
    a.yoffset = -400;
    pw.cell = &a;

    b.column = 7;
    b.copyball(a);
    // The object points back at its cell, so the copy has to redirect that pointer too, or it
    // would still name the cell the ball came from.
    EXPECT_EQ(pw.cell, &b);
    EXPECT_EQ(b.kind, 105);
    EXPECT_EQ(b.owner, player(3));
    EXPECT_EQ(b.column, 7); // position fields stay with the cell
    EXPECT_EQ(b.yoffset, 0);

    c.kind = 2;
    b.swapball(c);
    EXPECT_EQ(pw.cell, &c);
    EXPECT_EQ(c.kind, 105);
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.powerup, nullptr);
}

TEST(game_ball, activation_links_an_object_only_for_kinds_that_have_one) {
    for (int kind : {100, 108, 124, 125, 126}) {
        SCOPED_TRACE(kind);
        recordinghost host;
        game_ball b;
        b.kind = kind;
        b.activatepowerup(&host);
        // Of the kinds tried, 124 is the last that gets an object; for 125 and 126 the flag must
        // stay 0 and the host must see no link.
        const bool hasclass = kind <= 124;
        EXPECT_EQ(b.powerupcreated, hasclass ? 1 : 0);
        EXPECT_EQ(host.linked.size(), hasclass ? 1u : 0u);
        if (hasclass) {
            ASSERT_NE(b.powerup, nullptr);
            EXPECT_EQ(b.powerup->cell, &b);
            EXPECT_EQ(host.linked[0], &b);
        }
        EXPECT_EQ(b.kind, kind); // an inert ball stays where it is
    }
}

} // namespace
