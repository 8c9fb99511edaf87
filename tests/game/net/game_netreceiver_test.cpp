// Another machine's messages applied to this machine's copies of its grids and players, and
// every kind of damaged or forged message dropped whole, with a log line, leaving the game as
// it was.
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "game/game_ballkind.h"
#include "game/game_netreceiver.h"
#include "game/game_nextpieceview.h"
#include "game/game_powerup.h"
#include "game/grid/grid_fixture.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"

namespace {

using namespace net_test;
using space = net_message_game_gridspacechanged::space;

// Feeds game messages to the receiver of a simulated machine 1 and checks what they did to its
// grids and players. A test builds a table, makes a message, stamps it with the number of the
// sending machine and hands it to the receiver, which answers applied, dropped or notingame.
// Whether a message counts depends on the sender as much as on the content, because a machine may
// speak only for its own grid and player. The tests then look at cells, scores, states, pieces and
// the settle flag. Frames are captured as well, so a copy that passed a change on would show up
// there.
constexpr int here = 1, there = 2, elsewhere = 3;

// Stands in for the next piece display and counts the requests to redraw, so a test can tell that
// a new piece reached the view as well as the player.
class countingwindow : public game_nextpieceview {
public:
    int dirty = 0;
    void markdirty() override { ++dirty; }
};

// Machine 1 with a grid of its own, a copy of machine 2's grid and one of machine 3's, one
// player on each, in a network game set up and playing.
struct table {
    // Has to stay the first member. The references below are bound to what me.addgrid and
    // me.addplayer return, members are initialised in the order they are declared, and a player
    // needs its grid to exist already.
    computer me{here};
    game_grid& mine;
    game_grid& theirs;
    game_grid& third;
    game_player& myplayer;
    game_player& theirplayer;
    game_player& thirdplayer;
    // Only watches the window. The constructor hands ownership to theirplayer, so this pointer is
    // good for as long as that player keeps the window.
    countingwindow* window = nullptr;

    // The grids are 6 columns by 8 rows, so columns 0 to 5 and rows 0 to 7 are inside. The cases
    // below rely on this when they use column 6 or row 8 as the first one outside.
    table()
        : mine(me.addgrid(here, plat::create_guid(), {6, 8, 4, 25})),
          theirs(me.addgrid(there, plat::create_guid(), {6, 8, 4, 25})),
          third(me.addgrid(elsewhere, plat::create_guid(), {6, 8, 4, 25})),
          myplayer(me.addplayer(mine, here, plat::create_guid(), "Mine", nullptr)),
          theirplayer(me.addplayer(theirs, there, plat::create_guid(), "Theirs", nullptr)),
          thirdplayer(me.addplayer(third, elsewhere, plat::create_guid(), "Third", nullptr)) {
        // Writes the state straight into each grid instead of going through setstate, so the tests
        // start from a game in progress without playing through the earlier states.
        for (auto& g : me.tables) {
            g->applyenvironment(false);
            g->state = game_gridstate_playing;
        }
        auto w = std::make_unique<countingwindow>();
        // The raw pointer must be taken before the move two lines down, which leaves w empty.
        window = w.get();
        theirplayer.setnextpiecewindow(std::move(w));
        // A score that is not zero lets the purchase test see that nothing was taken from it, and
        // lets a forged score show as a change.
        theirplayer.result.score = 700;
        me.capture = true; // a copy changing must not send anything
    }

