// The nine team-configuration messages and the closure statistics on the wire: their bytes field
// by field, their makers, and the payloads a receiver refuses.
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <string>
#include "engine/net/log_capture.h"
#include "frontend/net_message_closure_stats.h"
#include "frontend/net_message_teamcfg_addgrid.h"
#include "frontend/net_message_teamcfg_addplayer.h"
#include "frontend/net_message_teamcfg_addteam.h"
#include "frontend/net_message_teamcfg_removegrid.h"
#include "frontend/net_message_teamcfg_removeplayer.h"
#include "frontend/net_message_teamcfg_removeteam.h"
#include "frontend/net_message_teamcfg_setready.h"
#include "frontend/net_message_teamcfg_setteamrules.h"
#include "frontend/net_message_teamcfg_startgame.h"
#include "frontend/teamcfg/message_bytes.h"
#include "frontend/teamcfg_payloadreader.h"
#include "game/game_player.h"
#include "game/game_rulelimits.h"
#include "game/game_rules.h"

namespace {

using namespace teamcfg_test;

// The fields are chosen so that a little-endian layout of this GUID reads 01, 02, 03 up to 10 in
// hex. A field written in the wrong order or width then shows at once in a failed byte comparison.
const plat::Guid guid_a = {0x04030201, 0x0605, 0x0807, {0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10}};
// The same run with a0 added to every byte. It shares no byte with guid_a, so a message that mixes
// up two GUIDs, such as team and grid, cannot pass.
const plat::Guid guid_b = {0xa4a3a2a1, 0xa6a5, 0xa8a7, {0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf, 0xb0}};

// Rules that differ from the defaults in fields at both ends of the record.
void changerules(game_rules& r) {
    r.name = "Fast";
    r.singleballpercent = 33;
    r.width = 8;
    r.height = 12;
    r.timelimit = 90;
    // An entry deep in the price array, so that a reader or writer which drops the later entries
    // leaves a difference to find.
    r.baseprices[63] = 1234;
}

// Each message is filled here, written, and compared with bytes put together by hand. The bytes
// then go through the maker of their id and are written again. Addteam keeps its GUID unset, so
// its payload must open with 16 zero bytes.
TEST(TeamConfigMessages, EachPayloadHasItsFieldsInTableOrder) {
    net_message_teamcfg_addteam addteam; // a zero GUID
    addteam.name = "Red";
    addteam.skinfile = "a.skn";
    net_message_teamcfg_addgrid addgrid;
    addgrid.grid = guid_a;
    addgrid.team = guid_b;
    changerules(addgrid.rules);
    net_message_teamcfg_addplayer addplayer;
    addplayer.player = guid_b;
    addplayer.grid = guid_a;
    addplayer.name = "Ann";
    net_message_teamcfg_removeteam removeteam;
    removeteam.team = guid_a;
    net_message_teamcfg_removegrid removegrid;
    removegrid.grid = guid_b;
    net_message_teamcfg_removeplayer removeplayer;
    removeplayer.player = guid_a;
    net_message_teamcfg_setteamrules setrules;
    setrules.team = guid_b;
    changerules(setrules.rules);
    net_message_teamcfg_setready setready;
    setready.object = guid_a;
    setready.ready = 1;
    net_message_teamcfg_startgame start;
    start.msleft = 9984;

    // The messages are held by reference, so they must outlive the table. The expected bytes use
    // the same values as set above: change a message and its row changes too, except where a text
    // or number is spelled out in the row.
    struct Case {
        const char* what;
        const net_message& message;
        int id;
        bytes expected;
    } cases[] = {
        {"addteam", addteam, 4097, join({bytes(16, 0), le(3), {'R', 'e', 'd'}, le(5), {'a', '.', 's', 'k', 'n'}})},
        {"addgrid", addgrid, 4098, join({stored(guid_a), stored(guid_b), stored(addgrid.rules)})},
        {"addplayer", addplayer, 4099, join({stored(guid_b), stored(guid_a), text("Ann")})},
        {"removeteam", removeteam, 4100, stored(guid_a)},
        {"removegrid", removegrid, 4101, stored(guid_b)},
        {"removeplayer", removeplayer, 4102, stored(guid_a)},
        {"setteamrules", setrules, 4103, join({stored(guid_b), stored(setrules.rules)})},
        {"setready", setready, 4104, join({stored(guid_a), le(1)})},
        {"startgame", start, 4105, le(9984)},
    };
    for (const Case& c : cases) {
        // The payload is the message without its id. The id is therefore checked on its own, by
        // asking the makers which one stands for this object's type.
        const bytes got = payload(c.message);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(net_message_maker::getidformessage(&c.message), c.id) << c.what;
        // Read back, it writes the same bytes again.
        auto back = received(c.id, got);
        // Ends the test on a refused message, since the next line dereferences the pointer.
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(payload(*back), c.expected) << c.what;
    }
    // The addteam of a three-letter team with a five-letter skin: 32 bytes, 36 with its id.
    EXPECT_EQ(payload(addteam).size(), 32u);
    // The parts of the 32 are 16 for the GUID, 4 + 3 for the length and letters of "Red", and 4 +
    // 5 for "a.skn". The id in front is one more int32.
    EXPECT_EQ(join({le(4097), payload(addteam)}).size(), 36u);
    // A GUID of 16 bytes and the flag as a full int32, although only its lowest byte decides
    // readiness.
    EXPECT_EQ(payload(setready).size(), 20u);
    EXPECT_EQ(payload(start).size(), 4u);
    // The casts give the list one element type; pointers to three different classes would not form
    // one.
    for (const net_message* m :
         {static_cast<const net_message*>(&removeteam), static_cast<const net_message*>(&removegrid),
          static_cast<const net_message*>(&removeplayer)})
        EXPECT_EQ(payload(*m).size(), 16u);
    // Default rules are the 1268-byte record.
    EXPECT_EQ(stored(net_message_teamcfg_addgrid().rules).size(), 1268u);
}

// The byte round trip above would not notice two fields swapped both in reading and in writing.
// Here each field is looked at by name after the reading, with values that differ from field to
// field.
TEST(TeamConfigMessages, ReadingFillsEveryField) {
    net_message_teamcfg_addteam addteam;
    addteam.team = guid_a;
    addteam.name = "Blue Moon";
    addteam.skinfile = "paper.skn";
    auto t = receivedas<net_message_teamcfg_addteam>(4097, payload(addteam));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->team, guid_a);
    EXPECT_STREQ(t->name.c_str(), "Blue Moon");
    EXPECT_STREQ(t->skinfile.c_str(), "paper.skn");

