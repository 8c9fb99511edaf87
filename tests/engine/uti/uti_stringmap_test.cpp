/*
 * Checks how a uti_stringmap fills itself from counted, length-prefixed strings. A table feeds
 * hand-built bytes, some cut short, through a memreader and compares the return value of read()
 * and the map's contents in order. The second test writes its input with a uti_byteblob's own
 * writers and then looks keys up.
 */
#include "engine/uti/uti_stringmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/uti/test_readers.h"
#include "engine/uti/uti_byteblob.h"

namespace {

std::string pair(const std::string& name, const std::string& value) {
    return le32(static_cast<int>(name.size())) + name + le32(static_cast<int>(value.size())) + value;
}

TEST(UtiStringMap, ReadTable) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::pair<std::string, std::string>> entries; // in map order
        // What read() returns: the pairs it read, not the entries left in the map, so a repeated
        // "Color" gives 2 here but one entry.
        int pairs;
    };
    const Case cases[] = {
        {"two pairs", le32(2) + pair("b", "2") + pair("a", "1"), {{"a", "1"}, {"b", "2"}}, 2},
        {"duplicate keeps the later", le32(2) + pair("Color", "red") + pair("Color", "blue"), {{"Color", "blue"}}, 2},
        {"case matters", le32(2) + pair("k", "1") + pair("K", "2"), {{"K", "2"}, {"k", "1"}}, 2},
        {"empty name and value", le32(1) + pair("", ""), {{"", ""}}, 1},
        {"no count", std::string("\x02\x00", 2), {}, 0},
        {"negative count", le32(-3) + pair("a", "1"), {}, 0},
        {"count beyond the data", le32(2000000000) + pair("a", "1"), {{"a", "1"}}, 1},
        {"value cut off", le32(1) + le32(1) + "a", {{"a", ""}}, 1},
    };
    for (const Case& c : cases) {
        // Both chunk arguments must give the same result for the same bytes.
        for (int chunk : {1 << 30, 1}) {
            memreader r(c.data, chunk);
            uti_stringmap m;
            EXPECT_EQ(m.read(r), c.pairs) << c.name;
            std::vector<std::pair<std::string, std::string>> got;
            for (const auto& [k, v] : m) got.emplace_back(k.c_str(), v.c_str());
            EXPECT_EQ(got, c.entries) << c.name;
        }
    }
}

TEST(UtiStringMap, ReadsFromABlobAndAnswersContains) {
    uti_byteblob b;
    b.writeint(2);
    b.writestring(uti_string("Font"));
    b.writestring(uti_string("system.fnt"));
    b.writestring(uti_string("Border"));
    b.writestring(uti_string("3"));
    uti_stringmap m;
    // An entry already there under a key that is read again takes the new value, so the size stays
    // 2.
    m[uti_string("Border")] = uti_string("old");
    EXPECT_EQ(m.read(b), 2);
    EXPECT_TRUE(m.contains(uti_string("Font")));
    EXPECT_FALSE(m.contains(uti_string("font")));
    EXPECT_STREQ(m[uti_string("Border")].c_str(), "3");
    EXPECT_EQ(m.size(), 2u);
}

} // namespace
