// The table of what rules may hold, held against the game that plays them: its smallest grid
// takes every piece and one smaller does not, no level falls slower than Pause holds a piece,
// its fastest drop is seen on every row at 60 frames a second, its rows and colours are those a
// grid has, and its prices and scores are what a score can hold. A grid is set up from rules brought inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_gridstate.h"
#include "game/game_rulelimits.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
namespace key = plat::key;

const game_rulelimit& limitof(const int32_t game_rules::*field) {
    static game_rules rules;
    const game_rulelimit* l = game_rulelimitof(rules, &(rules.*field));
    if (!l) ADD_FAILURE() << "no limits";
    static const game_rulelimit none{};
    return l ? *l : none;
}

// Whether every piece a player can get lands inside a grid of that size without ending the
// game: one ball, or two with the second on either side, above or below. The grid is made past
// the door that would bring its size inside, or from a custom level's board of that size.
bool everypiecefits(int columns, int rows, bool aslevel = false) {
    const std::vector<std::vector<std::string>> pieces = {
        {"...", ".1.", "..."}, {"...", ".12", "..."}, {"...", "21.", "..."},
        {"...", ".1.", ".2."}, {".2.", ".1.", "..."},
    };
    for (const auto& picture : pieces) {
        playergame g;
        if (aslevel) {
            g.session.type = game_gametype_customlevel;
            g.grid().levelboard.setsize(columns, rows);
        }
        game_player& p = g.addplayer();
        g.start();
        if (!aslevel) g.grid().create(columns, rows, true);
        if (!g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; }))
            return false;
        setpiece(p, picture);
        g.key(key::down, true);
        const bool landed = g.rununtil(
            [&] { return p.state == game_playerstate_landed || g.grid().state == game_gridstate_finished; }, 2000);
        g.key(key::down, false);
        if (!landed || g.grid().state == game_gridstate_finished) return false;
    }
    return true;
}

TEST(RuleLimitsInPlay, TheSmallestGridTakesEveryPieceAndOneSmallerDoesNot) {
    const game_rulelimit& width = limitof(&game_rules::width);
    const game_rulelimit& height = limitof(&game_rules::height);
    EXPECT_TRUE(everypiecefits(width.minimum, 10));
    EXPECT_FALSE(everypiecefits(width.minimum - 1, 10));
    EXPECT_TRUE(everypiecefits(8, height.minimum));
    EXPECT_FALSE(everypiecefits(8, height.minimum - 1));
}

// A custom level's board may be as small as a piece's record, one cell: it plays in a grid of
// the smallest sides the rules may have, its cells at the bottom left as on the board, and the
// result records the grid it was played in.
TEST(RuleLimitsInPlay, ALevelSmallerThanAPiecePlaysInTheSmallestGrid) {
    const game_rulelimit& width = limitof(&game_rules::width);
    const game_rulelimit& height = limitof(&game_rules::height);
    const struct {
        int columns, rows;
        const char* line;
    } cases[] = {
        {2, 10, "game_grid::applyenvironment: the level's board of 2 x 10 is played on 3 x 10."},
        {1, 1, "game_grid::applyenvironment: the level's board of 1 x 1 is played on 3 x 3."},
        {8, 2, "game_grid::applyenvironment: the level's board of 8 x 2 is played on 8 x 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(everypiecefits(c.columns, c.rows, true));
        playergame g;
        g.session.type = game_gametype_customlevel;
        CLevelBallGrid& board = g.grid().levelboard;
        board.setsize(c.columns, c.rows);
        board.getcell(c.columns - 1, c.rows - 1)->kind = 97;
        board.getcell(c.columns - 1, c.rows - 1)->fixed = 1;
        game_player& p = g.addplayer();
        {
            grid_test::logcapture log;
            g.start();
            EXPECT_TRUE(log.has(c.line)) << log.text();
        }
        const int columns = std::max(c.columns, width.minimum), rows = std::max(c.rows, height.minimum);
        ASSERT_EQ(g.grid().getcolumns(), columns);
        ASSERT_EQ(g.grid().getrows(), rows);
        EXPECT_EQ(g.grid().getcell(c.columns - 1, rows - 1)->kind, 97) << "the board's corner where it was";
        EXPECT_TRUE(g.grid().getcell(c.columns - 1, rows - 1)->fixed);
        p.fillresult();
        EXPECT_EQ(p.result.width, columns);
        EXPECT_EQ(p.result.height, rows);
        // Played again, the rules hold what is played: nothing of them is outside.
        grid_test::logcapture log;
        g.grid().restart();
        EXPECT_EQ(g.grid().getcolumns(), columns);
        EXPECT_FALSE(log.has("is outside")) << log.text();
    }
}

// How far a piece falls in 3 s of frames of that length, the speed set on every level as a grid
// plays it (past the door that would bring it inside), with powerups of these kinds active.
int32_t fallen(int32_t speed, int ms, const std::vector<int>& kinds = {}) {
    playergame g;
    g.grid().rules.height = 20;
    game_player& p = g.addplayer();
    g.start();
    for (int32_t& s : g.grid().rules.fallspeeds) s = speed;
    for (int kind : kinds) g.grid().powerups.push_back(std::make_unique<grid_test::testpowerup>(kind));
    g.framems = ms;
    if (!g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; })) return -1;
    setpiece(p, {"...", ".1.", "..."});
    p.currentpiece.clearrests();
    const int32_t y = p.currentpiece.y;
    g.frames(3000 / ms);
    return p.currentpiece.y - y;
}