    net_message_teamcfg_addgrid addgrid;
    addgrid.grid = guid_a;
    addgrid.team = guid_b;
    changerules(addgrid.rules);
    auto g = receivedas<net_message_teamcfg_addgrid>(4098, payload(addgrid));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid, guid_a);
    EXPECT_EQ(g->team, guid_b);
    EXPECT_STREQ(g->rules.name.c_str(), "Fast");
    EXPECT_EQ(g->rules.width, 8);
    EXPECT_EQ(g->rules.height, 12);
    EXPECT_EQ(g->rules.timelimit, 90);
    EXPECT_EQ(g->rules.baseprices[63], 1234);
    // The fields named above give a readable failure; comparing the whole stored records covers
    // the rest of the rules.
    EXPECT_EQ(stored(g->rules), stored(addgrid.rules));

    net_message_teamcfg_addplayer addplayer;
    addplayer.player = guid_b;
    addplayer.grid = guid_a;
    addplayer.name = "Zed";
    auto p = receivedas<net_message_teamcfg_addplayer>(4099, payload(addplayer));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->player, guid_b);
    EXPECT_EQ(p->grid, guid_a);
    EXPECT_STREQ(p->name.c_str(), "Zed");

    net_message_teamcfg_setteamrules setrules;
    setrules.team = guid_a;
    changerules(setrules.rules);
    auto r = receivedas<net_message_teamcfg_setteamrules>(4103, payload(setrules));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->team, guid_a);
    // Both messages that carry rules must read them alike, so this one is compared over the whole
    // record as well.
    EXPECT_EQ(stored(r->rules), stored(setrules.rules));

    net_message_teamcfg_startgame start;
    // The smallest positive time, which must come through without being rounded or scaled.
    start.msleft = 1;
    auto s = receivedas<net_message_teamcfg_startgame>(4105, payload(start));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->msleft, 1);
}