    // Takes an rvalue so that a message built in the call can be passed directly. The sender is
    // set here and not by the tests, since the receiver compares it with the owner of the grid or
    // player that the message names.
    int apply(net_message&& m, int from) {
        m.setfrom(from);
        return me.receiver.apply(m);
    }
    // Everything a message could change.
    struct everything {
        // Grids, players and pieces are stored in the order in which now() walks the tables, so
        // two snapshots of one table line up entry by entry.
        std::vector<gridpicture> grids;
        std::vector<int> scores, states;
        std::vector<std::vector<int>> pieces;
        int settle;
        // The defaulted comparison covers each member, so a field added to the snapshot is
        // compared without further work. It still has to be filled in now(), or it compares equal
        // for nothing.
        bool operator==(const everything&) const = default;
    };
    // Takes the snapshot that the damaged messages are judged by. For each player the next piece
    // goes in before the current one, and the settle flag is recorded for machine 2's grid only.
    everything now() const {
        everything e;
        for (auto& g : me.tables) {
            e.grids.push_back(picture(*g));
            for (auto& gp : g->players) {
                auto* p = static_cast<game_player*>(gp.get());
                e.scores.push_back(p->result.score);
                e.states.push_back(p->state);
                e.pieces.push_back(piecepicture(p->nextpiece));
                e.pieces.push_back(piecepicture(p->currentpiece));
            }
        }
        e.settle = theirs.settleflag;
        return e;
    }
};

// Makes a record with only position and kind set. The other fields keep their defaults, which the
// receiver accepts, so a test can spoil one field and know that this field is the cause.
space at(int column, int row, int kind) {
    space s;
    s.column = column;
    s.row = row;
    s.kind = kind;
    return s;
}

// Names the grid by its GUID, which is how the receiver finds its own copy. The same message could
// not be used with another table, because every table creates new GUIDs.
net_message_game_gridspacechanged cells(const game_grid& g, std::vector<space> spaces) {
    net_message_game_gridspacechanged m;
    m.grid = g.guid;
    m.spaces = std::move(spaces);
    return m;
}

TEST(GameNetReceiver, CellsTakeTheRecordsAndTheCopySettlesAgain) {
    table t;
    // The flag and the redraw counts are cleared first, so that any value found afterwards was put
    // there by the message.
    t.theirs.settleflag = 0;
    for (int r = 0; r < t.theirs.getrows(); ++r)
        for (int c = 0; c < t.theirs.getcolumns(); ++c) t.theirs.getcell(c, r)->redrawcount = 0;
    // Most fields get a value of their own, so that two fields swapped while copying would be
    // noticed. The reserved field holds 77 to show that a value there does not get the message
    // dropped.
    space ball = at(2, 3, 5);
    ball.xoffset = 10;
    ball.yoffset = -1;
    ball.explodecountdown = 7;
    ball.redrawcount = 1;
    ball.shimmerframe = 2;
    ball.locked = 1;
    ball.fallspeed = 30;
    ball.decoy = 1;
    ball.fixed = 9; // anything but 0 is fixed
    ball.powerupcreated = 1;
    ball.poweruptimer = 20;
    ball.reserved = 77;
    ball.owner = t.myplayer.guid; // a ball of this machine's player on another's grid is fine
    // Puts a ball right beside the changed cell at (2, 3). It has to be redrawn too, while the
    // empty neighbour at (1, 2) and the cell at (4, 3), two columns away, stay at 0.
    t.theirs.getcell(3, 3)->kind = 2;
    // An empty cell in the last row. Its record has no owner set, and that must come out as a null
    // owner and not as an unknown GUID, which would drop the message.
    space bare = at(0, 7, 0);
    ASSERT_EQ(t.apply(cells(t.theirs, {ball, bare}), there), game_netreceiver::applied);

    const game_ball& b = *t.theirs.getcell(2, 3);
    EXPECT_EQ(b.kind, 5);
    EXPECT_EQ(b.xoffset, 10);
    EXPECT_EQ(b.yoffset, -1);
    EXPECT_EQ(b.explodecountdown, 7);
    EXPECT_EQ(b.shimmerframe, 2);
    EXPECT_EQ(b.locked, 1);
    EXPECT_EQ(b.fallspeed, 30);
    EXPECT_EQ(b.decoy, 1);
    EXPECT_EQ(b.fixed, 1);
    EXPECT_EQ(b.powerupcreated, 1);
    EXPECT_EQ(b.poweruptimer, 20);
    EXPECT_EQ(b.owner, &t.myplayer);
    // The record said 1, but the cell ends at 3: the redraw that the change itself causes wins
    // over the count that was sent.
    EXPECT_EQ(b.redrawcount, 3); // itself, as a ball, among the cells around it
    EXPECT_EQ(t.theirs.getcell(3, 3)->redrawcount, 3);
    EXPECT_EQ(t.theirs.getcell(1, 2)->redrawcount, 0); // empty neighbour
    EXPECT_EQ(t.theirs.getcell(4, 3)->redrawcount, 0); // not a neighbour
    EXPECT_EQ(t.theirs.getcell(0, 7)->owner, nullptr);
    EXPECT_EQ(t.theirs.settleflag, 1);
    EXPECT_TRUE(t.me.frames.empty());

    // No records at all still lets the copy look for groups.
    t.theirs.settleflag = 0;
    ASSERT_EQ(t.apply(cells(t.theirs, {}), there), game_netreceiver::applied);
    EXPECT_EQ(t.theirs.settleflag, 1);
}

TEST(GameNetReceiver, ANewBallInACellLetsGoOfTheOldBallsPowerup) {
    table t;
    game_ball& cell = *t.theirs.getcell(1, 7);
    cell.kind = game_ballkind_laser;
    grid_test::testpowerup p(game_ballkind_laser);
    // The link runs both ways, from the cell to the powerup and from the powerup back to the cell.
    // Both ends have to be cleared together, or one would go on pointing at something that no
    // longer belongs to it.
    cell.powerup = &p;
    p.cell = &cell;
    // The same ball again keeps its object; another ball does not get it.
    ASSERT_EQ(t.apply(cells(t.theirs, {at(1, 7, game_ballkind_laser)}), there), game_netreceiver::applied);
    EXPECT_EQ(cell.powerup, &p);
    ASSERT_EQ(t.apply(cells(t.theirs, {at(1, 7, 3)}), there), game_netreceiver::applied);
    EXPECT_EQ(cell.powerup, nullptr);
    EXPECT_EQ(p.cell, nullptr);
}

TEST(GameNetReceiver, ScoresStatesAndPiecesReachTheCopies) {
    table t;
    net_message_game_scorechanged score;
    score.player = t.theirplayer.guid;
    // A score below zero is a valid one. The range runs from -maxscore to maxscore, both included,
    // as the loop at the end of this test shows.
    score.score = -40;
    // The counter is read just before the message is applied, so the check for one more counts
    // only what this score caused.
    const int recalcs = t.me.recalcs;
    ASSERT_EQ(t.apply(std::move(score), there), game_netreceiver::applied);
    EXPECT_EQ(t.theirplayer.result.score, -40);
    EXPECT_EQ(t.me.recalcs, recalcs + 1);

    net_message_game_piecechanged piece;
    piece.player = t.theirplayer.guid;
    piece.width = 2;
    piece.height = 4;
    // Entries are column, row and kind, and only cells with a ball are listed. The field which is
    // left at its default of 0, meaning the next piece.
    piece.entries = {{0, 0, 3}, {1, 3, 99}};
    ASSERT_EQ(t.apply(std::move(piece), there), game_netreceiver::applied);
    // The picture is the width, the height and then the cells row by row. In a piece 2 wide, (0,
    // 0) is cell 0 and (1, 3) is cell 3 * 2 + 1 = 7, so the 3 comes first and the 99 last.
    EXPECT_EQ(piecepicture(t.theirplayer.nextpiece), (std::vector<int>{2, 4, 3, 0, 0, 0, 0, 0, 0, 99}));
    EXPECT_EQ(t.window->dirty, 1);
    // Which other than 0 is the current piece; no entries leave it empty at its size.
    net_message_game_piecechanged current;
    current.player = t.theirplayer.guid;
    current.width = 3;
    current.height = 3;
    current.which = 2;
    ASSERT_EQ(t.apply(std::move(current), there), game_netreceiver::applied);
    EXPECT_EQ(piecepicture(t.theirplayer.currentpiece), (std::vector<int>{3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Still the 2 columns of the earlier message, so the current piece was replaced without
    // touching the next one.
    EXPECT_EQ(t.theirplayer.nextpiece.getcolumns(), 2);

    net_message_game_gridstatechanged over;
    over.grid = t.theirs.guid;
    over.state = game_gridstate_finished;
    ASSERT_EQ(t.apply(std::move(over), there), game_netreceiver::applied);
    EXPECT_EQ(t.theirs.state, game_gridstate_finished); // the game over, not won
    EXPECT_EQ(t.theirplayer.state, game_playerstate_finished);
    EXPECT_EQ(t.theirs.gameoverclock, 0);
    EXPECT_TRUE(t.me.frames.empty()); // a copy's end is not announced

    // Scores up to the largest a player can have, either way.
    for (const int s : {game_player::maxscore, -game_player::maxscore}) {
        net_message_game_scorechanged edge;
        edge.player = t.theirplayer.guid;
        edge.score = s;
        ASSERT_EQ(t.apply(std::move(edge), there), game_netreceiver::applied);
        EXPECT_EQ(t.theirplayer.result.score, s);
    }
}

TEST(GameNetReceiver, TheLastGridToWaitStartsTheIntroEverywhereAtOnce) {
    table t;
    // After these three lines machine 2's grid is the only one not yet waiting, so the message
    // about it is what completes the set.
    t.mine.setstate(game_gridstate_waiting);
    t.third.state = game_gridstate_waiting;
    t.theirs.state = game_gridstate_netsetup;
    net_message_game_gridstatechanged waiting;
    waiting.grid = t.theirs.guid;
    waiting.state = game_gridstate_waiting;
    const int checks = t.me.waitingchecks;
    ASSERT_EQ(t.apply(std::move(waiting), there), game_netreceiver::applied);
    EXPECT_EQ(t.me.waitingchecks, checks + 1);
    // All three grids have moved on within the one call to apply, this machine's own grid
    // included, with no update in between.
    for (auto& g : t.me.tables) EXPECT_EQ(g->state, game_gridstate_intro);
}

// A grid's own computer tells only that it waits, once, before its game, and that its game is
// over; either can be what the others waited for.
TEST(GameNetReceiver, AGridWaitsOnlyBeforeItsGameAndEveryStateItTellsLooksAgainWhetherAllWait) {
    table t;
    t.mine.setstate(game_gridstate_waiting);
    t.theirs.state = game_gridstate_netsetup;
    t.third.state = game_gridstate_netsetup;
    // Sends a state for a grid from a chosen machine and hands back the receiver's verdict, so
    // that each step below reads as one line.
    const auto state = [&](game_grid& g, int s, int from) {
        net_message_game_gridstatechanged m;
        m.grid = g.guid;
        m.state = s;
        return t.apply(std::move(m), from);
    };
    const int checks = t.me.waitingchecks;
    // The third grid is still being set up, so this wait is checked but starts nothing, and
    // machine 2's grid stays in the waiting state.
    ASSERT_EQ(state(t.theirs, game_gridstate_waiting, there), game_netreceiver::applied);
    EXPECT_EQ(t.me.waitingchecks, checks + 1);
    EXPECT_EQ(t.theirs.state, game_gridstate_waiting);
    // The third's game ends before it began: nobody waits for it.
    ASSERT_EQ(state(t.third, game_gridstate_finished, elsewhere), game_netreceiver::applied);
    EXPECT_EQ(t.me.waitingchecks, checks + 2);
    EXPECT_EQ(t.third.state, game_gridstate_finished);
    EXPECT_EQ(t.mine.state, game_gridstate_intro);
    EXPECT_EQ(t.theirs.state, game_gridstate_intro);
    // Neither a grid that began nor one whose game is over waits again.
    const grid_test::logcapture log;
    EXPECT_EQ(state(t.theirs, game_gridstate_waiting, there), game_netreceiver::dropped);
    EXPECT_EQ(state(t.third, game_gridstate_waiting, elsewhere), game_netreceiver::dropped);
    EXPECT_EQ(t.theirs.state, game_gridstate_intro);
    EXPECT_EQ(t.third.state, game_gridstate_finished);
    const std::string& text = grid_test::logcapture::text();
    const std::string why = "a grid that no longer waits to begin";
    const size_t first = text.find(why);
    // Stops the test if the phrase is missing. Otherwise first + 1 would wrap round to 0 and the
    // second search would start again from the beginning.
    ASSERT_NE(first, std::string::npos) << text;
    // Searching on from just after the first match shows that the phrase was logged twice, once
    // for each of the two dropped messages.
    EXPECT_NE(text.find(why, first + 1), std::string::npos) << text;
}

TEST(GameNetReceiver, APurchaseIsAppliedForTheBuyersCopyWithoutChargingIt) {
    table t;
    // Machine 2's player drops a bomb on this machine's grid, at the top of column 4.
    net_message_game_powerupused bomb;
    bomb.player = t.theirplayer.guid;
    bomb.kind = game_ballkind_bomb;
    bomb.target = t.mine.guid;
    // Placement at the top puts the ball into row 0 of the given column, so the bomb is expected
    // at (4, 0), owned by the buyer and carrying the timer from the message.
    bomb.placement = game_embedmode_top;
    bomb.column = 4;
    bomb.timer = 5;
    ASSERT_EQ(t.apply(std::move(bomb), there), game_netreceiver::applied);
    const game_ball& top = *t.mine.getcell(4, 0);
    EXPECT_EQ(top.kind, game_ballkind_bomb);
    EXPECT_EQ(top.owner, &t.theirplayer);
    EXPECT_EQ(top.poweruptimer, 5);
    EXPECT_EQ(t.theirplayer.result.score, 700); // paid on its own machine
    EXPECT_EQ(t.theirplayer.result.benevolentused, 1);

    // A wildcard into the next piece of machine 3's player.
    t.thirdplayer.nextpiece.create(3, 3, false);
    net_message_game_powerupused wild;
    wild.player = t.theirplayer.guid;
    // The kind bought and the kind of the ball that appears differ here: the purchase names the
    // powerup, and the cell then holds an ordinary wildcard ball.
    wild.kind = game_ballkind_pwrwildcard;
    wild.target = t.third.guid;
    wild.placement = game_embedmode_next;
    wild.column = 99; // not used for pieces
    ASSERT_EQ(t.apply(std::move(wild), there), game_netreceiver::applied);
    EXPECT_EQ(t.thirdplayer.nextpiece.getcell(1, 0)->kind, game_ballkind_wildcard);
    EXPECT_TRUE(t.me.frames.empty()); // the buyer's machine has told everyone already
}

TEST(GameNetReceiver, DamagedAndForgedMessagesAreDroppedWholeWithALogLine) {
    using make = std::function<std::unique_ptr<net_message>(table&)>;
    using gridof = game_grid& (*)(table&);
    using playerof = game_player& (*)(table&);
    // These pick a grid or player out of whichever table they are given. The cases are listed
    // before any table exists and each one gets a new table, so a GUID can only be looked up when
    // the message is built.
    const gridof mine = [](table& t) -> game_grid& { return t.mine; };
    const gridof theirs = [](table& t) -> game_grid& { return t.theirs; };
    const gridof third = [](table& t) -> game_grid& { return t.third; };
    const playerof myplayer = [](table& t) -> game_player& { return t.myplayer; };
    const playerof theirplayer = [](table& t) -> game_player& { return t.theirplayer; };
    const playerof thirdplayer = [](table& t) -> game_player& { return t.thirdplayer; };
    // The records are captured by value, because the maker is called later, when the list it was
    // given is gone.
    auto cellsof = [](gridof g, std::vector<space> s) -> make {
        return [g, s](table& t) { return std::make_unique<net_message_game_gridspacechanged>(cells(g(t), s)); };
    };
    // A record with nothing wrong in it. Several cases put it in front of a bad one, so a receiver
    // that applied records as it read them would change cell (0, 7) and fail the comparison.
    auto good = at(0, 7, 2);
    // Works on its own copy of the record, so good stays as it is for the other cases.
    auto with = [](space s, const std::function<void(space&)>& change) {
        change(s);
        return s;
    };
    auto score = [](playerof p) -> make {
        return [p](table& t) {
            auto m = std::make_unique<net_message_game_scorechanged>();
            m->player = p(t).guid;
            m->score = 99999;
            return m;
        };
    };
    // Used with machine 2's player and machine 2 as sender, so the score itself is the one thing
    // that can be refused.
    auto scoreof = [](playerof p, int s) -> make {
        return [p, s](table& t) {
            auto m = std::make_unique<net_message_game_scorechanged>();
            m->player = p(t).guid;
            m->score = s;
            return m;
        };
    };
    auto state = [](gridof g, int s) -> make {
        return [g, s](table& t) {
            auto m = std::make_unique<net_message_game_gridstatechanged>();
            m->grid = g(t).guid;
            m->state = s;
            return m;
        };
    };
    // Fills in a bomb for column 2 of this machine's grid and runs the change last, so that each
    // case overrides just the field it wants to spoil.
    auto purchase = [](const std::function<void(net_message_game_powerupused&, table&)>& change) -> make {
        return [change](table& t) {
            auto m = std::make_unique<net_message_game_powerupused>();
            m->player = t.theirplayer.guid;
            m->kind = game_ballkind_bomb;
            m->target = t.mine.guid;
            m->column = 2;
            change(*m, t);
            return m;
        };
    };
    // Works like purchase: a 3 by 3 piece with one ball in the middle, then the change. An entry
    // added by a case comes after that good ball, so a half applied piece would show.
    auto piece = [](const std::function<void(net_message_game_piecechanged&, table&)>& change) -> make {
        return [change](table& t) {
            auto m = std::make_unique<net_message_game_piecechanged>();
            m->player = t.theirplayer.guid;
            m->width = 3;
            m->height = 3;
            m->entries = {{1, 1, 2}};
            change(*m, t);
            return m;
        };
    };
    // Created apart from the tables, so no grid or player in them has it.
    const plat::Guid nobody = plat::create_guid();
    struct Case {
        const char* what;
        make message;
        int from;
        // A fragment of the log text that is expected. It ties the case to its own check, since a
        // message dropped for some other reason would otherwise pass.
        const char* why;
    } cases[] = {
        {"cells of a grid nobody has",
         [&](table&) {
             auto m = std::make_unique<net_message_game_gridspacechanged>();
             m->grid = nobody;
             m->spaces = {at(0, 0, 1)};
             return std::unique_ptr<net_message>(std::move(m));
         },
         there, "no grid has the GUID"},
        {"cells of this machine's grid", cellsof(mine, {good}), there, "one of this machine's"},
        {"cells of machine 3's grid from machine 2", cellsof(third, {good}), there, "not the sender's"},
        {"a cell right of the grid", cellsof(theirs, {good, at(6, 0, 1)}), there, "outside the grid"},
        {"a cell above the grid", cellsof(theirs, {good, at(0, -1, 1)}), there, "outside the grid"},
        {"a cell below the grid", cellsof(theirs, {at(0, 8, 1)}), there, "outside the grid"},
        {"kind 8", cellsof(theirs, {good, at(1, 1, 8)}), there, "kind that does not exist"},
        {"kind 132", cellsof(theirs, {at(1, 1, 132)}), there, "kind that does not exist"},
        {"kind -1", cellsof(theirs, {at(1, 1, -1)}), there, "kind that does not exist"},
        {"an owner nobody is",
         [&](table& t) {
             space s = good;
             s.owner = nobody;
             return std::unique_ptr<net_message>(
                 std::make_unique<net_message_game_gridspacechanged>(cells(t.theirs, {s})));
         },
         there, "owner's GUID"},
        {"a negative countdown", cellsof(theirs, {with(good, [](space& s) { s.explodecountdown = -1; })}), there,
         "count out of range"},
        {"a huge fall speed", cellsof(theirs, {with(good, [](space& s) { s.fallspeed = 0x7fffffff; })}), there,
         "out of range"},
        {"a far offset", cellsof(theirs, {with(good, [](space& s) { s.yoffset = -2000000; })}), there, "out of range"},
        {"locked 2", cellsof(theirs, {with(good, [](space& s) { s.locked = 2; })}), there, "neither 0 nor 1"},
        {"a score of this machine's player", score(myplayer), there, "one of this machine's"},
        {"a score of machine 3's player from machine 2", score(thirdplayer), there, "not the sender's"},
        {"a score of machine 2's player from machine 3", score(theirplayer), elsewhere, "not the sender's"},
        {"a score past the largest", scoreof(theirplayer, game_player::maxscore + 1), there, "a score out of range"},
        {"a score below the least", scoreof(theirplayer, -game_player::maxscore - 1), there, "a score out of range"},
        {"the highest score", scoreof(theirplayer, INT_MAX), there, "a score out of range"},
        {"the lowest score", scoreof(theirplayer, INT_MIN), there, "a score out of range"},
        {"state 3", state(theirs, 3), there, "state that does not exist"},
        {"state 9", state(theirs, 9), there, "state that does not exist"},
        {"playing", state(theirs, game_gridstate_playing), there, "a grid state its computer does not send"},
        {"intro", state(theirs, game_gridstate_intro), there, "a grid state its computer does not send"},
        {"paused", state(theirs, game_gridstate_paused), there, "a grid state its computer does not send"},
        {"attract", state(theirs, game_gridstate_attract), there, "a grid state its computer does not send"},
        {"set up", state(theirs, game_gridstate_netsetup), there, "a grid state its computer does not send"},
        {"waiting while it plays", state(theirs, game_gridstate_waiting), there, "no longer waits to begin"},
        {"the end of this machine's grid", state(mine, game_gridstate_finished), there, "one of this machine's"},
        {"the end of machine 2's grid from machine 3", state(theirs, game_gridstate_finished), elsewhere,
         "not the sender's"},
        {"a purchase by this machine's player", purchase([](auto& m, table& t) { m.player = t.myplayer.guid; }), there,
         "one of this machine's"},
        {"a purchase of kind 125", purchase([](auto& m, table&) { m.kind = game_ballkind_speeder; }), there,
         "not a powerup"},
        {"a purchase of kind 99", purchase([](auto& m, table&) { m.kind = game_ballkind_wildcard; }), there,
         "not a powerup"},
        {"a purchase for a grid nobody has", purchase([&](auto& m, table&) { m.target = nobody; }), there,
         "target's GUID"},
        {"placement 3", purchase([](auto& m, table&) { m.placement = 3; }), there, "placement"},
        {"column 6 of 6", purchase([](auto& m, table&) { m.column = 6; }), there, "column outside"},
        {"column -1", purchase([](auto& m, table&) { m.column = -1; }), there, "column outside"},
        {"timer 121", purchase([](auto& m, table&) { m.timer = 121; }), there, "timer"},
        {"a piece of this machine's player", piece([](auto& m, table& t) { m.player = t.myplayer.guid; }), there,
         "one of this machine's"},
        {"a ball right of the piece", piece([](auto& m, table&) {
             // Columns of a piece 3 wide are 0 to 2, so 3 is the first one outside.
             m.entries.push_back({3, 0, 1});
         }),
         there, "outside the piece"},
        {"a ball below the piece", piece([](auto& m, table&) {
             m.entries.push_back({0, 3, 1});
         }),
         there, "outside the piece"},
        {"a piece ball of kind 50", piece([](auto& m, table&) {
             // The position is inside the piece, which leaves the kind as the only fault.
             m.entries.push_back({0, 0, 50});
         }),
         there, "kind that does not exist"},
        {"a piece wider than an array", piece([](auto& m, table&) { m.width = 40; }), there, "size out of range"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh table, so one that did change something could not affect
        // the next.
        table t;
        const table::everything before = t.now();
        grid_test::logcapture log;
        std::unique_ptr<net_message> m = c.message(t);
        m->setfrom(c.from);
        EXPECT_EQ(t.me.receiver.apply(*m), game_netreceiver::dropped) << c.what;
        // The newline in front requires the entry to begin a line of the log, and the rest checks
        // that it names the message class and the sender.
        EXPECT_TRUE(log.has("\ngame_netreceiver::apply: dropped " + std::string(m->getclassname().c_str()) +
                            " from player " + std::to_string(c.from) + ": "))
            << c.what;
        EXPECT_TRUE(log.has(c.why)) << c.what << ": " << grid_test::logcapture::text();
        EXPECT_TRUE(t.now() == before) << c.what << " changed the game";
        EXPECT_TRUE(t.me.frames.empty()) << c.what;
        // The game goes on: the next good message from the owner is applied.
        net_message_game_scorechanged fine;
        // Sent by machine 2 even in the cases where machine 3 was the sender, because the player
        // in it belongs to machine 2.
        fine.player = t.theirplayer.guid;
        fine.score = 5;
        EXPECT_EQ(t.apply(std::move(fine), there), game_netreceiver::applied) << c.what;
    }
}

TEST(GameNetReceiver, MessagesOfOtherKindsAreLeftToTheCaller) {
    table t;
    // A message of the base class is no game message. The answer differs from dropped, so the
    // caller can tell one it should handle itself from one that was refused.
    net_message plain;
    EXPECT_EQ(t.me.receiver.apply(plain), game_netreceiver::notingame);
}

} // namespace