// Pause holds a piece to a creep, and no level falls slower: at every frame length the slowest
// fall brings a piece down at least as far as Pause lets it, so that Pause never hurries a
// piece; one slower would be hurried.
TEST(RuleLimitsInPlay, NoLevelFallsSlowerThanPauseHoldsAPiece) {
    game_rules rules;
    const game_rulelimit* every = game_rulelimitof(rules, &rules.fallspeeds[0]);
    ASSERT_NE(every, nullptr);
    for (int ms : {1, 4, 7, 16, 17, 33, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        for (int kind : {game_ballkind_pause, game_ballkind_superpause}) {
            const int32_t held = fallen(every->minimum, ms, {kind});
            EXPECT_GT(held, 0) << "a creep";
            EXPECT_GE(fallen(every->minimum, ms), held) << "under kind " << kind;
            EXPECT_LT(fallen(every->minimum - 1, ms), fallen(every->minimum - 1, ms, {kind})) << "under kind " << kind;
        }
    }
}

// The longest move of a piece in one frame of that length, the drop held down (or not) all the
// way to its landing, with every level's fall and the drop at these speeds as a grid plays them.
int32_t longestheld(int32_t fall, int32_t drop, int ms, bool held = true) {
    playergame g;
    g.grid().rules.height = 40;
    game_player& p = g.addplayer();
    g.start();
    g.grid().rules.fastdropspeed = drop;
    for (int32_t& s : g.grid().rules.fallspeeds) s = fall;
    g.framems = ms;
    if (!g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; })) return -1;
    g.key(key::down, held);
    int32_t longest = 0;
    while (p.state == game_playerstate_falling) {
        const int32_t y = p.currentpiece.y;
        g.frame();
        if (p.state == game_playerstate_falling) longest = std::max(longest, p.currentpiece.y - y);
    }
    g.key(key::down, false);
    return longest;
}

// On a 60 Hz display (frames of 16 and 17 ms) the fastest drop, held down, moves a piece less
// than a row a frame, so that the player sees it on every row it passes, and so does the fastest
// fall alone; a drop one faster would not be seen so in the longer frames. Our fastest rules lie
// inside.
TEST(RuleLimitsInPlay, TheFastestDropAndFallAreSeenOnEveryRowAt60FramesASecond) {
    game_rules rules;
    const game_rulelimit* every = game_rulelimitof(rules, &rules.fallspeeds[0]);
    ASSERT_NE(every, nullptr);
    const game_rulelimit& drop = limitof(&game_rules::fastdropspeed);
    EXPECT_GE(every->maximum, 6500) << "the fastest fall of the levels we ship";
    EXPECT_GE(drop.maximum, 25) << "the fastest drop of the levels we ship";
    for (int ms : {16, 17}) {
        const int32_t dropped = longestheld(every->minimum, drop.maximum, ms);
        EXPECT_GT(dropped, 0) << ms << " ms";
        EXPECT_LT(dropped, 1000) << "thousandths of a row in one frame of " << ms << " ms, the drop held";
        const int32_t fell = longestheld(every->maximum, drop.maximum, ms, false);
        EXPECT_GT(fell, 0) << ms << " ms";
        EXPECT_LT(fell, 1000) << "thousandths of a row in one frame of " << ms << " ms, the fall";
    }
    EXPECT_GE(longestheld(every->minimum, drop.maximum + 1, 17), 1000) << "the drop's top is the most seen";
}

