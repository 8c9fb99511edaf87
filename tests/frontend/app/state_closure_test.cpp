// The results screen of a network game: every player ranked (equal scores, players without a
// place), this computer's results kept in its player file, the others' statistics filled in as
// they come, a computer that leaves told in the chat, and the ways on.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app_copies.h"
#include "closure_fixture.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/closure_mplayerdesktop.h"
#include "frontend/closure_playerlistitem.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/state_closure.h"
#include "frontend/teamcfg_owner.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"
#include "platform/input/headless_input.h"
#include "platform/input/key_codes.h"
#include "platform/net/system_messages.h"

namespace {

// The computers of the session by their network player ids.
enum computer : int { here = 1, bravo = 2, charlie = 3 };

// One seat of the list given to fill. A seat's place in the list matters, as a team's seats must
// follow each other and equal scores are ranked by the order in which the players were added.
struct seat {
    const char* team;
    const char* player;
    int computer;
    int score;
};

// A test calls fill first, then enter, and may use desktop, list, row and lastchat only after
// that, since the results screen exists from enter on. Changes to players, ranks or the player
// file that the screen should start with go between fill and enter.
class StateClosure : public app_test::ClosureTest {
protected:
    // One team with one grid per seat (seats of a team in a row share its grid), ranked by score.
    void fill(const std::vector<seat>& seats) {
        game_teamlist& teams = app->getteamlist();
        // These hold the team and grid made last, and a seat joins them only when its team name is
        // that of the seat before. Red, Red, Blue gives two teams, but Red, Blue, Red would give
        // three.
        game_team* team = nullptr;
        game_grid* grid = nullptr;
        for (const seat& s : seats) {
            // Every object in its computer's name, as the team configuration makes them.
            if (!team || team->name != s.team) {
                team = teams.addteam();
                team->name = s.team;
                team->remote = s.computer != here;
                team->guid = teamcfg_makeguid(s.computer);
                ASSERT_EQ(team->loadskin(skin()), 0);
                grid = team->addgrid();
                grid->attach(team);
                grid->remote = s.computer != here;
                grid->guid = teamcfg_makeguid(s.computer);
            }
            // The list takes ownership of the player and hands back a plain pointer. The unchecked
            // cast holds because the object was made as a game_player in this same line.
            auto* p = static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()));
            p->attach(grid);
            p->name = s.player;
            p->remote = s.computer != here;
            // Players of this computer all get the same file name, so two local seats, such as Ann
            // and Abe, share one file. Remote players get none.
            if (!p->remote) p->playerfile = "P00001.PLR";
            p->guid = teamcfg_makeguid(s.computer);
            // The reset comes before the score, so that the score given by the seat is what stays.
            p->result.reset();
            p->result.score = s.score;
            // The owner is kept apart from the player's guid, and it is what a sender is held
            // against: statistics for Bob that come from charlie must change nothing.
            teams.setownerid(p->guid, s.computer);
        }
        // Ranks need the scores of the whole list, so they are worked out once, after the last
        // seat. A test that wants another rank sets it after fill.
        teams.recalcranks();
    }
    // The shipped default skin in the game folder, drawn once for the suite.
    uti_string skin() {
        const std::string path = dir + "/default.skn";
        // The copy is skipped when the file is there, because copy_file fails on an existing
        // target and a test may call fill more than once.
        if (!std::filesystem::exists(path)) std::filesystem::copy_file(app_test::defaultskin(), path);
        return "default.skn";
    }
    // The end of the network game, as every grid's sequence has run.
    void endgame() {
        app->setgametype(game_gametype_network);
        game_teamlist& teams = app->getteamlist();
        // Each grid is put at the very end of its closing sequence, finished and with its clock at
        // the full length, so that the check below finds no grid to wait for and no frames have to
        // be played.
        for (game_grid* grid : teams.grids()) {
            grid->state = game_gridstate_finished;
            grid->gameoverclock = game_grid::sequencelength;
        }
        // The mark of an ended game is cleared before the check, so that a second game in the same
        // test can end too.
        teams.setgameended(false);
        teams.checkgameend();
    }
    void enter() {
        // This computer's players keep their games in a file that takes them.
        if (!std::filesystem::exists(dir + "/P00001.PLR")) writeplayer("P00001.PLR", "Ann", "PORT0001.s16");
        endgame();
        // The change of screen is looked for after a few frames, as the state machine runs with
        // them. The method returns void because the ASSERT macros need that.
        frames(3);
        ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->getclosure());
        ASSERT_NE(desktop(), nullptr);
    }
    closure_mplayerdesktop* desktop() { return app->getclosure().getdesktop(); }
    gui_fancylistbox& list() { return *desktop()->getlist(); }
    // Rows count from 0 in order of place, not in the order of the seats. The index must be below
    // the item count, as the result of the cast is used without a check.
    closure_playerlistitem& row(int i) { return *dynamic_cast<closure_playerlistitem*>(list().getitem(i)); }
    game_player* player(const char* name) {
        // The list gives null past its last player, which ends the loop. The first player of that
        // name wins, so names in a test should differ, and callers use the result unchecked, so
        // the name must be in the list.
        for (int i = 0; game_player* p = app->getteamlist().getplayer(i); ++i)
            if (p->name == name) return p;
        return nullptr;
    }
    std::string lastchat() {
        auto* chat = dynamic_cast<gui_fancylistbox*>(desktop()->getchild("IDC_CHAT_LIST"));
        // The newest line is the last item. A missing chat list or one without lines gives an
        // empty text, so a comparison fails instead of reading item -1.
        return chat && chat->getitemcount() ? chat->getitem(chat->getitemcount() - 1)->getcolumntext(0).c_str() : "";
    }
    // Statistics as a computer sends them.
    void send(const char* name, int from, int score, const char* portrait) {
        // The message goes straight to the screen, without being serialized. The sender is given
        // apart from the player, so a test can let one computer speak for another's player.
        net_message_closure_stats m;
        m.player = player(name)->guid;
        m.result.score = score;
        m.result.piecesdropped = 10;
        // The air time differs from the play time on purpose: ten pieces over 4 seconds make 2.50
        // a second, while over these 3 they would make 3.33.
        m.result.totalairtime = 3;
        m.result.seconds = 4;
        m.portraitfile = portrait;
        m.setfrom(from);
        app->getclosure().apply(m);
    }
};

