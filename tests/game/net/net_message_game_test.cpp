// The five in-game messages on the wire: their bytes field by field, their makers, and the
// payloads a receiver refuses before it allocates anything.
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/net/log_capture.h"
#include "engine/net/net_message_maker.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"

namespace {

using bytes = std::vector<uint8_t>;

// The bytes of guid_a run 01 to 10 and those of guid_b a1 to b0, so no value occurs twice in
// either or in both: a GUID that is shifted, or put where the other belongs, can't compare equal.
const plat::Guid guid_a = {0x04030201, 0x0605, 0x0807, {0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10}};
const plat::Guid guid_b = {0xa4a3a2a1, 0xa6a5, 0xa8a7, {0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf, 0xb0}};

// Shifting happens on the unsigned copy, so a negative value gives its two's complement bytes,
// lowest first: -2 becomes fe ff ff ff.
bytes le(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
// Expected GUID bytes come from Guid::to_bytes itself, so the tests below check which GUID stands
// at which offset and leave its inner byte order to that function.
bytes stored(const plat::Guid& g) {
    bytes b(16);
    g.to_bytes(b.data());
    return b;
}
// A part written as {0} in a call is a vector of one zero byte, not an empty part; the one-byte
// field of a piece and the surplus bytes further down rely on this.
bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The buffer that serialize hands out belongs to the caller and is released with std::free, so it
// is copied into a vector first.
bytes payload(const net_message& m) {
    unsigned char* data = nullptr;
    int length = 0;
    // An ASSERT can't be used in a function that returns a value. After a failure that leaves data
    // null and length 0, the code below still works and returns an empty vector.
    EXPECT_EQ(m.serialize(data, length), 0);
    bytes b(data, data + length);
    std::free(data);
    return b;
}

// What the receive thread makes of a payload behind an id.
std::unique_ptr<net_message> received(uint32_t id, const bytes& body) {
    // A frame is the id in four little-endian bytes with the payload right behind it; an empty
    // body leaves just those four bytes.
    bytes f = join({le(static_cast<int32_t>(id)), body});
    // The caller owns the message, and null means the frame was refused. f is gone once this
    // returns, so the tests read the message without its source bytes.
    return std::unique_ptr<net_message>(net_message_maker::constructmessage(f.data(), static_cast<int>(f.size())));
}

// A record whose fields hold 1 to 15 in wire order, so a swapped pair shows up as two wrong
// numbers. reserved gets 13, which makes it visible that serialize sends 0 in its place.
net_message_game_gridspacechanged::space onespace() {
    net_message_game_gridspacechanged::space s;
    int v = 1;
    // The braced list compiles only while all these members have the same type, and its order has
    // to stay that of the wire, since the expected bytes count up along it.
    for (int32_t* f :
         {&s.column, &s.row, &s.kind, &s.xoffset, &s.yoffset, &s.explodecountdown, &s.redrawcount, &s.shimmerframe,
          &s.locked, &s.fallspeed, &s.decoy, &s.fixed, &s.reserved, &s.powerupcreated, &s.poweruptimer})
        *f = v++;
    s.owner = guid_b;
    return s;
}

TEST(InGameMessages, EachPayloadHasItsFieldsInTableOrder) {
    net_message_game_scorechanged score;
    score.player = guid_a;
    score.score = -2;
    net_message_game_gridstatechanged state;
    state.grid = guid_b;
    state.state = 8;
    net_message_game_powerupused used;
    used.player = guid_a;
    used.kind = 110;
    used.target = guid_b;
    used.placement = 2;
    used.column = 3;
    used.timer = 45;
    net_message_game_piecechanged piece;
    piece.player = guid_a;
    piece.width = 3;
    piece.height = 2;
    piece.which = 0;
    // An entry is column, row, kind, four bytes each. Both lie inside the 3 by 2 piece, and two
    // entries are within its six cells.
    piece.entries = {{0, 1, 5}, {2, 0, 99}};
    net_message_game_gridspacechanged cells;
    cells.grid = guid_a;
    cells.spaces = {onespace()};

    struct Case {
        const char* what;
        const net_message& message;
        bytes expected;
    } cases[] = {
        {"score", score, join({stored(guid_a), le(-2)})},
        {"grid state", state, join({stored(guid_b), le(8)})},
        {"purchase", used, join({stored(guid_a), le(110), stored(guid_b), le(2), le(3), le(45)})},
        // which is one byte at 24, so the count sits unaligned at 25.
        {"piece", piece, join({stored(guid_a), le(3), le(2), {0}, le(2), le(0), le(1), le(5), le(2), le(0), le(99)})},
        // The reserved field (48 in the record) goes out as 0; the owner's GUID is at 60.
        {"cells", cells,
         join({stored(guid_a), le(1), le(1), le(2), le(3), le(4), le(5), le(6), le(7), le(8), le(9), le(10), le(11),
               le(12), le(0), le(14), le(15), stored(guid_b)})},
    };
    for (const Case& c : cases) {
        const bytes got = payload(c.message);
        EXPECT_EQ(got, c.expected) << c.what;
        // Read back, it writes the same bytes again.
        auto back = received(static_cast<uint32_t>(net_message_maker::getidformessage(&c.message)), got);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(payload(*back), c.expected) << c.what;
    }
    // These totals are the base of the sizes in the refusal test: 16 + 4 for a score or a state,
    // 16 + 4 + 16 + 3 * 4 for a purchase, 16 + 4 + 4 + 1 + 4 = 29 before a piece's entries, and 15
    // * 4 + 16 = 76 for a cell record.
    EXPECT_EQ(payload(score).size(), 20u);
    EXPECT_EQ(payload(state).size(), 20u);
    EXPECT_EQ(payload(used).size(), 48u);
    EXPECT_EQ(payload(piece).size(), 29u + 2 * 12);
    EXPECT_EQ(payload(cells).size(), 20u + 76);
}

TEST(InGameMessages, ReadingFillsEveryFieldAndReplacesTheLists) {
    net_message_game_gridspacechanged cells;
    cells.grid = guid_b;
    cells.spaces = {onespace(), onespace()};
    // The two records differ in this field alone, so finding 7 in the second shows that the reader
    // steps on by a whole record.
    cells.spaces[1].column = 7;
    auto back = received(4196, payload(cells));
    auto* c = dynamic_cast<net_message_game_gridspacechanged*>(back.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->grid, guid_b);
    ASSERT_EQ(c->spaces.size(), 2u);
    const auto& s = c->spaces[0];
    EXPECT_EQ(s.column, 1);
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(s.fixed, 12);
    EXPECT_EQ(s.reserved, 0); // ignored when read
    EXPECT_EQ(s.poweruptimer, 15);
    EXPECT_EQ(s.owner, guid_b);
    EXPECT_EQ(c->spaces[1].column, 7);

    // A second payload replaces the records instead of adding to them.
    net_message_game_gridspacechanged one;
    one.grid = guid_a;
    one.spaces = {onespace()};
    const bytes p = payload(one);
    // deserialize takes the payload without the id in front, unlike received, and returns 0 on
    // success. The message still holds two records and guid_b at this point, so both have to give
    // way.
    ASSERT_EQ(c->deserialize(p.data(), static_cast<int>(p.size())), 0);
    EXPECT_EQ(c->spaces.size(), 1u);
    EXPECT_EQ(c->grid, guid_a);

    net_message_game_piecechanged piece;
    piece.player = guid_a;
    // Width and height differ so that swapping them would fail, and the entry at column 1, row 2
    // is the last cell of this size.
    piece.width = 2;
    piece.height = 3;
    piece.which = 7; // anything but 0 is the current piece, and stays as sent
    piece.entries = {{1, 2, 4}};
    auto pb = received(4200, payload(piece));
    auto* pc = dynamic_cast<net_message_game_piecechanged*>(pb.get());
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->which, 7);
    EXPECT_EQ(pc->width, 2);
    EXPECT_EQ(pc->height, 3);
    ASSERT_EQ(pc->entries.size(), 1u);
    EXPECT_EQ(pc->entries[0].row, 2);
    EXPECT_EQ(pc->entries[0].kind, 4);
}

TEST(InGameMessages, EachMakerHoldsItsIdAndAnIdAloneMakesAnEmptyMessage) {
    struct Case {
        int id;
        // The lambdas return the pointer from dynamic_cast, which std::function converts to bool:
        // a message of another type gives null and so false.
        std::function<bool(const net_message*)> isright;
    } cases[] = {
        {4196, [](const net_message* m) { return dynamic_cast<const net_message_game_gridspacechanged*>(m); }},
        {4197, [](const net_message* m) { return dynamic_cast<const net_message_game_scorechanged*>(m); }},
        {4198, [](const net_message* m) { return dynamic_cast<const net_message_game_gridstatechanged*>(m); }},
        {4199, [](const net_message* m) { return dynamic_cast<const net_message_game_powerupused*>(m); }},
        {4200, [](const net_message* m) { return dynamic_cast<const net_message_game_piecechanged*>(m); }},
    };
    for (const Case& c : cases) {
        // No payload at all is accepted and gives a message with its default values, whereas a
        // payload that is present but incomplete is refused, as the next test shows.
        auto m = received(static_cast<uint32_t>(c.id), {});
        ASSERT_TRUE(m) << c.id;
        EXPECT_TRUE(c.isright(m.get())) << c.id;
        EXPECT_EQ(net_message_maker::getidformessage(m.get()), c.id);
    }
    auto score = received(4197, {});
    auto* s = dynamic_cast<net_message_game_scorechanged*>(score.get());
    EXPECT_TRUE(s->player.is_zero());
    EXPECT_EQ(s->score, 0);
    EXPECT_EQ(score->getclassname(), "net_message_game_scorechanged");
}

TEST(InGameMessages, APayloadThatDoesNotAddUpIsNotMade) {
    const bytes guid = stored(guid_a);
    // Only the length of a record matters in these cases, so its 76 bytes are all zero.
    const bytes record(76, 0);
    bytes tworecords = join({guid, le(2), record, record});
    // Multiplied by 76 in 32 bits, this count wraps round to -76, so a length check done that way
    // could not be relied on to catch it.
    bytes hugecount = join({guid, le(0x7fffffff), record});
    bytes toomany = join({guid, le(game_ballarray::maxcolumns * game_ballarray::maxrows + 1)});
    // The body is brought to exactly the length its count asks for, which leaves the limit on
    // cells as the only reason to refuse it.
    toomany.resize(20 + 76 * size_t(game_ballarray::maxcolumns * game_ballarray::maxrows + 1));
    // The 25 bytes of a 3 by 3 piece up to its count, which each case then adds or leaves out.
    const bytes header = join({guid, le(3), le(3), {0}});
    // Each body breaks one rule and keeps the others where it can. The 1 by 1 piece with two balls
    // carries all 24 bytes of its entries, and the pieces of width 33 and height 65 have a
    // matching count of 0, so their lengths are right.
    struct Case {
        const char* what;
        uint32_t id;
        bytes body;
    } cases[] = {
        {"score one byte short", 4197, join({guid, {1, 2, 3}})},
        {"score one byte long", 4197, join({guid, le(5), {0}})},
        {"state without its state", 4198, guid},
        {"purchase one byte short", 4199, bytes(47, 0)},
        {"purchase one byte long", 4199, bytes(49, 0)},
        {"cells without a count", 4196, guid},
        {"cells, a negative count", 4196, join({guid, le(-1)})},
        {"cells, a record short", 4196, bytes(tworecords.begin(), tworecords.end() - 1)},
        {"cells, a byte after the records", 4196, join({tworecords, {0}})},
        {"cells, a count past the bytes", 4196, hugecount},
        {"cells, more records than a grid has cells", 4196, toomany},
        {"piece without a count", 4200, join({guid, le(3), le(3), {0}})},
        {"piece, a negative count", 4200, join({header, le(-1)})},
        {"piece, more balls than cells", 4200, join({guid, le(1), le(1), {0}, le(2), bytes(24, 0)})},
        {"piece, a count past the bytes", 4200, join({header, le(1000000)})},
        {"piece, an entry short", 4200, join({header, le(1), bytes(11, 0)})},
        {"piece wider than an array", 4200, join({guid, le(33), le(1), {0}, le(0)})},
        {"piece higher than an array", 4200, join({guid, le(1), le(65), {0}, le(0)})},
        {"piece of a negative width", 4200, join({guid, le(-1), le(3), {0}, le(0)})},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, because many share an id and a line logged by an earlier
        // one would satisfy the check below.
        log_capture log;
        EXPECT_FALSE(received(c.id, c.body)) << c.what;
        EXPECT_TRUE(log.has("construct message ID " + std::to_string(c.id))) << c.what;
    }
    // The largest legal messages do come through.
    bytes full = join({guid, le(game_ballarray::maxcolumns * game_ballarray::maxrows)});
    // The records are all zero, so each names column 0, row 0: repeated cells are no reason to
    // refuse a message.
    full.resize(20 + 76 * size_t(game_ballarray::maxcolumns * game_ballarray::maxrows));
    EXPECT_TRUE(received(4196, full));
    // One less in each direction than the refused 33 and 65. With 32 * 64 = 2048 entries the
    // payload is 29 + 12 * 2048 = 24605 bytes.
    bytes bigpiece = join({guid, le(32), le(64), {1}, le(32 * 64)});
    bigpiece.resize(29 + 12 * size_t(32 * 64));
    EXPECT_TRUE(received(4200, bigpiece));
}

TEST(InGameMessages, FillingTakesTheModelsValues) {
    game_grid grid;
    grid.create(4, 3, false);
    game_player owner;
    game_ball& cell = *grid.getcell(2, 1);
    cell.kind = 5;
    cell.yoffset = -250;
    cell.fallspeed = 12;
    cell.fixed = 1;
    cell.owner = &owner;
    net_message_game_gridspacechanged cells;
    cells.addspace(grid, 2, 1, cell);
    // This cell is left as create made it, to show what a missing owner becomes. Both calls pass
    // the same grid, as the message has one GUID for all its records.
    cells.addspace(grid, 0, 0, *grid.getcell(0, 0));
    EXPECT_EQ(cells.grid, grid.guid);
    ASSERT_EQ(cells.spaces.size(), 2u);
    EXPECT_EQ(cells.spaces[0].column, 2);
    EXPECT_EQ(cells.spaces[0].row, 1);
    EXPECT_EQ(cells.spaces[0].kind, 5);
    EXPECT_EQ(cells.spaces[0].yoffset, -250);
    EXPECT_EQ(cells.spaces[0].fallspeed, 12);
    EXPECT_EQ(cells.spaces[0].fixed, 1);
    EXPECT_EQ(cells.spaces[0].owner, owner.guid);
    EXPECT_TRUE(cells.spaces[1].owner.is_zero()); // a ball without owner

    owner.result.score = 1234;
    net_message_game_scorechanged score;
    score.fill(owner);
    EXPECT_EQ(score.player, owner.guid);
    EXPECT_EQ(score.score, 1234);

    grid.state = game_gridstate_finished;
    net_message_game_gridstatechanged state;
    state.fill(grid);
    EXPECT_EQ(state.grid, grid.guid);
    // Compared with the number and not the enumerator, since the number is what travels:
    // renumbering the states would fail here.
    EXPECT_EQ(state.state, 1);

    // Columns from the left, each from the top; empty cells are left out.
    game_piece piece;
    piece.create(3, 2, false);
    // The kinds are chosen to tell the scan order: going down the columns gives 2, 1, 3 as
    // expected below, while going along the rows would give 1, 2, 3.
    piece.getcell(2, 0)->kind = 1;
    piece.getcell(0, 1)->kind = 2;
    piece.getcell(2, 1)->kind = 3;
    net_message_game_piecechanged pm;
    pm.fill(owner, piece, 0);
    EXPECT_EQ(pm.width, 3);
    EXPECT_EQ(pm.height, 2);
    EXPECT_EQ(pm.which, 0);
    ASSERT_EQ(pm.entries.size(), 3u);
    EXPECT_EQ(pm.entries[0].column, 0);
    EXPECT_EQ(pm.entries[0].kind, 2);
    EXPECT_EQ(pm.entries[1].row, 0);
    EXPECT_EQ(pm.entries[1].kind, 1);
    EXPECT_EQ(pm.entries[2].kind, 3);
    // An empty next piece carries its size and no entry.
    game_piece empty;
    empty.create(3, 3, false);
    // pm still holds the three entries of the piece before, so fill has to clear them and not only
    // add.
    pm.fill(owner, empty, 0);
    EXPECT_EQ(pm.width, 3);
    EXPECT_TRUE(pm.entries.empty());
    // Just the fixed part with a count of 0, which lets a receiver tell an empty piece from a bare
    // id.
    EXPECT_EQ(payload(pm).size(), 29u);
}

} // namespace
