// What a team configuration refuses from other computers: objects in another computer's name,
// changes to objects that are not the sender's, names, skins and counts out of bounds, and frames
// that do not add up. Each is dropped with a log line, and nothing changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "engine/net/log_capture.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/net_message_teamcfg_startgame.h"
#include "frontend/teamcfg/teamcfg_fixture.h"

namespace {

using namespace teamcfg_test;

// A computer of the session without a team configuration: it sends what a test makes it send.
struct intruder {
    // Only borrowed: the net_manager owns the transport. It is set when the manager calls the
    // factory given to it in makeintruder, so sendraw cannot be used before that.
    plat::net::HubTransport* transport = nullptr;
    std::unique_ptr<net_manager> net;
    // Given by the session when the player is added. Raw frames use it as their sender, and GUIDs
    // made from it count as the intruder's own.
    int id = 0;

    // The second -1 sends to everyone, where sendto names one receiver. A result of 0 means that
    // the message was sent.
    void send(const net_message& m) { EXPECT_EQ(net->send(&m, -1, -1, true), 0); }
    void sendto(const net_message& m, int to) { EXPECT_EQ(net->send(&m, -1, to, true), 0); }
    // Goes past the net_manager straight to the transport, so a frame can be something no message
    // object would write: cut short, too long, of an unknown id, or shorter than an id.
    void sendraw(const bytes& frame) {
        EXPECT_EQ(transport->send(id, plat::net::all_players, plat::net::send_guaranteed, frame.data(),
                                  static_cast<uint32_t>(frame.size())),
                  0);
    }
};

class TeamConfigChecks : public TeamConfigTest {
protected:
    // Stays null in a test that makes no intruder. There is room for one: a second makeintruder
    // would replace the first without its uninit.
    std::unique_ptr<intruder> mallory;