TEST_F(StateClosure, EveryPlayerIsListedByPlaceWithOnlyThisComputersStatisticsAtFirst) {
    writeplayer("P00001.PLR", "Ann", "PORT0001.s16");
    // Ann and Bob score alike: the later one in the list places better.
    fill({{"Red", "Ann", here, 500},
          {"Blue", "Bob", bravo, 500},
          {"Green", "Cid", charlie, 900},
          {"Green", "Dee", charlie, 100},
          {"Gold", "Eve", bravo, 50}});
    // A player that never got a place still belongs to the game.
    player("Dee")->result.rank = 0;
    enter();
    struct Want {
        const char* player;
        const char* team;
        int rank;
        bool received;
    } want[] = {{"Cid", "Green", 1, false},
                {"Bob", "Blue", 2, false},
                {"Ann", "Red", 3, true},
                {"Eve", "Gold", 5, false},
                {"Dee", "Green", 5, false}};
    ASSERT_EQ(list().getitemcount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(want[i].player);
        EXPECT_STREQ(row(i).getplayername().c_str(), want[i].player);
        EXPECT_STREQ(row(i).getteamname().c_str(), want[i].team);
        EXPECT_EQ(row(i).getrank(), want[i].rank);
        EXPECT_EQ(row(i).isreceived(), want[i].received);
        // The row must point at the very player in the team list, not at a copy, as later
        // statistics are written there.
        EXPECT_EQ(row(i).getplayer(), player(want[i].player));
    }
    EXPECT_EQ(list().getselectedindex(), 0);
    EXPECT_NE(app->getclosure().getcrown(), nullptr) << "rank 1 has its crown";
    // This computer's player keeps the game in its file.
    game_playerfile ann;
    ASSERT_EQ(ann.load("P00001.PLR"), 0);
    // The file starts without games, so exactly one means that the result was added once, not on
    // several frames.
    ASSERT_EQ(ann.results.size(), 1u);
    EXPECT_EQ(ann.results[0]->score, 500);
}