// Rules from another computer hold what rules may hold: each value past its limits, up to the
// int32 limits, is brought to the nearer one with a line naming it, and every value inside,
// the limits themselves (a price of -1: not for sale; 64 rows; one column), comes as it was
// sent, by either message that carries rules.
TEST(TeamConfigMessages, ReceivedRulesHoldOnlyWhatThisComputersCould) {
    // Runs over the table of limits itself, so a limit added there is tested without a change
    // here.
    for (const game_rulelimit& limit : game_rulelimits()) {
        SCOPED_TRACE(limit.name);
        // Six values for each limit: the int32 ends, the first value outside on either side, and
        // the two limits themselves. The sums need a minimum above INT_MIN and a maximum below
        // INT_MAX, or they would overflow.
        const struct {
            int32_t sent, kept;
        } cases[] = {{INT_MIN, limit.minimum},       {limit.minimum - 1, limit.minimum}, {limit.minimum, limit.minimum},
                     {limit.maximum, limit.maximum}, {limit.maximum + 1, limit.maximum}, {INT_MAX, limit.maximum}};
        for (const auto& c : cases) {
            // A new capture for each value, so that the count below holds only the lines of this
            // value's two messages.
            log_capture log;
            net_message_teamcfg_addgrid addgrid;
            net_message_teamcfg_setteamrules setrules;
            // The field's last entry (its only one, for most).
            const size_t last = limit.values(addgrid.rules).size() - 1;
            // The value goes straight into the rules and is sent as it is. Bringing it within the
            // limits is the reader's work, which is why the log line can still quote the number
            // sent.
            limit.values(addgrid.rules)[last] = c.sent;
            limit.values(setrules.rules)[last] = c.sent;
            auto g = receivedas<net_message_teamcfg_addgrid>(4098, payload(addgrid));
            auto r = receivedas<net_message_teamcfg_setteamrules>(4103, payload(setrules));
            ASSERT_TRUE(g && r);
            // One expected result serves both messages, since the same value was put into both
            // sets of rules.
            for (game_rules* got : {&g->rules, &r->rules}) {
                EXPECT_EQ(limit.values(*got)[last], c.kept) << c.sent;
                // Nothing else moved.
                limit.values(*got)[last] = limit.values(addgrid.rules)[last] = c.kept;
                // With the tested entry set to the kept value on both sides, any remaining
                // difference means that reading altered another field.
                EXPECT_EQ(stored(*got), stored(addgrid.rules)) << c.sent;
            }
            // The label is asked for with the index, since a field with several entries has to say
            // which of them was out of bounds.
            const std::string line = "the rules' " + std::string(limit.label(last).c_str()) + " of " +
                                     std::to_string(c.sent) + " is outside " + std::to_string(limit.minimum) + " to " +
                                     std::to_string(limit.maximum) + "; " + std::to_string(c.kept) + " is used.";
            // Two lines are expected when the value was changed, one for each message, and none
            // when it was already inside.
            EXPECT_EQ(log.count(line), c.sent == c.kept ? 0 : 2) << line;
        }
    }
}