    // The intruder leaves the network before the base class takes down the rest of the fixture.
    void TearDown() override {
        if (mallory) mallory->net->uninit();
        TeamConfigTest::TearDown();
    }
    // Joins the session (or hosts it when it is the first).
    intruder& makeintruder(bool hosts) {
        // The factory below keeps the plain pointer. It stays valid because the object lives on
        // the heap and belongs to the fixture.
        mallory = std::make_unique<intruder>();
        intruder* m = mallory.get();
        m->net = std::make_unique<net_manager>([this, m] {
            auto t = std::make_unique<plat::net::HubTransport>(hub);
            // Remembered before the return hands ownership to the manager.
            m->transport = t.get();
            return t;
        });
        // The order counts: the manager is initialised, then gets its service provider, then hosts
        // or joins, and only then adds the player whose id the tests need.
        m->net->init(application);
        m->net->setserviceprovider(m->net->getserviceproviders().at(0));
        if (hosts) {
            m->net->host(8, "game");
        } else {
            std::vector<net_session> found;
            m->net->searchforsessions(found);
            // An ASSERT would not compile here, since it returns nothing from a function that
            // returns a reference. So the failure is recorded and the next line keeps an empty
            // list from being indexed.
            EXPECT_FALSE(found.empty());
            if (!found.empty()) m->net->join(found[0]);
        }
        // The id starts at 0 and is filled in by addplayer, which is why it is read from this
        // object afterwards.
        net_player me{0, "Mallory", "", true};
        m->net->addplayer(me);
        m->id = me.m_id;
        return *m;
    }
    // Frames until every computer with a configuration has seen the intruder's chat text.
    bool arrived(intruder& m) {
        // Counts on over all calls, so no marker can be mistaken for the chat text of an earlier
        // one.
        static int serial = 0;
        const std::string marker = "done " + std::to_string(++serial);
        // The marker goes out after the messages under test and relies on arriving after them.
        // Once a computer shows it, that computer has dealt with everything the intruder sent
        // before.
        EXPECT_EQ(m.net->sendchatmessage(marker.c_str(), -1, -1), 0);
        return rununtil([&] {
            for (auto& c : computers) {
                const auto& chats = c->screen().chats;
                if (std::find(chats.begin(), chats.end(), marker) == chats.end()) return false;
            }
            return true;
        });
    }
};

// Builds a frame as it travels: the id as a little-endian int32, then the payload. A test can then
// cut it or add to it before sendraw sends it.
template <class M>
bytes frameof(int id, const M& m) {
    return teamcfg_test::join({le(id), payload(m)});
}

// Alpha and Bravo first agree on one configuration, and a picture of it is kept. Each case adds a
// frame and the line both must log for it. All frames are sent in one go, and afterwards the lines
// are counted and the pictures compared.
TEST_F(TeamConfigChecks, ForgedAndDamagedMessagesChangeNothing) {
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    game_grid* full = red->getgrid(0);
    // Three more beside Ann make four, which fills the grid and the game at once.
    for (const char* name : {"Al", "Amy", "Art"})
        a.state->addplayer(full, name, playerfile(std::string(name) + ".PLR", name).c_str(), {}, false);
    computer& b = join("Bravo");
    intruder& m = makeintruder(false);
    ASSERT_TRUE(settlejoins());
    // Both must know the intruder as a player first, or its frames would come from a sender they
    // cannot place.
    ASSERT_TRUE(rununtil([&] { return a.net->getplayerindex(m.id) >= 0 && b.net->getplayerindex(m.id) >= 0; }));
    // Alpha's four are all the players a game takes: Bravo's grid has none.
    game_team* blue = b.state->addteam("Blue", "paper.skn", {}, false);
    ASSERT_TRUE(blue);
    const game_rules bluerules;
    ASSERT_TRUE(b.state->addgrid(blue, &bluerules, {}, false));
    ASSERT_TRUE(settleall());
    const picture before = pictureof(a.teams);
    // Both must hold the same objects before the frames go out; otherwise one picture could not
    // serve for both at the end.
    ASSERT_EQ(pictureof(b.teams), before);
    const plat::Guid bgrid = blue->getgrid(0)->guid;
    const plat::Guid aplayer = full->players[0]->asowner()->guid;

    struct Case {
        const char* what;
        bytes frame;
        std::string line; // logged by both computers
    };
    std::vector<Case> cases;
    // Takes the frame by value, so each case keeps its own bytes and the message objects below can
    // be changed and used again.
    auto add = [&](const char* what, bytes frame, const std::string& line) {
        cases.push_back({what, std::move(frame), line});
    };
    // Name and skin are acceptable, so in these cases the GUID alone decides.
    auto team = [&](const plat::Guid& g, const char* skin) {
        net_message_teamcfg_addteam t;
        t.team = g;
        t.name = "Evil";
        t.skinfile = skin;
        return frameof(4097, t);
    };
    // teamcfg_makeguid puts the given computer's id into a new GUID. The sender is the intruder,
    // so an id of Bravo's does not match it.
    add("a team in Bravo's name", team(teamcfg_makeguid(b.id), "paper.skn"), "an object in another computer's name");
    add("a team in a name of no computer", team(teamcfg_makeguid(999), "paper.skn"),
        "an object in another computer's name");
    // An id with no payload makes a message with its initial values, so this frame reaches the
    // configuration as a team with a zero GUID.
    add("a team without a GUID", le(4097), "a zero GUID");
    // Red is Alpha's team, yet the line expected is the one for a taken GUID and not the one for
    // another computer's name. Keep that order of checks, or the counts below change.
    add("a team of a GUID that is taken", team(red->guid, "paper.skn"), "the GUID is taken");
    // GUIDs are unique over all kinds of objects: a grid's cannot serve for a team either.
    add("a grid's GUID for a team", team(full->guid, "paper.skn"), "the GUID is taken");

    net_message_teamcfg_addgrid grid;
    grid.grid = teamcfg_makeguid(m.id);
    // A new GUID that no team was made with. The grid's own GUID is in order, so only the missing
    // team is at fault.
    grid.team = teamcfg_makeguid(a.id);
    add("a grid on a team that is not there", frameof(4098, grid), "no team has the GUID");
    // Now the team exists and the grid's GUID is the wrong part. Each case breaks one thing, so
    // that its log line is certain.
    grid.team = red->guid;
    grid.grid = teamcfg_makeguid(a.id);
    add("a grid in Alpha's name", frameof(4098, grid), "an object in another computer's name");

    net_message_teamcfg_addplayer player;
    player.player = teamcfg_makeguid(m.id);
    player.grid = full->guid;
    player.name = "Fifth";
    // The game has its four players as well, but the grid's own limit is the one reported, so it
    // is checked first.
    add("a fifth player on a grid", frameof(4099, player), "the grid is full");
    player.grid = teamcfg_makeguid(b.id);
    add("a player on a grid that is not there", frameof(4099, player), "no grid has the GUID");

    net_message_teamcfg_removeteam removeteam;
    removeteam.team = red->guid;
    add("removing Alpha's team", frameof(4100, removeteam), "the object is not the sender's");
    net_message_teamcfg_removegrid removegrid;
    removegrid.grid = bgrid;
    add("removing Bravo's grid", frameof(4101, removegrid), "the object is not the sender's");
    net_message_teamcfg_removeplayer removeplayer;
    removeplayer.player = aplayer;
    add("removing Alpha's player", frameof(4102, removeplayer), "the object is not the sender's");
    net_message_teamcfg_setteamrules rules;
    rules.team = blue->guid;
    // A changed value, so that rules taken over by mistake would show in the pictures.
    rules.rules.width = 3;
    add("Bravo's rules", frameof(4103, rules), "the object is not the sender's");
    net_message_teamcfg_setready ready;
    ready.object = full->guid;
    ready.ready = 1;
    add("Alpha's grid ready", frameof(4104, ready), "the object is not the sender's");
    // This GUID is in use, but by a player, and only teams and grids can be ready.
    ready.object = aplayer;
    add("a player ready", frameof(4104, ready), "no team or grid has the GUID");
    net_message_teamcfg_startgame start;
    // A time a countdown may have, so the refusal can only come from who sent it.
    start.msleft = 500;
    add("a start from who does not host", frameof(4105, start), "the countdown is the host's");

    // What the makers refuse never reaches the configuration.
    bytes cut = team(teamcfg_makeguid(m.id), "paper.skn");
    // Takes the last letter of the skin's name. The GUID is the intruder's own, so the frame would
    // be accepted at full length.
    cut.resize(cut.size() - 1);
    add("an addteam cut short", cut, "construct message ID 4097");
    add("an addgrid with a byte too many", teamcfg_test::join({frameof(4098, grid), {0}}), "construct message ID 4098");
    add("an unknown id", teamcfg_test::join({le(4500), bytes(8, 1)}), "construct message ID 4500");
    // Id 5 lies in the range kept for the session itself, so it is refused whatever its payload
    // holds.
    add("a session report from a player", teamcfg_test::join({le(5), bytes(20, 0)}),
        "only the session sends ids below 4096");
    // One byte fewer than an id needs.
    add("three bytes", {1, 2, 3}, "shorter than its id");

    log_capture log;
    for (const Case& c : cases) m.sendraw(c.frame);
    ASSERT_TRUE(arrived(m));
    // Cases can share a line, so the expected count is twice the number of cases with the same
    // text, once for each computer. "an object in another computer's name" stands in three cases
    // and must be logged six times.
    for (const Case& c : cases)
        EXPECT_EQ(
            log.count(c.line), 2 *
                                   [&] {
                                       int same = 0;
                                       for (const Case& o : cases) same += o.line == c.line;
                                       return same;
                                   }())
            << c.what;
    EXPECT_EQ(pictureof(a.teams), before) << describe(pictureof(a.teams));
    EXPECT_EQ(pictureof(b.teams), before);
    // Nothing refused made a line in a chat box.
    for (computer* k : {&a, &b})
        for (const std::string& l : k->screen().lines) EXPECT_EQ(l.find("by Mallory"), std::string::npos) << l;
    // Neither the forged ready flag nor the forged start time may have set a countdown going.
    EXPECT_FALSE(a.state->countdownrunning() || b.state->countdownrunning());
    EXPECT_FALSE(a.hooks.games || b.hooks.games);
}

// A skin another computer names by a path, an archive member or anything but a skin's bare file
// name is never opened: its team keeps its place with the default skin.
TEST_F(TeamConfigChecks, ASkinIsOpenedOnlyByItsBareName) {
    ASSERT_EQ(mkdir("sub", 0700), 0);
    // The file exists and holds a real skin, so opening the path would succeed. Only then does
    // finding the default skin prove that it was not opened.
    writeskin("sub/evil.skn", "Evil");
    // A skin's contents under another extension: the name decides, not what is in the file.
    writeskin("evil.txt", "Evil");
    computer& a = join("Alpha");
    intruder& m = makeintruder(false);
    ASSERT_TRUE(rununtil([&] { return a.net->getplayerindex(m.id) >= 0; }));
    // Covers folders with either slash, a parent folder, an archive member, a drive letter, a
    // wrong extension, a name that is only an extension, an empty name and one with a leading dot.
    // The index pairs each entry with its GUID in the checks below.
    const char* skins[] = {"sub/evil.skn",       "sub\\evil.skn", "./sub/evil.skn", "../evil.skn", "~\\evil.skn",
                           "title.brx|evil.skn", "C:evil.skn",    "evil.txt",       ".skn",        "",
                           ".evil.skn"};
    log_capture log;
    std::vector<plat::Guid> guids;
    for (const char* skin : skins) {
        net_message_teamcfg_addteam t;
        t.team = teamcfg_makeguid(m.id);
        t.name = skin;
        t.skinfile = skin;
        guids.push_back(t.team);
        m.send(t);
    }
    // The counterpart: a bare name in capitals is accepted and kept in the spelling it was sent
    // in.
    net_message_teamcfg_addteam good;
    good.team = teamcfg_makeguid(m.id);
    good.name = "Good";
    good.skinfile = "PAPER.SKN";
    m.send(good);
    ASSERT_TRUE(arrived(m));
    for (size_t i = 0; i < guids.size(); ++i) {
        game_team* t = a.teams.findteambyguid(guids[i]);
        // The team itself must be there. A bad skin name costs it the skin, not its place.
        ASSERT_TRUE(t) << skins[i];
        EXPECT_STREQ(t->getskinfile().c_str(), "default.skn") << skins[i];
    }
    EXPECT_EQ(log.count("is no skin's bare file name; default.skn is used."), int(guids.size()));
    ASSERT_TRUE(a.teams.findteambyguid(good.team));
    EXPECT_STREQ(a.teams.findteambyguid(good.team)->getskinfile().c_str(), "PAPER.SKN");
}

TEST_F(TeamConfigChecks, OneComputerHasAtMostSixteenOfAKind) {
    computer& a = join("Alpha");
    intruder& m = makeintruder(false);
    ASSERT_TRUE(rununtil([&] { return a.net->getplayerindex(m.id) >= 0; }));
    log_capture log;
    // The <= is meant: it sends one team more than allowed, numbered 0 to 16, and the last is the
    // one refused.
    for (int i = 0; i <= state_teamconfig::maxperowner; ++i) {
        net_message_teamcfg_addteam t;
        t.team = teamcfg_makeguid(m.id);
        t.name = ("Team " + std::to_string(i)).c_str();
        t.skinfile = "paper.skn";
        m.send(t);
    }
    ASSERT_TRUE(arrived(m));
    // Alpha has made no team of its own, so all those counted are the intruder's.
    EXPECT_EQ(a.teams.countteams(), state_teamconfig::maxperowner);
    EXPECT_EQ(log.count("too many objects of one computer"), 1);
    EXPECT_EQ(a.screen().countlines("Team \"Team 0\" added by Mallory."), 1);
    EXPECT_EQ(a.screen().countlines("Team \"Team 16\" added by Mallory."), 0);
}

// A game starts with at most four players: another computer's players past that, on its own
// grid or on another's, are refused.
TEST_F(TeamConfigChecks, PlayersPastTheFourAGameStartsWithAreRefused) {
    computer& a = join("Alpha");
    game_team* red = newteam(a, "Red", "P00001.PLR", "Ann");
    ASSERT_TRUE(red);
    intruder& m = makeintruder(false);
    ASSERT_TRUE(rununtil([&] { return a.net->getplayerindex(m.id) >= 0; }));
    net_message_teamcfg_addteam team;
    team.team = teamcfg_makeguid(m.id);
    team.name = "Many";
    team.skinfile = "paper.skn";
    // Sent before the grid, and the grid before the players, since each is refused when the object
    // it belongs to is not there yet.
    m.send(team);
    net_message_teamcfg_addgrid grid;
    grid.grid = teamcfg_makeguid(m.id);
    grid.team = team.team;
    m.send(grid);
    log_capture log;
    // Ann is the first of four. Three of the intruder's players fit; the fourth is refused
    // although its grid has room, and the fifth is refused on Alpha's grid. That makes two log
    // lines and three chat lines.
    for (const plat::Guid& on : {grid.grid, grid.grid, grid.grid, grid.grid, red->getgrid(0)->guid}) {
        net_message_teamcfg_addplayer player;
        // A new GUID for each player, so none is refused as taken.
        player.player = teamcfg_makeguid(m.id);
        player.grid = on;
        player.name = "Extra";
        m.send(player);
    }
    ASSERT_TRUE(arrived(m));
    EXPECT_EQ(a.teams.countplayers(), state_teamconfig::maxplayers);
    EXPECT_EQ(log.count("the game has 4 players already"), 2);
    EXPECT_EQ(red->getgrid(0)->players.size(), 1u);
    EXPECT_EQ(a.screen().countlines("Player \"Extra\" added to team \"Many\" by Mallory."), 3);
}

// Only the host's countdown counts, within the times a countdown has.
TEST_F(TeamConfigChecks, TheHostAloneCountsDown) {
    // Made first, because it opens the session that Alpha and Bravo then join.
    intruder& host = makeintruder(true);
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    ASSERT_TRUE(rununtil([&] {
        return a.net->getplayerindex(b.id) >= 0 && b.net->getplayerindex(a.id) >= 0 &&
               a.net->getplayerindex(host.id) >= 0 && b.net->getplayerindex(host.id) >= 0;
    }));
    ASSERT_TRUE(newteam(a, "Red", "P00001.PLR", "Ann"));
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    ASSERT_TRUE(settleall());

    log_capture log;
    a.state->setreadyall(true);
    b.state->setreadyall(true);
    // The countdown must already run on both, so that the messages below would have something to
    // change.
    ASSERT_TRUE(rununtil([&] { return a.state->countdownrunning() && b.state->countdownrunning(); }));
    ASSERT_TRUE(settleall());
    // The host has no configuration and sends only what this test sends, so a refused time must
    // leave this number as it is.
    const int before = static_cast<int>(b.screen().countdowns.size());
    net_message_teamcfg_startgame start;
    // Just below zero, just above the longest countdown, and far below zero. Three times on two
    // computers make the six lines counted below.
    for (int ms : {-1, state_teamconfig::countdownstart + 1, -100000}) {
        start.msleft = ms;
        host.send(start);
    }
    // A time that is allowed, so that Bravo can refuse it only because of its sender. It goes to
    // Bravo alone, hence one line.
    start.msleft = 500;
    a.net->send(&start, -1, b.id, true); // Alpha does not host
    ASSERT_TRUE(arrived(host));
    // The marker covers only what the host sent. Alpha's message comes from another sender and
    // needs its own wait.
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(log.count("a time the countdown cannot have"), 6);
    EXPECT_EQ(log.count("the countdown is the host's"), 1);
    EXPECT_EQ(static_cast<int>(b.screen().countdowns.size()), before);
    EXPECT_FALSE(a.hooks.games || b.hooks.games);
    // The host's own count below 1 s starts both.
    host.send(start);
    ASSERT_TRUE(rununtil([&] { return a.hooks.games && b.hooks.games; }));
}

// A host may pass on objects of the other computers, never one in the receiver's own name.
TEST_F(TeamConfigChecks, TheHostPassesOnOthersObjectsButNotTheReceiversOwn) {
    // The difference from the intruder who merely joined is the hosting: there, a team in another
    // computer's name was refused.
    intruder& host = makeintruder(true);
    computer& a = join("Alpha");
    computer& b = join("Bravo");
    ASSERT_TRUE(rununtil([&] {
        return a.net->getplayerindex(b.id) >= 0 && b.net->getplayerindex(a.id) >= 0 &&
               a.net->getplayerindex(host.id) >= 0 && b.net->getplayerindex(host.id) >= 0;
    }));
    ASSERT_TRUE(newteam(a, "Red", "P00001.PLR", "Ann"));
    ASSERT_TRUE(newteam(b, "Blue", "P00002.PLR", "Bob"));
    ASSERT_TRUE(settleall());

    log_capture log;
    net_message_teamcfg_addteam passed;
    // A new GUID in Alpha's name that Alpha never made. It goes to Bravo alone, so only Bravo's
    // view of it is tested.
    passed.team = teamcfg_makeguid(a.id);
    passed.name = "Passed on";
    passed.skinfile = "paper.skn";
    host.sendto(passed, b.id);
    net_message_teamcfg_addteam own;
    // The same message with the receiver's own id in the GUID. A computer makes its own objects
    // itself and takes none of them from outside, not even from the host.
    own.team = teamcfg_makeguid(b.id);
    own.name = "Bravo's own";
    own.skinfile = "paper.skn";
    host.sendto(own, b.id);
    ASSERT_TRUE(arrived(host));
    EXPECT_TRUE(b.teams.findteambyguid(passed.team));
    // Marked as another computer's object, which is what keeps Bravo from removing it below.
    EXPECT_TRUE(b.teams.findteambyguid(passed.team)->remote);
    EXPECT_FALSE(b.teams.findteambyguid(own.team));
    EXPECT_EQ(log.count("an object of no other computer of the session"), 1);
    b.state->removeteam(passed.team); // not Bravo's to remove
    EXPECT_TRUE(b.teams.findteambyguid(passed.team));
}

} // namespace
