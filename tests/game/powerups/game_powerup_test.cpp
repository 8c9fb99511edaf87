/*
 * Checks powerups from the kind number up: the text looked up for a kind, the object the factory
 * makes for it, and the behaviour those objects share. A kind without a class yields a null
 * pointer, and its ball has to stay an ordinary ball on a running grid. For the shared behaviour a
 * test paints a small grid, attaches an object to one ball and calls finish or idle directly, then
 * reads the results from the ball, the session and the view. Random behaviour is checked by
 * seeding the generator and replaying the same draws.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "engine/uti/uti_random.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupnames.h"
#include "game/game_poweruppicks.h"
#include "platform/core/rtrandom.h"
#include "powerup_fixture.h"

namespace {

using namespace grid_test;
using namespace powerup_test;

TEST(GamePowerup, KindsAreNamedAndDescribedAsTheShopShowsThem) {
    const struct {
        int kind;
        const char* name;
        const char* description;
    } cases[] = {
        {97, "Exit", ""},
        {100, "Bomb", "Destroys balls near it"},
        {104, "Shifter (up)", "Shifts balls up"},
        {112, "Super Pause", "Stops pieces from falling for a long time"},
        {121, "Homogenizer", "Makes current piece one color"},
        {123, "Blocker", "Can't match with anything"},
        {124, "Blocker Row", "Creates a row of Blockers"},
        {126, "Slower", "Has no effect in this game"},
        {127, "RndPwr", "Turns into a random powerup (benevolent or malevolent)"},
        {131, "RndPorP", "Turns into a random piece or powerup"},
        // Neither the black ball nor the wildcard has a name, nor anything outside the table.
        {98, "", ""},
        {99, "", ""},
        {96, "", ""},
        {132, "", ""},
        {0, "", ""},
        {-100, "", ""},
    };
    for (const auto& c : cases) {
        // EXPECT_STREQ tells a null pointer from an empty string, so an unnamed or out-of-range
        // kind, negative ones included, has to give "" and not null.
        EXPECT_STREQ(game_powerupname(c.kind), c.name) << c.kind;
        EXPECT_STREQ(game_powerupdescription(c.kind), c.description) << c.kind;
    }
    // A gap in either text between 100 and 131 fails here. The next loop stops at 126 because 127
    // and 131 have no object either, yet their descriptions promise a change into something else.
    for (int kind = 100; kind <= 131; ++kind) {
        EXPECT_STRNE(game_powerupname(kind), "") << kind;
        EXPECT_STRNE(game_powerupdescription(kind), "") << kind;
    }
    // A kind the shop offers without a powerup to make promises nothing.
    for (int kind = 100; kind <= 126; ++kind)
        EXPECT_EQ(game_powerupfactory(kind) == nullptr,
                  std::string(game_powerupdescription(kind)).find("no effect") != std::string::npos)
            << kind << " " << game_powerupdescription(kind);
}

TEST(GamePowerup, TheFactoryMakesTheClassOfEachKind) {
    constexpr int B = game_powerupalignment_benevolent, M = game_powerupalignment_malevolent,
                  N = game_powerupalignment_neutral;
    constexpr int placed = game_powerup::embed_placed, onpiece = game_powerup::embed_onpiece;
    // Kinds 117 to 122 are embedded on a piece, the others are placed on the board. Only 108 and
    // 123 report no effect.
    const struct {
        int kind, alignment, embed, timer, effect;
    } classes[] = {
        {100, B, placed, 1, 1},  {101, M, placed, 1, 1},  {102, B, placed, 0, 1},  {103, M, placed, 0, 1},
        {104, N, placed, 1, 1},  {105, N, placed, 1, 1},  {106, N, placed, 1, 1},  {107, N, placed, 1, 1},
        {108, B, placed, 0, 0},  {109, B, placed, 0, 1},  {110, B, placed, 1, 1},  {111, B, placed, 0, 1},
        {112, B, placed, 0, 1},  {113, M, placed, 0, 1},  {114, B, placed, 1, 1},  {115, M, placed, 0, 1},
        {116, M, placed, 0, 1},  {117, B, onpiece, 0, 1}, {118, N, onpiece, 0, 1}, {119, N, onpiece, 0, 1},
        {120, M, onpiece, 0, 1}, {121, N, onpiece, 0, 1}, {122, N, onpiece, 0, 1}, {123, M, placed, 0, 0},
        {124, M, placed, 1, 1},
    };
    for (const auto& c : classes) {
        auto p = game_powerupfactory(c.kind);
        ASSERT_NE(p, nullptr) << c.kind;
        EXPECT_EQ(p->getkind(), c.kind);
        EXPECT_EQ(p->getalignment(), c.alignment) << c.kind;
        EXPECT_EQ(p->getembedmode(), c.embed) << c.kind;
        EXPECT_EQ(p->timerallowed(), c.timer) << c.kind;
        EXPECT_EQ(p->haseffect(), c.effect) << c.kind;
        // A new object starts unlinked and unarmed; the caller sets grid and cell before using it,
        // as attach does.
        EXPECT_EQ(p->decoy, 0);
        EXPECT_EQ(p->effectstart, 0);
        EXPECT_EQ(p->delaytimer, 0);
        EXPECT_EQ(p->armed, 0);
        EXPECT_EQ(p->grid, nullptr);
        EXPECT_EQ(p->cell, nullptr);
        EXPECT_EQ(p->statusline, 0u);
        EXPECT_EQ(p->done, 0);
    }
}

TEST(GamePowerup, KindsWithoutAClassGetNoObjectAndTheirBallsStayInert) {
    for (int kind : {-1, 0, 1, 7, 97, 98, 99, 125, 126, 127, 131, 1000})
        EXPECT_EQ(game_powerupfactory(kind), nullptr) << kind;

    // The any-picker gives each of its 21 kinds for one of 21 draws; Slower is among them.
    game_rules rules;
    // The table holds its own indices, so the draws run 0, 1, 2 and so on, and the list below
    // shows which kind each draw gives. The order is not purely numeric: 105 comes after 107, and
    // the piece kinds 117 to 122 are absent.
    for (int i = 0; i < game_rules::randomsize; ++i) rules.randomtable[i] = i;
    rules.randomindex = 0;
    std::vector<int> picked;
    for (int i = 0; i < 21; ++i) picked.push_back(game_pickanypowerup(rules));
    EXPECT_EQ(picked, (std::vector<int>{100, 101, 102, 103, 104, 106, 107, 105, 108, 109, 110,
                                        111, 112, 113, 114, 115, 116, 123, 124, 125, 126}));

    testgame g;
    usefactory(g.session);
    paint(g.grid, {"...", "1X2"}, game_ballkind_slower);
    g.grid.state = game_gridstate_playing;
    g.grid.settleflag = 1;
    g.frames(50);
    EXPECT_TRUE(g.grid.powerups.empty());
    EXPECT_EQ(g.grid.getcell(1, 1)->kind, game_ballkind_slower);
    EXPECT_EQ(g.grid.getcell(1, 1)->explodecountdown, 0);
    EXPECT_TRUE(g.session.countedpowerups.empty());
}

TEST(GamePowerup, FinishExplodesTheBallInTenFramesAndADecoyShowsItself) {
    for (int decoy : {0, 1}) {
        testgame g;
        paint(g.grid, {"...", ".X."}, game_ballkind_gunk);
        game_ball* ball = g.grid.getcell(1, 1);
        // A nonzero offset shows that the fake appears where the ball is drawn, not at the cell's
        // resting place.
        ball->xoffset = 30;
        auto p = attach(g.grid, game_ballkind_gunk, ball);
        p->decoy = decoy;
        p->finish();
        EXPECT_EQ(p->done, 1);
        EXPECT_EQ(ball->explodecountdown, 10);
        EXPECT_EQ(g.session.count(9), decoy); // "Voice: Decoy"
        ASSERT_EQ(g.view.fakes.size(), static_cast<size_t>(decoy));
        if (decoy) {
            EXPECT_EQ(g.view.fakes[0].column, 1);
            EXPECT_EQ(g.view.fakes[0].row, 1);
            EXPECT_EQ(g.view.fakes[0].xoffset, 30);
        }
        // Without a ball there is nothing to explode or show: only done.
        auto q = attach(g.grid, game_ballkind_gunk, nullptr);
        q->decoy = 1;
        q->finish();
        EXPECT_EQ(q->done, 1);
        // Still the count left by the first object, so the second one played nothing although it
        // is a decoy.
        EXPECT_EQ(g.session.count(9), decoy);
    }
}

TEST(GamePowerup, APowerupSparklesAtItsBallAboutOnceInFiveFrames) {
    testgame g;
    paint(g.grid, {"...", ".X."}, game_ballkind_bomb);
    game_ball* ball = g.grid.getcell(1, 1);
    ball->xoffset = 100;
    ball->yoffset = -40;
    auto p = attach(g.grid, game_ballkind_bomb, ball);
    plat::rt_srand(21);
    for (int i = 0; i < 1000; ++i) p->idle();
    // The same draws: one of five, then the sideways offset.
    plat::rt_srand(21);
    // The replay must draw in the same order as idle: one number per call and a second one only on
    // a hit. An extra or missing draw would shift all later ones. With the ball at 100 the offsets
    // lie between -400 and 599.
    std::vector<int> offsets;
    for (int i = 0; i < 1000; ++i)
        if (uti_random(5) == 3) offsets.push_back(100 + uti_random(1000) - 500);
    ASSERT_EQ(g.view.sparkles.size(), offsets.size());
    // One in five of 1000 calls is about 200. The lower bound also keeps two empty lists from
    // passing as equal.
    EXPECT_GT(offsets.size(), 150u);
    EXPECT_LT(offsets.size(), 250u);
    for (size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(g.view.sparkles[i].column, 1);
        EXPECT_EQ(g.view.sparkles[i].row, 1);
        EXPECT_EQ(g.view.sparkles[i].xoffset, offsets[i]);
        EXPECT_EQ(g.view.sparkles[i].yoffset, -40);
    }
    // The balls that only change their kind never sparkle.
    for (int kind : {game_ballkind_pwrwildcard, game_ballkind_pwrblocker}) {
        auto q = attach(g.grid, kind, ball);
        for (int i = 0; i < 200; ++i) q->idle();
    }
    EXPECT_EQ(g.view.sparkles.size(), offsets.size());
}

} // namespace