// The value travels as an int32, but only its low eight bits count. So 0x100 is not ready although
// it is not zero, 0x101 is ready through its last byte, and -256, which is ffffff00 in hex, is not
// ready.
TEST(TeamConfigMessages, TheReadyFlagIsTheLowestByte) {
    struct Case {
        int32_t value;
        bool ready;
    } cases[] = {{0, false}, {1, true}, {0x100, false}, {0x101, true}, {-256, false}, {0xff, true}};
    for (const Case& c : cases) {
        auto m = receivedas<net_message_teamcfg_setready>(4104, join({stored(guid_a), le(c.value)}));
        ASSERT_TRUE(m) << c.value;
        // The whole number is kept as sent; only isready() narrows it to the lowest byte.
        EXPECT_EQ(m->ready, c.value);
        EXPECT_EQ(m->isready(), c.ready) << c.value;
    }
}

TEST(TeamConfigMessages, EachMakerHoldsItsIdAndAnIdAloneMakesANewMessage) {
    struct Case {
        int id;
        const char* name;
        // The lambdas return the result of a dynamic_cast, which becomes false when the object is
        // of another class.
        std::function<bool(const net_message*)> isright;
    } cases[] = {
        {4097, "net_message_teamcfg_addteam",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_addteam*>(m); }},
        {4098, "net_message_teamcfg_addgrid",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_addgrid*>(m); }},
        {4099, "net_message_teamcfg_addplayer",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_addplayer*>(m); }},
        {4100, "net_message_teamcfg_removeteam",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_removeteam*>(m); }},
        {4101, "net_message_teamcfg_removegrid",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_removegrid*>(m); }},
        {4102, "net_message_teamcfg_removeplayer",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_removeplayer*>(m); }},
        {4103, "net_message_teamcfg_setteamrules",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_setteamrules*>(m); }},
        {4104, "net_message_teamcfg_setready",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_setready*>(m); }},
        {4105, "net_message_teamcfg_startgame",
         [](const net_message* m) { return dynamic_cast<const net_message_teamcfg_startgame*>(m); }},
        {4296, "net_message_closure_stats",
         [](const net_message* m) { return dynamic_cast<const net_message_closure_stats*>(m); }},
    };
    for (const Case& c : cases) {
        // An empty payload is no cut message: it makes an object with its initial values. That is
        // why the test of cut payloads starts at one byte.
        auto m = received(c.id, {});
        ASSERT_TRUE(m) << c.id;
        EXPECT_TRUE(c.isright(m.get())) << c.id;
        EXPECT_EQ(m->getclassname(), c.name);
        // Goes the way back, from the object to its id, so that the two directions of the maker
        // table are known to agree.
        EXPECT_EQ(net_message_maker::getidformessage(m.get()), c.id);
    }
    // New messages: zero GUIDs, empty texts, default rules, a reset result.
    auto t = receivedas<net_message_teamcfg_addteam>(4097, {});
    EXPECT_TRUE(t->team.is_zero());
    EXPECT_EQ(t->name.getlength(), 0);
    EXPECT_EQ(t->skinfile.getlength(), 0);
    auto g = receivedas<net_message_teamcfg_addgrid>(4098, {});
    // The expected values come from freshly built objects and not from numbers written here, so a
    // changed default needs no change in this test.
    game_rules defaults;
    EXPECT_EQ(stored(g->rules), stored(defaults));
    auto s = receivedas<net_message_closure_stats>(4296, {});
    game_gameresult reset;
    EXPECT_EQ(stored(s->result), stored(reset));
    EXPECT_EQ(s->portraitfile.getlength(), 0);
}

