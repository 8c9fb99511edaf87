/*
 * Checks how game_rules is stored, loaded, reset, copied and queried. The record builder spells
 * out expected bytes by hand, while rulessaved and rulesloadbytes carry rules through a
 * uti_byteblob, so saving and loading are held against a written layout as well as against each
 * other. Two ways of loading are told apart: load accepts short or odd data with 0 and resets with
 * -1 when the reader throws, whereas loadfile refuses damaged data, gives a reason and leaves
 * nameless defaults. Log lines reach the tests through a hook that logcapture sets and removes.
 * Later tests pin the random index, deep copying and the limits applied by the getters.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rule_pieceorder_operand.h"
#include "game/game_rules.h"
#include "platform/core/rtrandom.h"
#include "support/temp_folder.h"

namespace {

using bytes = std::vector<unsigned char>;
using operand = game_rule_pieceorder_operand;

// Little-endian record builder, written from the stored layout rather than from the code.
struct record {
    // The builder methods append here and return the record itself, so calls chain; reading b at
    // the end of a chain on a temporary copies the bytes out before the temporary dies.
    bytes b;
    // Shifting the value as unsigned keeps negative numbers well defined, and the lowest byte goes
    // first: 1000 (0x3E8) becomes E8 03 00 00.
    record& i32(int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    record& many(int n, int32_t v) {
        for (int k = 0; k < n; ++k) i32(v);
        return *this;
    }
    // The length is passed explicitly, so embedded zero bytes survive and no terminator is added;
    // the "XXXX" item followed by four zeros depends on that.
    record& raw(const char* s, size_t n) {
        b.insert(b.end(), s, s + n);
        return *this;
    }
    // Texts are a 4-byte length followed by the characters without a terminator, so an empty text
    // still takes four bytes.
    record& str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        return raw(s.data(), s.size());
    }
    record& add(const bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// EXPECT is used because ASSERT needs a function returning void; after a failed save the caller
// still gets whatever the blob holds. The bytes are copied, so the result outlives the blob.
bytes rulessaved(const game_rules& r) {
    uti_byteblob blob;
    EXPECT_EQ(r.save(blob), 0);
    return bytes(blob.getdataptr(), blob.getdataptr() + blob.getsize());
}

// Passes on the return code of load, which is 0 even for a record that ends early. The tests
// therefore check the fields and the log too, not just this code.
int rulesloadbytes(game_rules& r, const bytes& b) {
    uti_byteblob blob;
    blob.setdata(b.data(), static_cast<int>(b.size()));
    return r.load(blob);
}

// An operand takes 32 bytes: 8 of magic with version, three integers for type, p1 and p2, and
// three zero integers. The size sums and offsets further down build on this 32.
bytes operandrecord(int type, int p1 = 0, int p2 = 0) {
    return record().raw("MOPR1.00", 8).i32(type).i32(p1).i32(p2).many(3, 0).b;
}

// The tail of a record from the width on, with the default values.
bytes defaulttail() {
    return record()
        .i32(10)
        .i32(15)
        .many(64, 300)
        .many(64, 700)
        .many(64, 500)
        .many(64, 10)
        .i32(0)      // inventory flag
        .i32(1)      // price-step flag
        .many(4, 0)  // score limit, start speed, start score, time limit
        .many(16, 0) // reserved
        .b;
}

// With both texts and the drop order empty, the fall speeds start at 24, the level thresholds at
// 64, the player order's count lies at 112 and its operand fills 116 to 147. A longer text or
// another item moves everything behind it, so the fixed offsets used in these tests hold for this
// shape of record alone.
bytes defaultrecord() {
    return record()
        .i32(10) // single-ball percent
        .str("") // second text
        .i32(0)  // drop order: no items
        .i32(0)  // fill percent
        .str("") // name
        .i32(7)  // colours
        .i32(1000)
        .i32(1500)
        .i32(2000)
        .i32(2500)
        .i32(3000)
        .i32(3500)
        .i32(4000)
        .i32(4500)
        .i32(5000)
        .i32(6000)
        .i32(0)
        .i32(10)
        .i32(20)
        .i32(40)
        .i32(70)
        .i32(100)
        .i32(150)
        .i32(200)
        .i32(300)
        .i32(500)
        .i32(10) // fast drop
        .i32(0)  // piece limit
        .i32(1)  // player order: one random-piece operand
        .add(operandrecord(5))
        .add(defaulttail())
        .b;
}

TEST(game_rules, default_record_byte_for_byte) {
    game_rules r;
    const bytes got = rulessaved(r);
    // This must be an ASSERT: the checks below index up to byte 1184 and would read outside a
    // shorter vector.
    ASSERT_EQ(got.size(), 1268u);
    EXPECT_EQ(got, defaultrecord());
    EXPECT_EQ(std::memcmp(got.data() + 116, "MOPR1.00", 8), 0);
    EXPECT_EQ(got[148], 10); // width
    EXPECT_EQ(got[1184], 1); // price-step flag
}

TEST(game_rules, describe_and_defaults) {
    game_rules r;
    // The text gives width x height x colours, then start speed, fill percent and single-ball
    // percent, which is why the changed values below turn 10x15x7 into 12x15x7.
    EXPECT_STREQ(r.describe().c_str(), "10x15x7, spd=0, fill=0%, 1balls=10%");
    r.width = 12;
    r.fillpercent = 30;
    r.singleballpercent = 0;
    r.startspeedlevel = 4;
    EXPECT_STREQ(r.describe().c_str(), "12x15x7, spd=4, fill=30%, 1balls=0%");

    // setdefaults keeps the texts and the table, and starts drawing from the first entry.
    r.name = "Mine";
    r.secondtext = "notes";
    r.droporder.items.push_back(std::make_unique<operand>(5));
    // Two draws move the index to 2, so that the 0 expected after setdefaults shows a real reset.
    r.random(10);
    r.random(10);
    int table[game_rules::randomsize];
    std::memcpy(table, r.randomtable, sizeof table);
    r.setdefaults();
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.randomindex, 0);
    EXPECT_STREQ(r.name.c_str(), "Mine");
    EXPECT_STREQ(r.secondtext.c_str(), "notes");
    EXPECT_EQ(std::memcmp(table, r.randomtable, sizeof table), 0);
    EXPECT_TRUE(r.droporder.items.empty());
    // The size is asserted before items[0] is touched, since indexing an empty list is undefined.
    // The dynamic_cast to a reference throws if the item is of another kind, which also fails the
    // test.
    ASSERT_EQ(r.playerorder.items.size(), 1u);
    EXPECT_EQ(dynamic_cast<operand&>(*r.playerorder.items[0]).type, 5);
    EXPECT_EQ(r.playerorder.rules, &r);
    EXPECT_EQ(r.droporder.rules, &r);
}

// A rules object whose every value differs from the defaults.
void makeunusual(game_rules& r) {
    r.name = "Tournament";
    r.secondtext = "second";
    r.singleballpercent = 25;
    r.fillpercent = 40;
    r.colours = 5;
    r.width = 8;
    r.height = 16;
    r.startspeedlevel = 3;
    r.startscore = 1200;
    r.piecelimit = 80;
    r.timelimit = 90;
    r.scorelimit = 20000;
    r.inventoryflag = 1;
    r.pricestepflag = 0;
    r.fastdropspeed = 25;
    for (int i = 0; i < game_rules::speedlevels; ++i) {
        r.fallspeeds[i] = 700 + 111 * i;
        r.levelthresholds[i] = 3 * i;
    }
    for (int i = 0; i < game_rules::pricekinds; ++i) {
        r.baseprices[i] = 1000 + i;
        r.lowerpricebounds[i] = 2000 + i;
        r.upperpricebounds[i] = 3000 + i;
        r.pricesteps[i] = 4000 + i;
    }
    auto shape = std::make_unique<CLevelBallGrid>();
    shape->setsize(3, 3);
    shape->name = "L";
    shape->fourthtext = "paper.skn";
    shape->secondtext = "easy.rul";
    shape->dropcolumn = 2;
    shape->dropcolumnend = 6;
    shape->dropdelayb = 3;
    shape->dropdelaya = 4;
    shape->getcell(0, 0)->kind = 3;
    shape->getcell(0, 1)->kind = 3;
    shape->getcell(1, 1)->kind = 127;
    shape->getcell(1, 1)->fixed = 1;
    shape->getcell(2, 2)->extra = 9;
    r.droporder.items.push_back(std::move(shape));
    // The default player order already holds one operand, so it is cleared first; the result is
    // exactly four items: operand, level grid, operand, operand.
    r.playerorder.items.clear();
    r.playerorder.items.push_back(std::make_unique<operand>(0, 3, 3));
    auto piece = std::make_unique<CLevelBallGrid>();
    piece->setsize(3, 3);
    piece->getcell(1, 1)->kind = 2;
    r.playerorder.items.push_back(std::move(piece));
    r.playerorder.items.push_back(std::make_unique<operand>(1));
    r.playerorder.items.push_back(std::make_unique<operand>(5));
}

TEST(game_rules, a_record_reads_back_into_equal_rules_and_keeps_the_own_table) {
    game_rules a;
    makeunusual(a);
    // The expected size comes to 1822 bytes: 1268, plus 16 for the two rules texts, less 32, plus
    // 96 for three operands, plus 246 and 228 for the grids.
    const bytes first = rulessaved(a);
    // 1268 - 32 (the default operand) + three operands + two level grids of 3 x 3, the first
    // with texts of 1 + 9 + 8 characters.
    EXPECT_EQ(first.size(), 1268u + 10 + 6 - 32 + 3 * 32 + (228 + 18) + 228);

    plat::rt_srand(99);
    game_rules b;
    int table[game_rules::randomsize];
    std::memcpy(table, b.randomtable, sizeof table);
    // One draw before loading sets the index to 1. Neither table nor index is part of the record
    // (1000 table entries would not fit into 1822 bytes), so both must come through the load
    // untouched.
    b.random(5);
    ASSERT_EQ(rulesloadbytes(b, first), 0);
    EXPECT_EQ(rulessaved(b), first);
    EXPECT_EQ(std::memcmp(table, b.randomtable, sizeof table), 0);
    EXPECT_EQ(b.randomindex, 1);
    EXPECT_STREQ(b.name.c_str(), "Tournament");
    EXPECT_EQ(b.timelimit, 90);
    ASSERT_EQ(b.droporder.items.size(), 1u);
    const auto& shape = dynamic_cast<const CLevelBallGrid&>(*b.droporder.items[0]);
    EXPECT_STREQ(shape.secondtext.c_str(), "easy.rul");
    EXPECT_EQ(shape.getcell(1, 1)->kind, 127);
    EXPECT_EQ(shape.dropdelaya, 4);
    EXPECT_EQ(b.playerorder.items.size(), 4u);
}

// Where each value of the default record lies, and how to read and set it.
struct intfield {
    const char* name;
    int offset;
    // Returns a reference so that one accessor both reads and sets the field. The lambdas below
    // therefore name int32_t& as their return type; without it they would return a copy.
    std::function<int32_t&(game_rules&)> at;
};

// Offsets are those of the default record. The later ones follow from the table sizes: the upper
// bounds start at 156 + 256 = 412, so entry 63 lies at 412 + 63 * 4 = 664.
std::vector<intfield> intfields() {
    return {
        {"single-ball", 0, [](game_rules& r) -> int32_t& { return r.singleballpercent; }},
        {"fill", 12, [](game_rules& r) -> int32_t& { return r.fillpercent; }},
        {"colours", 20, [](game_rules& r) -> int32_t& { return r.colours; }},
        {"speed 0", 24, [](game_rules& r) -> int32_t& { return r.fallspeeds[0]; }},
        {"speed 9", 60, [](game_rules& r) -> int32_t& { return r.fallspeeds[9]; }},
        {"threshold 9", 100, [](game_rules& r) -> int32_t& { return r.levelthresholds[9]; }},
        {"fast drop", 104, [](game_rules& r) -> int32_t& { return r.fastdropspeed; }},
        {"piece limit", 108, [](game_rules& r) -> int32_t& { return r.piecelimit; }},
        {"width", 148, [](game_rules& r) -> int32_t& { return r.width; }},
        {"height", 152, [](game_rules& r) -> int32_t& { return r.height; }},
        {"lower 0", 156, [](game_rules& r) -> int32_t& { return r.lowerpricebounds[0]; }},
        {"upper 63", 664, [](game_rules& r) -> int32_t& { return r.upperpricebounds[63]; }},
        {"base 0", 668, [](game_rules& r) -> int32_t& { return r.baseprices[0]; }},
        {"step 63", 1176, [](game_rules& r) -> int32_t& { return r.pricesteps[63]; }},
        {"inventory", 1180, [](game_rules& r) -> int32_t& { return r.inventoryflag; }},
        {"price step", 1184, [](game_rules& r) -> int32_t& { return r.pricestepflag; }},
        {"score limit", 1188, [](game_rules& r) -> int32_t& { return r.scorelimit; }},
        {"start speed", 1192, [](game_rules& r) -> int32_t& { return r.startspeedlevel; }},
        {"start score", 1196, [](game_rules& r) -> int32_t& { return r.startscore; }},
        {"time limit", 1200, [](game_rules& r) -> int32_t& { return r.timelimit; }},
    };
}

TEST(game_rules, every_value_sits_at_its_offset) {
    for (const auto& f : intfields()) {
        game_rules r;
        // Adding the offset makes the value different for each field, so one written into
        // another's place is noticed. It is far outside the playable ranges, which also shows that
        // save writes values as they stand.
        f.at(r) = 0x5A000000 + f.offset;
        const bytes b = rulessaved(r);
        int32_t v;
        std::memcpy(&v, b.data() + f.offset, 4);
        EXPECT_EQ(v, 0x5A000000 + f.offset) << f.name;
    }
}

TEST(game_rules, a_record_cut_short_loads_and_keeps_the_later_values) {
    const bytes full = defaultrecord();
    const auto fields = intfields();
    // Several cuts fall inside an integer: 22 leaves two bytes of the colours, 107 three of the
    // fast drop, 150 two of the width. None lies from 120 to 123, where the width would pick up
    // bytes of the operand's magic; the next test covers that.
    for (int cut : {0, 2, 4, 10, 14, 22, 107, 114, 130, 148, 150, 600, 1200, 1204, 1267}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        game_rules r;
        makeunusual(r);
        // Numbers each field so that an untouched one can be recognised: the width is entry 8 and
        // holds 7008 until a load replaces it.
        for (size_t i = 0; i < fields.size(); ++i) fields[i].at(r) = 7000 + static_cast<int>(i);
        ASSERT_EQ(rulesloadbytes(r, bytes(full.begin(), full.begin() + cut)), 0);
        game_rules defaults;
        for (size_t i = 0; i < fields.size(); ++i) {
            // A field is replaced only if all four of its bytes are there. With a cut at 150 the
            // width needs bytes up to 152 and keeps 7008, while the piece limit, ending at 112,
            // takes its default.
            const bool inside = fields[i].offset + 4 <= cut;
            EXPECT_EQ(fields[i].at(r), inside ? fields[i].at(defaults) : 7000 + static_cast<int>(i)) << fields[i].name;
        }
        // A string whose length cannot be read reads as empty; a list is emptied first.
        EXPECT_STREQ(r.name.c_str(), "");
        EXPECT_TRUE(r.droporder.items.empty());
        // The magic runs from 116 to 124. At a cut of 130 the operand's own values are incomplete,
        // yet the item is still appended.
        const size_t players = cut >= 124 ? 1 : 0; // the operand's magic must be all there
        EXPECT_EQ(r.playerorder.items.size(), players);
    }
}

TEST(game_rules, a_list_cut_inside_an_item_leaves_its_bytes_to_the_next_field) {
    // The peek at the operand finds 4 bytes only: the list ends there and the width takes them.
    const bytes full = defaultrecord();
    game_rules r;
    // 120 is four bytes into the operand at 116. The peek does not consume what it looked at, so
    // those four bytes are read again as the width, lowest byte first; nothing is left for the
    // height, which stays at its default of 15.
    ASSERT_EQ(rulesloadbytes(r, bytes(full.begin(), full.begin() + 120)), 0);
    EXPECT_TRUE(r.playerorder.items.empty());
    EXPECT_EQ(r.width, 0x52504F4D); // "MOPR"
    EXPECT_EQ(r.height, 15);
}

TEST(game_rules, an_unknown_item_ends_its_list_and_the_bytes_read_on) {
    const bytes b = record()
                        .i32(10)
                        .str("")
                        .i32(3) // three items announced
                        .add(operandrecord(0, 2, 4))
                        .add(operandrecord(1))
                        .raw("XXXXXXXX", 8)
                        .b;
    game_rules r;
    ASSERT_EQ(rulesloadbytes(r, b), 0);
    // Of the three announced items two are real, and the count is not trusted beyond them: the
    // list keeps what it has and load still returns 0.
    ASSERT_EQ(r.droporder.items.size(), 2u);
    EXPECT_EQ(dynamic_cast<operand&>(*r.droporder.items[0]).p2, 4);
    EXPECT_EQ(r.fillpercent, 0x58585858); // the next field takes the unknown bytes
}

TEST(game_rules, list_items_are_appended_whatever_their_load_says) {
    // "MOPR" found by the peek but a wrong version: the item is kept, reading goes on after its
    // 8 bytes (the following 24 bytes are then the next peek).
    const bytes b = record().i32(10).str("").i32(2).raw("MOPR9.99", 8).add(operandrecord(5)).i32(33).b;
    game_rules r;
    ASSERT_EQ(rulesloadbytes(r, b), 0);
    EXPECT_EQ(r.droporder.items.size(), 2u);
    EXPECT_EQ(dynamic_cast<operand&>(*r.droporder.items[1]).type, 5);
    EXPECT_EQ(r.fillpercent, 33);
}

// Serves a byte vector and throws as soon as a read would pass failat, which imitates a device
// failing midway. Running past the data itself yields 0 with the position unmoved, but the failure
// check comes first, so with failat inside the data the exception is what the loader meets.
class throwingreader : public fio_reader {
public:
    explicit throwingreader(const bytes& b, size_t failat) : data(b), failat(failat) {}
    int read(void* buffer, int length) override {
        if (pos + length > failat) throw std::runtime_error("device gone");
        if (pos + length > data.size()) return 0;
        std::memcpy(buffer, data.data() + pos, length);
        pos += length;
        return length;
    }
    // Whence 0 sets the position and 1 moves it relative to the current one. A negative offset
    // works although pos is unsigned, because the addition wraps around: 108 plus -8 gives 100. It
    // must not reach back before the start.
    int seek(int offset, int whence) override {
        if (whence == 0)
            pos = offset;
        else if (whence == 1)
            pos += offset;
        return static_cast<int>(pos);
    }
    bytes data;
    size_t pos = 0, failat;
};

TEST(game_rules, a_failing_read_resets_to_the_defaults) {
    game_rules src;
    makeunusual(src);
    const bytes b = rulessaved(src);
    // The limits hit different parts of the 1822-byte record: the very first read, the grid in the
    // drop order (bytes 18 to 263), the fall speeds (from 286), and the reserved integers at the
    // end, when nearly all fields have already been replaced.
    for (size_t failat : {size_t{0}, size_t{40}, size_t{300}, b.size() - 10}) {
        SCOPED_TRACE(failat);
        game_rules r;
        makeunusual(r);
        throwingreader reader(b, failat);
        EXPECT_EQ(r.load(reader), -1);
        EXPECT_EQ(rulessaved(r).size(), 1268u + 10 + 6); // defaults, with the two texts kept
        EXPECT_EQ(r.width, 10);
        ASSERT_EQ(r.playerorder.items.size(), 1u);
        EXPECT_EQ(dynamic_cast<operand&>(*r.playerorder.items[0]).type, 5);
    }
}

TEST(game_rules, a_rules_file_that_cannot_be_read_gives_the_defaults_and_says_why) {
    game_rules unusual;
    makeunusual(unusual);
    const bytes good = rulessaved(unusual), plain = defaultrecord();
    struct Case {
        const char* what;
        bytes b;
        const char* why; // empty: read whole
    };
    // In the unknown-item case the eight stray bytes shift later fields by two integers, so the
    // player order's count is taken from the fast drop, 10, and its first item is unknown as well.
    // Bytes also remain at the end, but the piece order is the reason reported. In the zeroed case
    // both lists are empty, the record needs 1268 - 32 = 1236 bytes, and 32 are left over.
    const Case cases[] = {
        {"as written", good, ""},
        {"cut short", bytes(good.begin(), good.end() - 10), "it ends early"},
        {"an unknown item in an order",
         // Its bytes then read as the fill and an empty name: the record does not run short.
         record().i32(10).str("").i32(1).raw("XXXX\0\0\0\0", 8).add(bytes(plain.begin() + 12, plain.end())).b,
         "a piece order in it cannot be read"},
        {"more after its end", record().add(good).i32(0).b, "more follows its end"},
        // Its empty orders leave the bytes of the default's operand after the record.
        {"zeroed", bytes(plain.size(), 0), "more follows its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_rules r;
        // Starting from unusual values shows that a refused file really resets the rules, and that
        // the texts go too; a load whose reader throws keeps them.
        makeunusual(r);
        uti_byteblob blob;
        blob.setdata(c.b.data(), static_cast<int>(c.b.size()));
        uti_string why;
        // An empty reason doubles as the expected success, so the table needs no separate result
        // column.
        const bool whole = std::string(c.why).empty();
        EXPECT_EQ(r.loadfile(blob, why, uti_string()), whole);
        EXPECT_STREQ(why.c_str(), c.why);
        if (whole) continue;
        EXPECT_EQ(rulessaved(r), plain) << "the defaults, without a name";
    }
    game_rules r;
    throwingreader failing(good, 300);
    uti_string why;
    EXPECT_FALSE(r.loadfile(failing, why, uti_string()));
    EXPECT_STREQ(why.c_str(), "it cannot be read");
}

// Collects the log lines delivered while it lives.
struct logcapture {
    // The text is static because the hook is a lambda without captures and can reach no object.
    // All captures share it, and the destructor sets the hook to null instead of restoring an
    // earlier one, so captures must not be nested.
    static std::string& text() {
        static std::string t;
        return t;
    }
    logcapture() {
        text().clear();
        uti_setloghook([](const char* line) { text() += line; });
    }
    ~logcapture() { uti_setloghook(nullptr); }
};

// Values an earlier table or another tool wrote, that no game plays, are no damage: the file
// reads as a player file's rules do, each value brought inside and named with the file.
TEST(game_rules, a_rules_file_holding_what_no_game_plays_reads_inside_each_value_told) {
    game_rules past;
    makeunusual(past);
    past.colours = 0;
    past.fallspeeds[3] = 50;
    past.width = 2;
    // The expected result is built by hand: each of the three values outside its range moves to
    // the nearest limit, 0 to 1, 50 to 70 and 2 to 3, and the rest stays as it was.
    game_rules inside;
    makeunusual(inside);
    inside.colours = 1;
    inside.fallspeeds[3] = 70;
    inside.width = 3;
    const bytes b = rulessaved(past);
    uti_byteblob blob;
    blob.setdata(b.data(), static_cast<int>(b.size()));
    logcapture log;
    game_rules r;
    uti_string why;
    EXPECT_TRUE(r.loadfile(blob, why, "past.rul"));
    EXPECT_STREQ(why.c_str(), "");
    EXPECT_EQ(rulessaved(r), rulessaved(inside));
    // Comparing the whole text, not searching in it, also fixes the order of the messages and
    // rules out additional ones.
    EXPECT_EQ(
        logcapture::text(),
        "\ngame_rules::loadfile: the rules file past.rul: the rules' colour count of 0 is outside 1 to 7; 1 is "
        "used.\ngame_rules::loadfile: the rules file past.rul: the rules' level 3 fall speed of 50 is outside 70 "
        "to 20000; 70 is used.\ngame_rules::loadfile: the rules file past.rul: the rules' width of 2 is outside 3 "
        "to 60; 3 is used.");

    // A list of rules files reads each again at every fill: the same mending is told once, and
    // again only after the file has read clean.
    const std::string once = logcapture::text();
    const bytes clean = rulessaved(inside);
    // Each call reads into new rules, so the memory of what has been told cannot live in the rules
    // object; it has to outlast it.
    const auto read = [&](const bytes& file) {
        uti_byteblob from;
        from.setdata(file.data(), static_cast<int>(file.size()));
        game_rules again;
        uti_string problem;
        EXPECT_TRUE(again.loadfile(from, problem, "past.rul"));
        EXPECT_EQ(rulessaved(again), rulessaved(inside));
    };
    read(b);
    read(b);
    EXPECT_EQ(logcapture::text(), once);
    read(clean);
    read(b);
    EXPECT_EQ(logcapture::text(), once + once);
}

TEST(game_rules, bad_records_are_logged) {
    game_rules src;
    const bytes full = rulessaved(src);
    // Three items are announced and one is real, hence "item 2 of 3" in the expected line.
    const bytes unknown = record().i32(10).str("").i32(3).add(operandrecord(1)).raw("XXXXXXXX", 8).b;
    const bytes cut(full.begin(), full.begin() + 600);
    const struct {
        const char* name;
        std::function<int(game_rules&)> load;
        int rc;
        const char* line; // expected in the log; null: nothing logged
    } cases[] = {
        {"complete", [&](game_rules& r) { return rulesloadbytes(r, full); }, 0, nullptr},
        {"cut short", [&](game_rules& r) { return rulesloadbytes(r, cut); }, 0,
         "\ngame_rules::load: the record ends early; the fields after its end are unchanged."},
        {"unknown item", [&](game_rules& r) { return rulesloadbytes(r, unknown); }, 0,
         "\ngame_rule_pieceorder::load: item 2 of 3 is missing or of no known kind; the list ends "
         "there."},
        {"failing reader",
         [&](game_rules& r) {
             throwingreader reader(full, 100);
             return r.load(reader);
         },
         -1, "\ngame_rules::load: caught exception, rules reset to the defaults."},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        logcapture log;
        game_rules r;
        EXPECT_EQ(t.load(r), t.rc);
        // Searching allows for further lines, as one bad record may cause several; where no line
        // is expected the log has to be entirely empty.
        if (t.line)
            EXPECT_NE(logcapture::text().find(t.line), std::string::npos) << logcapture::text();
        else
            EXPECT_EQ(logcapture::text(), "");
    }
}

TEST(game_rules, files_are_read_and_written_through_the_open_handle) {
    mt_test::TempFolder dir("mt-game-rules");
    std::string path = dir.file("rules-XXXXXX");
    // mkstemp replaces the X characters in place, so path afterwards holds the real file name that
    // unlink needs.
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    game_rules a;
    makeunusual(a);
    EXPECT_EQ(a.savetofile(fd), 0);
    // Saving and loading share one descriptor and thus one file offset, so it is set back to the
    // first byte before the read.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    game_rules b;
    EXPECT_EQ(b.loadfromfile(fd), 0);
    EXPECT_EQ(rulessaved(b), rulessaved(a));
    EXPECT_NE(fcntl(fd, F_GETFD), -1); // still open: the caller owns it
    close(fd);
    unlink(path.c_str());
}

TEST(game_rules, draws_from_the_shared_table) {
    game_rules r;
    for (auto v : r.randomtable) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    // A draw takes the entry at the index modulo the bound and moves the index on by one. A bound
    // of 1 always gives 0 but still uses up an entry, unlike bounds of 0 and below.
    EXPECT_EQ(r.random(1), 0);
    EXPECT_EQ(r.randomindex, 1);
    EXPECT_EQ(r.random(0), 0);
    EXPECT_EQ(r.random(-3), 0);
    EXPECT_EQ(r.randomindex, 1); // no bound, no draw

    r.randomindex = 0;
    std::vector<int> first;
    // Entries do not exceed 32767, so a bound of 32768 returns them unreduced and the draws can be
    // compared with the table directly.
    for (int i = 0; i < 1000; ++i) first.push_back(r.random(32768));
    EXPECT_EQ(first, std::vector<int>(r.randomtable, r.randomtable + 1000));
    EXPECT_EQ(r.random(32768), first[0]); // wrapped to the first entry
    EXPECT_EQ(r.randomindex, 1001);       // while the index counts on
    EXPECT_EQ(r.random(7), first[1] % 7);

    // At the top of the int range the index must go on without selecting a negative entry. The
    // lookup treats it as unsigned: should it have become INT_MIN, that counts as 2147483648 and
    // selects entry 648, right after the 647 that INT_MAX selects.
    r.randomindex = INT_MAX;
    r.random(10);
    const int wrapped = r.randomindex;
    EXPECT_EQ(r.random(32768), r.randomtable[static_cast<uint32_t>(wrapped) % 1000]);

    const int index = r.randomindex;
    r.randomize();
    EXPECT_EQ(r.randomindex, index);
}

TEST(game_rules, copies_draw_in_step_and_own_their_orders) {
    game_rules src;
    makeunusual(src);
    src.random(3);
    // Position, loop stack and pool describe an order that is partly played. They are given values
    // other than the initial ones so that a copy which left them out would be noticed.
    src.playerorder.position = 2;
    src.playerorder.loopstack.push_back({0, 2});
    src.playerorder.poolremaining = 5;
    src.playerorder.pool.push_back(std::make_unique<CLevelBallGrid>());

    game_rules a, b;
    a.copy(src);
    b.copy(src);
    // Level grids are copied without their rules-file name.
    auto& shape = dynamic_cast<CLevelBallGrid&>(*src.droporder.items[0]);
    EXPECT_STREQ(dynamic_cast<CLevelBallGrid&>(*a.droporder.items[0]).secondtext.c_str(), "");
    shape.secondtext = "";
    EXPECT_EQ(rulessaved(a), rulessaved(src));
    EXPECT_EQ(a.randomindex, 1);
    // 2500 draws run past the end of the 1000-entry table twice, so table, index and wrapping must
    // all agree between the copies.
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(a.random(97), b.random(97)) << i;
    // Each order points back to the rules that own it. After a copy that must be the new owner; a
    // plain member-by-member copy would leave it pointing at src.
    EXPECT_EQ(a.playerorder.rules, &a);
    EXPECT_EQ(a.droporder.rules, &a);
    EXPECT_EQ(a.playerorder.position, 2);
    ASSERT_EQ(a.playerorder.loopstack.size(), 1u);
    EXPECT_EQ(a.playerorder.loopstack[0].remaining, 2);
    EXPECT_EQ(a.playerorder.poolremaining, 5);
    EXPECT_EQ(a.playerorder.pool.size(), 1u);

    // Deep copies: changing the source leaves the copy alone.
    dynamic_cast<operand&>(*src.playerorder.items[0]).p1 = 77;
    dynamic_cast<CLevelBallGrid&>(*src.droporder.items[0]).getcell(0, 0)->kind = 6;
    src.playerorder.items.clear();
    EXPECT_EQ(dynamic_cast<operand&>(*a.playerorder.items[0]).p1, 3);
    EXPECT_EQ(dynamic_cast<CLevelBallGrid&>(*a.droporder.items[0]).getcell(0, 0)->kind, 3);
    // Copying onto itself must not empty the orders before reading them, or the four items would
    // be lost.
    a.copy(a);
    EXPECT_EQ(a.playerorder.items.size(), 4u);
}

TEST(game_rules, stored_values_are_brought_into_range_where_they_are_used) {
    const struct {
        int colours, width, height, speed, fill;
        int wantcolours, wantwidth, wantheight, wantspeed, wantfill;
    } cases[] = {
        {7, 10, 15, 0, 0, 7, 10, 15, 0, 0},
        {0, 0, 0, -1, -5, 1, 1, 1, 0, 0},
        {-9, -40, -1, INT_MIN, INT_MIN, 1, 1, 1, 0, 0},
        {8, 33, 65, 10, 101, 7, 32, 64, 9, 100},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 7, 32, 64, 9, 100},
    };
    // The getters limit to 1 to 7 colours, 1 to 32 wide, 1 to 64 high, speed level 0 to 9 and fill
    // 0 to 100; the fourth row lies one above each upper limit. These differ from the limits of
    // loadfile, which lets a width go up to 60.
    for (const auto& t : cases) {
        game_rules r;
        r.colours = t.colours;
        r.width = t.width;
        r.height = t.height;
        r.startspeedlevel = t.speed;
        r.fillpercent = t.fill;
        EXPECT_EQ(r.getcolours(), t.wantcolours);
        EXPECT_EQ(r.getwidth(), t.wantwidth);
        EXPECT_EQ(r.getheight(), t.wantheight);
        EXPECT_EQ(r.getstartspeedlevel(), t.wantspeed);
        EXPECT_EQ(r.getfillpercent(), t.wantfill);
        // Both lookups get the raw level and have to limit it themselves, since it indexes a
        // ten-entry table: -1 reads entry 0 and INT_MAX entry 9.
        EXPECT_EQ(r.getfallspeed(r.startspeedlevel), r.fallspeeds[t.wantspeed]);
        EXPECT_EQ(r.getlevelthreshold(t.speed), r.levelthresholds[t.wantspeed]);
        // The stored value is written back as it came.
        game_rules back;
        ASSERT_EQ(rulesloadbytes(back, rulessaved(r)), 0);
        EXPECT_EQ(back.colours, t.colours);
        EXPECT_EQ(back.startspeedlevel, t.speed);
    }
}

} // namespace