TEST(RuleLimitsInPlay, TheMostRowsAndColoursAreThoseAGridHas) {
    const game_rulelimit& height = limitof(&game_rules::height);
    for (int rows : {height.maximum, height.maximum + 1}) {
        game_ballarray a;
        a.create(1, rows, false);
        EXPECT_EQ(a.getrows(), std::min(rows, height.maximum)) << rows;
    }
    playergame g;
    g.grid().rules.height = height.maximum;
    g.start();
    EXPECT_EQ(g.grid().getrows(), height.maximum);

    const game_rulelimit& colours = limitof(&game_rules::colours);
    EXPECT_FALSE(game_iscolour(colours.minimum - 1));
    for (int kind = colours.minimum; kind <= colours.maximum; ++kind) EXPECT_TRUE(game_iscolour(kind)) << kind;
    EXPECT_FALSE(game_iscolour(colours.maximum + 1));
}

// A price, a score limit or a start score the rules hold is one a score can reach, and no more.
TEST(RuleLimitsInPlay, PricesAndScoreLimitsAreWhatAScoreCanHold) {
    for (const int32_t game_rules::*field : {&game_rules::scorelimit, &game_rules::startscore}) {
        const game_rulelimit& l = limitof(field);
        playergame g;
        game_player& p = g.addplayer();
        for (int32_t edge : {l.maximum, l.minimum}) {
            if (edge == 0) continue; // no limit
            p.setscore(0, false);
            EXPECT_EQ(p.addscore(edge, false), edge) << l.name;
            EXPECT_EQ(p.addscore(edge < 0 ? -1 : 1, false), 0) << l.name << ": a score goes no further";
        }
    }
    game_rules r;
    for (const int32_t* price : {&r.baseprices[0], &r.lowerpricebounds[0], &r.upperpricebounds[0]})
        EXPECT_EQ(game_rulelimitof(r, price)->maximum, limitof(&game_rules::scorelimit).maximum);
}

std::string& loglines() {
    static std::string lines;
    return lines;
}

// Rules that reach a grid holding what no game plays, whichever road they came by: the grid is
// set up from them brought inside, each value named, and plays as with the nearer limit.
TEST(RuleLimitsInPlay, AGridIsSetUpFromItsRulesBroughtInside) {
    loglines().clear();
    uti_setloghook([](const char* text) { loglines() += text; });
    playergame g;
    game_rules& r = g.grid().rules;
    r.width = 1;
    r.colours = 519;
    r.timelimit = 100000;
    for (int32_t& s : r.fallspeeds) s = 30000;
    game_player& p = g.addplayer();
    g.start();
    uti_setloghook(nullptr);
    EXPECT_EQ(g.grid().getcolumns(), limitof(&game_rules::width).minimum);
    EXPECT_EQ(r.colours, game_maxcolours);
    ASSERT_NE(g.grid().timelimitline, nullptr);
    EXPECT_STREQ(g.grid().timelimitline->text.c_str(), "Time left: 1440:00");
    EXPECT_EQ(r.getfallspeed(9), 20000);
    for (const char* line : {"game_grid::applyenvironment: the rules' width of 1 is outside 3 to 60; 3 is used.",
                             "game_grid::applyenvironment: the rules' time limit of 100000 is outside 0 to 86400; "
                             "86400 is used.",
                             "game_grid::applyenvironment: the rules' level 9 fall speed of 30000 is outside 70 to "
                             "20000; 20000 is used."})
        EXPECT_NE(loglines().find(line), std::string::npos) << line;
    // The three-column grid plays its pieces.
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling && p.currentpiece.countballs() > 0; }));
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_landed; }, 2000));
    EXPECT_NE(g.grid().state, game_gridstate_finished);
}

} // namespace