// Every cut of a payload short of its end, and one byte too many, is not made; the message read
// directly keeps its new values in the fields the cut took away.
TEST(TeamConfigMessages, APayloadCutShortOrTooLongIsDropped) {
    net_message_teamcfg_addteam addteam;
    addteam.team = guid_a;
    addteam.name = "Red";
    addteam.skinfile = "a.skn";
    net_message_teamcfg_addgrid addgrid;
    addgrid.grid = guid_a;
    addgrid.team = guid_b;
    net_message_teamcfg_addplayer addplayer;
    addplayer.player = guid_a;
    addplayer.grid = guid_b;
    addplayer.name = "Ann";
    net_message_teamcfg_removeteam removeteam;
    net_message_teamcfg_removegrid removegrid;
    net_message_teamcfg_removeplayer removeplayer;
    net_message_teamcfg_setteamrules setrules;
    net_message_teamcfg_setready setready;
    net_message_teamcfg_startgame start;
    struct Case {
        int id;
        const net_message& message;
    } cases[] = {{4097, addteam},      {4098, addgrid},  {4099, addplayer}, {4100, removeteam}, {4101, removegrid},
                 {4102, removeplayer}, {4103, setrules}, {4104, setready},  {4105, start}};
    for (const Case& c : cases) {
        const bytes full = payload(c.message);
        // Starts at 1, because no bytes at all make a new message, and stops before the full size,
        // which is the valid payload.
        for (size_t cut = 1; cut < full.size(); ++cut) {
            log_capture log;
            EXPECT_FALSE(received(c.id, bytes(full.begin(), full.begin() + cut))) << c.id << " cut at " << cut;
            // The first line does not say which message failed. The second carries the id and ties
            // the failure to this case.
            EXPECT_TRUE(log.has("caught expection while creating a message of type \"##msgname##\"")) << c.id;
            EXPECT_TRUE(log.has("construct message ID " + std::to_string(c.id))) << c.id;
        }
        // One byte left over is enough for a refusal, so a payload has to be used up exactly.
        EXPECT_FALSE(received(c.id, join({full, {0}}))) << c.id << " with a byte more";
        // The uncut payload is accepted, which shows that the refusals above come from the length
        // and not from the contents.
        EXPECT_TRUE(received(c.id, full)) << c.id;
    }

    // The payload has the GUID in bytes 0 to 15, the name's length in 16 to 19, "Red" in 20 to 22,
    // the skin's length in 23 to 26 and its text from 27 to 31. So 10 ends inside the GUID, 16
    // just after it, 22 one letter short of the name, 23 just after it, and 30 two letters short
    // of the skin.
    struct Cut {
        size_t length;
        bool team;
        const char* name;
    } cuts[] = {{10, false, ""}, {16, true, ""}, {22, true, ""}, {23, true, "Red"}, {30, true, "Red"}};
    const bytes full = payload(addteam);
    for (const Cut& c : cuts) {
        net_message_teamcfg_addteam m;
        // A failed read returns -1 but does not undo the fields read before the cut. Whoever calls
        // deserialize directly has to drop the object on -1.
        EXPECT_EQ(m.deserialize(full.data(), static_cast<int>(c.length)), -1) << c.length;
        EXPECT_EQ(m.team == guid_a, c.team) << c.length;
        // A text is taken whole or not at all: with 22 bytes two letters of "Red" are there, and
        // the name still stays empty.
        EXPECT_STREQ(m.name.c_str(), c.name) << c.length;
        EXPECT_EQ(m.skinfile.getlength(), 0) << c.length;
    }
    // Rules cut inside their record leave the grid's GUIDs read and the message refused.
    const bytes grid = payload(addgrid);
    net_message_teamcfg_addgrid g;
    // 40 bytes are the two GUIDs, 32 bytes, and the first 8 of the rules.
    EXPECT_EQ(g.deserialize(grid.data(), 40), -1);
    EXPECT_EQ(g.grid, guid_a);
    EXPECT_EQ(g.team, guid_b);
}