TEST_F(StateClosure, AnotherComputersStatisticsFillItsRowOnly) {
    fill({{"Red", "Ann", here, 500}, {"Blue", "Bob", bravo, 700}, {"Green", "Cid", charlie, 900}});
    enter();
    // Bob's 700 lies between 900 and 500, so he is row 1. The reference is kept over the messages
    // below, which works because a row is filled in where it stands.
    closure_playerlistitem& bob = row(1);
    ASSERT_STREQ(bob.getplayername().c_str(), "Bob");
    // From the wrong computer, for nobody, with a path for a portrait: nothing changes.
    send("Bob", charlie, 1, "PORT0003.s16");
    send("Bob", bravo, 1, "..\\PORT0003.s16");
    net_message_closure_stats nobody;
    nobody.player = plat::Guid{0x77, 0, 0, {}};
    nobody.setfrom(bravo);
    app->getclosure().apply(nobody);
    EXPECT_FALSE(bob.isreceived());
    // Both refused messages carried a score of 1. The old 700 shows that a bad portrait name turns
    // away the whole message, not just the portrait.
    EXPECT_EQ(player("Bob")->result.score, 700);

    send("Bob", bravo, 720, "PORT0003.s16");
    EXPECT_TRUE(bob.isreceived());
    // The same address, not just equal values: the row shows the player's own result, so the two
    // cannot drift apart.
    EXPECT_EQ(bob.getresult(), &player("Bob")->result);
    EXPECT_EQ(player("Bob")->result.score, 720);
    ASSERT_NE(bob.getrecord(), nullptr);
    EXPECT_STREQ(bob.getrecord()->getportraitfile().c_str(), "PORT0003.s16");
    EXPECT_NE(bob.getrecord()->getportrait(), nullptr);
    EXPECT_FALSE(row(0).isreceived()) << "Cid's computer sent nothing yet";
    uti_string lines[closure_playerlistitem::statslines];
    closure_playerlistitem::describe(*bob.getresult(), lines);
    EXPECT_STREQ(lines[0].c_str(), "Final Score: 720");
    EXPECT_STREQ(lines[2].c_str(), "Balls/pieces placed: 0/10, avg: 2.50 pieces / sec");
}

TEST_F(StateClosure, TheStatisticsLinesShowEveryCounter) {
    game_gameresult r;
    r.reset();
    r.score = 42, r.startinglevel = 2, r.highestlevel = 7, r.ballsplaced = 30, r.piecesdropped = 12;
    r.benevolentused = 1, r.malevolentused = 2, r.otherused = 3, r.pointsspent = 400;
    // The time is 3600 + 120 + 3 = 3723 seconds, so 12 pieces come to about 0.003 a second, shown
    // as 0.00. The powerups are 1 + 2 + 3 = 6.
    r.hours = 1, r.minutes = 2, r.seconds = 3;
    uti_string lines[closure_playerlistitem::statslines];
    closure_playerlistitem::describe(r, lines);
    const char* const want[] = {
        "Final Score: 42", "Starting speed level: 2, ending: 7", "Balls/pieces placed: 30/12, avg: 0.00 pieces / sec",
        "Powerups used: 6 (1 bene, 2 male, 3 other), total cost: 400", "Total play time: 1 hrs, 2 mins, 3 secs"};
    // The expected texts are read up to statslines, so a line added to the statistics needs its
    // text in the array above.
    for (int i = 0; i < closure_playerlistitem::statslines; ++i) EXPECT_STREQ(lines[i].c_str(), want[i]);
}

// Another computer's counters come in inside what a game counts, whatever its message holds, and
// its row adds them up as they are shown.
TEST_F(StateClosure, APeersPowerupCountersComeInInsideAndAddUp) {
    fill({{"Red", "Ann", here, 500}, {"Blue", "Bob", bravo, 700}});
    enter();
    net_message_closure_stats sent;
    sent.player = player("Bob")->guid;
    // One counter too large, one in range and one negative. Reading brings them to 99999999, 1 and
    // 0, which add up to the 100000000 expected below.
    sent.result.benevolentused = INT32_MAX, sent.result.malevolentused = 1, sent.result.otherused = -5;
    // serialize allocates the buffer and leaves it to the caller, who gives it back with free.
    unsigned char* data = nullptr;
    int length = 0;
    ASSERT_EQ(sent.serialize(data, length), 0);
    net_message_closure_stats got;
    // The outcome is kept and checked after the buffer is freed, since a failed ASSERT leaves the
    // test at once.
    const int read = got.deserialize(data, length);
    std::free(data);
    ASSERT_EQ(read, 0);
    got.setfrom(bravo);
    app->getclosure().apply(got);
    closure_playerlistitem& bob = row(0);
    ASSERT_STREQ(bob.getplayername().c_str(), "Bob");
    ASSERT_TRUE(bob.isreceived());
    uti_string lines[closure_playerlistitem::statslines];
    closure_playerlistitem::describe(*bob.getresult(), lines);
    EXPECT_STREQ(lines[3].c_str(), "Powerups used: 100000000 (99999999 bene, 1 male, 0 other), total cost: 0");
    EXPECT_NE(logtext().find("teamcfg_payloadreader::readresult: the game of "), std::string::npos) << logtext();

    // A game's own counters (this computer's) are added wide.
    game_gameresult own;
    own.reset();
    // The sum is 2147483647 + 2147483647 + 2 = 4294967296, one more than 32 bits can hold, so
    // adding in int or unsigned would not give the text below.
    own.benevolentused = INT32_MAX, own.malevolentused = INT32_MAX, own.otherused = 2;
    closure_playerlistitem::describe(own, lines);
    EXPECT_STREQ(lines[3].c_str(),
                 "Powerups used: 4294967296 (2147483647 bene, 2147483647 male, 2 other), total cost: 0");
}