TEST(TeamConfigMessages, ATextLongerThanAnyNameIsRefused) {
    // The limit itself is still allowed; one character more is not.
    const std::string longest(teamcfg_payloadreader::maxtext, 'x');
    const std::string toolong(teamcfg_payloadreader::maxtext + 1, 'x');
    // Beyond the length limit, the last two rows give a length that the payload does not back up:
    // -1, and 1000000 with a single byte after it. Both must end in a refusal and not in a read
    // past the end.
    struct Case {
        const char* what;
        int id;
        bytes body;
        bool made;
    } cases[] = {
        {"team name at the limit", 4097, join({stored(guid_a), text(longest), text("a.skn")}), true},
        {"team name past it", 4097, join({stored(guid_a), text(toolong), text("a.skn")}), false},
        {"skin file past it", 4097, join({stored(guid_a), text("Red"), text(toolong)}), false},
        {"player name past it", 4099, join({stored(guid_a), stored(guid_b), text(toolong)}), false},
        {"a negative length", 4099, join({stored(guid_a), stored(guid_b), le(-1)}), false},
        {"a length past the bytes", 4099, join({stored(guid_a), stored(guid_b), le(1000000), {'a'}}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(received(c.id, c.body) != nullptr, c.made) << c.what;
}

TEST(ClosureStatsMessage, ARoundTripKeepsEveryStoredField) {
    net_message_closure_stats m;
    m.player = guid_b;
    // Set so that its absence on the other side means something: the check near the end finds it
    // empty, although the sender had a text here.
    m.result.scenarioname = "Not sent";
    m.result.date = "08/15/02";
    m.result.gamename = "Final";
    m.result.score = 4711;
    m.result.rank = 2;
    m.result.hours = 1;
    m.result.seconds = 59;
    m.result.colours = 6;
    // A negative entry at a high index shows that the table keeps its sign and is not cut short.
    m.result.table[63] = -5;
    m.portraitfile = "PORT0003.s16";
    const bytes p = payload(m);
    // The record's own bytes come from the same helper on both sides, so this line checks the
    // order of the three parts: GUID, result, portrait. The contents are checked by field below.
    EXPECT_EQ(p, join({stored(guid_b), stored(m.result), text("PORT0003.s16")}));
    auto back = receivedas<net_message_closure_stats>(4296, p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->player, guid_b);
    EXPECT_EQ(stored(back->result), stored(m.result));
    EXPECT_EQ(back->result.score, 4711);
    EXPECT_EQ(back->result.table[63], -5);
    EXPECT_STREQ(back->portraitfile.c_str(), "PORT0003.s16");
    EXPECT_EQ(back->result.scenarioname.getlength(), 0); // the stored form leaves it out

    // An empty portrait name is a zero length.
    net_message_closure_stats empty;
    const bytes e = payload(empty);
    // Guards the next line, which steps back four bytes from the end.
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(bytes(e.end() - 4, e.end()), le(0));
    // A reset record with an eight-character date: the GUID, 360 bytes, the empty portrait.
    EXPECT_EQ(e.size(), 16u + game_gameresult::fixedsize + 8 + 4);
}

TEST(ClosureStatsMessage, ADamagedPayloadIsDropped) {
    net_message_closure_stats m;
    m.player = guid_a;
    m.portraitfile = "PORT0001.s16";
    const bytes full = payload(m);
    // 8 ends inside the GUID and 16 just after it, 30 and 200 fall in the record, and the last two
    // leave 7 and 11 of the portrait's 12 letters.
    for (size_t cut : {size_t(8), size_t(16), size_t(30), size_t(200), full.size() - 5, full.size() - 1})
        EXPECT_FALSE(received(4296, bytes(full.begin(), full.begin() + cut))) << cut;
    EXPECT_FALSE(received(4296, join({full, {0}})));
    // A record text past the limit of names.
    net_message_closure_stats longdate;
    // The text limit holds for texts inside the record too. The sender writes the long text
    // without complaint, and the refusal comes on reading.
    longdate.result.gamecomment = std::string(teamcfg_payloadreader::maxtext + 1, 'c').c_str();
    EXPECT_FALSE(received(4296, payload(longdate)));
    // Cut inside the record: the GUID is read, the portrait keeps its new value.
    net_message_closure_stats partial;
    // As with addteam, -1 leaves the fields before the cut filled and those after it untouched.
    EXPECT_EQ(partial.deserialize(full.data(), 100), -1);
    EXPECT_EQ(partial.player, guid_a);
    EXPECT_EQ(partial.portraitfile.getlength(), 0);
}

} // namespace