TEST_F(StateClosure, ThePieceRateIsOverTheWholePlayTime) {
    // Air time is given in three cases where dividing by it would show: 10 over 20 would be 0.50,
    // not 0.33, and 90 over 60 would be 1.50, not 1.00. The last case has no play time at all and
    // must give 0.00 rather than divide by zero.
    const struct {
        int pieces, airtime, hours, minutes, seconds;
        const char* line;
    } cases[] = {
        // Ten pieces in a 30 s game, 2 s of each in the air: a third of a piece a second.
        {10, 20, 0, 0, 30, "Balls/pieces placed: 40/10, avg: 0.33 pieces / sec"},
        {90, 60, 0, 1, 30, "Balls/pieces placed: 40/90, avg: 1.00 pieces / sec"},
        {7200, 0, 1, 0, 0, "Balls/pieces placed: 40/7200, avg: 2.00 pieces / sec"},
        {5, 4, 0, 0, 0, "Balls/pieces placed: 40/5, avg: 0.00 pieces / sec"},
    };
    for (const auto& c : cases) {
        game_gameresult r;
        r.reset();
        r.ballsplaced = 40, r.piecesdropped = c.pieces, r.totalairtime = c.airtime;
        r.hours = c.hours, r.minutes = c.minutes, r.seconds = c.seconds;
        uti_string lines[closure_playerlistitem::statslines];
        closure_playerlistitem::describe(r, lines);
        EXPECT_STREQ(lines[2].c_str(), c.line);
    }
}

TEST_F(StateClosure, AComputerLeavingAndChatShowInTheChat) {
    fill({{"Red", "Ann", here, 500}, {"Green", "Cid", charlie, 900}});
    enter();
    // The message is built as bytes and read back, so the test covers the decoding a real one goes
    // through as well as what the screen does with it.
    const auto gone = plat::net::encode_destroy_player({charlie, plat::net::player_type_player, "Charlie", "Charlie"});
    net_message_destroyplayerorgroup left;
    ASSERT_EQ(left.deserialize(gone.data(), int(gone.size())), 0);
    app->getclosure().apply(left);
    EXPECT_EQ(lastchat(), "Computer \"Charlie\" left!");
    EXPECT_FALSE(row(0).isreceived()) << "its player stays listed";
    EXPECT_TRUE(row(0).hasleft()) << "without waiting for its statistics";
    EXPECT_FALSE(row(1).hasleft());

    const auto said = plat::net::encode_chat(charlie, 0, "gg");
    net_message_chat chat;
    ASSERT_EQ(chat.deserialize(said.data(), int(said.size())), 0);
    app->getclosure().apply(chat);
    EXPECT_EQ(lastchat(), "gg") << "a sender no longer in the session has no name";

    gui_window* box = desktop()->getchild("IDC_CHAT_TEXT");
    ASSERT_NE(box, nullptr);
    box->lbuttondown(0, 0);
    box->settext("well played");
    EXPECT_TRUE(desktop()->onok());
    EXPECT_EQ(lastchat(), "(local): well played") << "no session: the line stays here";
    EXPECT_STREQ(box->gettext().c_str(), "");
}

TEST_F(StateClosure, ARowOpensItsSummary) {
    writeplayer("P00001.PLR", "Ann", "PORT0001.s16");
    fill({{"Red", "Ann", here, 500}, {"Green", "Cid", charlie, 900}});
    enter();
    closure_gamesummarywin* summary = app->getclosure().getsummary();
    ASSERT_NE(summary, nullptr);
    // Cid's statistics are not here: nothing to show.
    list().selectitem(0);
    // The command does not say which row is meant; the list's selection does, so selectitem has to
    // come first. A summary without a parent is one that is not shown.
    desktop()->oncommand(&list(), GUI_CMD_SELECTEDAGAIN, 0);
    EXPECT_EQ(summary->getparent(), nullptr);
    // Ann's game from her file, with only OK after a network game.
    list().selectitem(1);
    desktop()->oncommand(&list(), GUI_CMD_SELECTEDAGAIN, 0);
    EXPECT_EQ(summary->getparent(), desktop());
    EXPECT_TRUE(summary->isfromfile());
    ASSERT_NE(summary->getresult(), nullptr);
    EXPECT_EQ(summary->getresult()->score, 500);
    EXPECT_FALSE(summary->getchild("IDC_OK")->ishidden());
    EXPECT_TRUE(summary->getchild("IDC_GOBACK")->ishidden());
    summary->oncommand(summary->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    EXPECT_EQ(summary->getparent(), nullptr);
}

// A result the player file cannot take is said in a box once the screen is up, naming the file
// and why; the player's row still shows the game, and its score may enter the high scores.
TEST_F(StateClosure, AResultThePlayerFileCannotTakeIsToldAndItsScoreStillPlaces) {
    writeplayer("P00001.PLR", "Ann", "PORT0001.s16");
    // The mode changes after the file is written and before enter, where the end of the game tries
    // to add its result.
    ASSERT_EQ(::chmod((dir + "/P00001.PLR").c_str(), 0444), 0);
    fill({{"Red", "Ann", here, 1200}, {"Green", "Cid", charlie, 900}});
    std::string told;
    int frame = 0;
    // The hook replaces the one that moved the clock, so it has to advance the time itself. It
    // holds references to told and frame, and is replaced again before they go out of scope. It is
    // set before enter because the box comes up during the frames run there.
    app->setframehook([&] {
        clock.advance(14);
        gui_window* label = app->getmsgbox()->getchild("IDC_LBL_1");
        if (told.empty() && label && app->getmsgbox()->getparent()) told = label->gettext().c_str();
        // Answered a few frames after it came up.
        plat::input().headless()->set_key(plat::key::enter, !told.empty() && ++frame % 8 == 4);
    });
    enter();
    frames(20);
    app->setframehook([this] { clock.advance(14); });
    plat::input().headless()->set_key(plat::key::enter, false);
    // The box breaks its text into lines; with spaces for the breaks, the comparison does not
    // depend on where they fall.
    std::replace(told.begin(), told.end(), '\n', ' ');
    EXPECT_EQ(told, "The player file P00001.PLR could not be written (it is read-only). The game is not kept in the "
                    "player's statistics.");
    EXPECT_EQ(app->getmsgbox()->getparent(), nullptr) << "answered";
    // Ann's row opens the game she played, not her file's last one, and it places.
    list().selectitem(0);
    desktop()->oncommand(&list(), GUI_CMD_SELECTEDAGAIN, 0);
    closure_gamesummarywin* summary = app->getclosure().getsummary();
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->isfromfile());
    ASSERT_NE(summary->getresult(), nullptr);
    EXPECT_EQ(summary->getresult()->score, 1200);
    EXPECT_EQ(summary->getplace(), 1);
    // OK is what enters the score into the high scores, so the list is looked at after this click.
    summary->oncommand(summary->getchild("IDC_OK"), GUI_CMD_CLICK, 0);
    ASSERT_EQ(app->getconfig().highscores.size(), 1u);
    EXPECT_EQ(app->getconfig().highscores[0].score, 1200);
    ::chmod((dir + "/P00001.PLR").c_str(), 0644);
    game_playerfile ann;
    ASSERT_EQ(ann.load("P00001.PLR"), 0);
    EXPECT_TRUE(ann.results.empty()) << "the file as it was";
}

TEST_F(StateClosure, TheTitleScreenStartsAfreshAndTheTeamConfigurationWithTheGamesTeams) {
    const struct {
        const char* button;
        bool teamconfig;
    } cases[] = {{"IDC_TITLESCREEN", false}, {"IDC_TEAMCONFIG", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Teams left from before would be counted with the new ones, and the two teams expected
        // below are just those of fill.
        app->getteamlist().clear();
        fill({{"Red", "Ann", here, 500}, {"Green", "Cid", charlie, 900}});
        enter();
        desktop()->oncommand(desktop()->getchild(c.button), GUI_CMD_CLICK, 0);
        frames(3);
        // The two states have different types, so one side is cast to the common base to give the
        // conditional a single type.
        const fsm_state* want = c.teamconfig ? static_cast<fsm_state*>(&app->getteamconfig()) : &app->gettitlescreen();
        EXPECT_EQ(app->getstatemachine()->getcurrentstate(), want);
        EXPECT_EQ(app->getteamlist().countteams(), c.teamconfig ? 2 : 0);
        EXPECT_EQ(app->getclosure().getdesktop(), nullptr);
        EXPECT_EQ(app->getclosure().getsummary(), nullptr);
        // Both passes end on the title screen, so the next one starts from the same state
        // whichever button was tried.
        app->getstatemachine()->gotostate(&app->gettitlescreen());
        frames(3);
    }
}

TEST_F(StateClosure, TheNextConfigurationHasEveryoneStillInTheSessionNoneReady) {
    fill({{"Red", "Ann", here, 500},
          {"Red", "Abe", here, 300},
          {"Blue", "Bob", bravo, 700},
          {"Green", "Cid", charlie, 900}});
    game_teamlist& teams = app->getteamlist();
    // Teams, grids and players are all made ready, so the zeros expected at the end can only come
    // from a reset on the way.
    for (int t = 0; t < teams.countteams(); ++t) teams.getteam(t)->ready = 1;
    for (int g = 0; game_grid* grid = teams.getgrid(g); ++g) grid->ready = 1;
    for (int i = 0; game_player* p = teams.getplayer(i); ++i) p->ready = 1;
    enter();
    // Charlie's computer leaves while the results are up: the team configuration hears of it.
    net_manager* net = app->getnetmanager();
    ASSERT_NE(net, nullptr);
    const auto gone = plat::net::encode_destroy_player({charlie, plat::net::player_type_player, "Charlie", "Charlie"});
    auto left = std::make_unique<net_message_destroyplayerorgroup>();
    ASSERT_EQ(left->deserialize(gone.data(), int(gone.size())), 0);
    std::vector<std::unique_ptr<net_message>> incoming;
    incoming.push_back(std::move(left));
    // The message is queued in the net manager instead of applied by hand, so it reaches the
    // screen the way network messages do, on the next frame. Its ownership goes with the vector.
    net->putback(std::move(incoming));
    frames(1);
    EXPECT_EQ(lastchat(), "Computer \"Charlie\" left!");
    EXPECT_EQ(teams.countteams(), 3) << "the results still show everyone";

    desktop()->oncommand(desktop()->getchild("IDC_TEAMCONFIG"), GUI_CMD_CLICK, 0);
    frames(3);
    ASSERT_EQ(app->getstatemachine()->getcurrentstate(), &app->getteamconfig());
    const char* const names[] = {"Ann", "Abe", "Bob"};
    // Green had Cid alone, so it goes with charlie: three teams become two and four players become
    // three. The counts are asserted first because the lines below use the teams and players by
    // index.
    ASSERT_EQ(teams.countteams(), 2);
    ASSERT_EQ(teams.countplayers(), 3);
    EXPECT_STREQ(teams.getteam(0)->name.c_str(), "Red");
    EXPECT_STREQ(teams.getteam(1)->name.c_str(), "Blue");
    EXPECT_TRUE(teams.getteam(1)->remote);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const game_player* p = teams.getplayer(i);
        EXPECT_STREQ(p->name.c_str(), names[i]);
        // The players stand in the order of the seats, not by score, so Bob, the one remote player
        // left, is at index 2.
        EXPECT_EQ(p->remote, i == 2);
        EXPECT_EQ(p->ready, 0);
        EXPECT_EQ(p->result.score, 0) << "the next game starts from nothing";
        EXPECT_EQ(p->result.rank, 0);
    }
    EXPECT_FALSE(teams.allready());
    for (int t = 0; t < 2; ++t) EXPECT_EQ(teams.getteam(t)->ready, 0);
    for (int g = 0; game_grid* grid = teams.getgrid(g); ++g) EXPECT_EQ(grid->ready, 0);
}

} // namespace
