/*
 * Compares the key names, the reverse lookup by name and the conversion of keys to characters with
 * tables written out separately here. The first two are free functions; the character test goes
 * through a manager opened by the fixture. Codes just outside 0 to 255 are tried as well as the
 * named ones.
 */
#include "engine/kjm/kjm_keynames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/kjm/kjm_fixture.h"

namespace {

// The whole name table, written out by rows of the keyboard.
std::map<int, std::string> expectednames() {
    std::map<int, std::string> m;
    // Gives consecutive codes to consecutive characters: row(30, ...) puts A at 30, S at 31 and so
    // on up to the backquote at 41.
    auto row = [&m](int first, const char* letters) {
        for (int i = 0; letters[i]; ++i) m[first + i] = std::string(1, letters[i]);
    };
    row(2, "1234567890-=");
    row(16, "QWERTYUIOP[]");
    row(30, "ASDFGHJKL;'`");
    row(43, "\\ZXCVBNM,./");
    for (int i = 0; i < 10; ++i) m[59 + i] = "F" + std::to_string(i + 1);
    // Fills codes 71 to 83 in the pad's own order: 71 is "Numeric Pad 7", 74 "Numeric Pad -" and
    // 83 "Numeric Pad .".
    const char* pad = "789-456+1230.";
    for (int i = 0; pad[i]; ++i) m[71 + i] = std::string("Numeric Pad ") + pad[i];
    const std::pair<int, const char*> rest[] = {
        {1, "Escape (ESC)"},
        {14, "Backspace"},
        {15, "Tab"},
        {28, "Enter"},
        {29, "Left Control"},
        {42, "Left Shift"},
        {54, "Right Shift"},
        {55, "Numeric Pad *"},
        {56, "Left Alt"},
        {57, "Space Bar"},
        {58, "CAPS LOCK"},
        {69, "Num Lock"},
        {70, "Scroll Lock"},
        {87, "F11"},
        {88, "F12"},
        {100, "F13"},
        {101, "F14"},
        {102, "F15"},
        {103, "Enter"},
        {112, "Kana"},
        {121, "Convert"},
        {123, "No Convert"},
        {125, "Yen"},
        {141, "Numeric Pad ="},
        {144, "Circumflex"},
        {145, "At"},
        {146, "PC98 Colon"},
        {147, "PC98 Underline"},
        {148, "Kanji"},
        {149, "Stop"},
        {150, "AX"},
        {151, "Unlabeled Key"},
        {156, "Numeric Pad Enter"},
        {157, "Right Control"},
        {179, "Numeric Pad Comma"},
        {181, "Numeric Pad /"},
        {183, "Break/Sysrq"},
        {184, "Right Alt"},
        {199, "Home"},
        {200, "Up Arrow"},
        {201, "PageUp"},
        {203, "Left Arrow"},
        {205, "Right Arrow"},
        {207, "End"},
        {208, "Down Arrow"},
        {209, "PageDown"},
        {210, "Insert"},
        {211, "Delete"},
        {219, "Left Windows"},
        {220, "Right Windows"},
        {221, "App Menu"},
    };
    for (const auto& [code, name] : rest) m[code] = name;
    return m;
}

TEST(KjmKeyNames, EveryCodeHasItsNameOrUnknown) {
    const auto want = expectednames();
    // The rows give 70 entries and the list after them 51. Two entries with the same code would
    // silently overwrite each other in the map; the total reveals it.
    ASSERT_EQ(want.size(), 121u);
    for (int code = -2; code < 258; ++code) {
        auto it = want.find(code);
        EXPECT_STREQ(kjm_getkeyname(code), it == want.end() ? "**UNKNOWN**" : it->second.c_str()) << code;
    }
}

TEST(KjmKeyNames, NamesFindTheirCodesIgnoringCase) {
    for (const auto& [code, name] : expectednames()) {
        std::string upper = name, lower = name;
        // The cast matters: toupper and tolower are undefined for a negative char.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int want = code == 103 ? 28 : code; // the second "Enter" finds the first
        EXPECT_EQ(kjm_getkeybyname(name.c_str()), want) << name;
        EXPECT_EQ(kjm_getkeybyname(upper.c_str()), want) << upper;
        EXPECT_EQ(kjm_getkeybyname(lower.c_str()), want) << lower;
    }
    // Only a whole name matches: a part of one, an added digit or a space at either end finds
    // nothing, nor does the text returned for unnamed codes.
    for (const char* none : {"Nothing", "**UNKNOWN**", "", "Numeric Pad", "Numeric Pad 77", "F1 ", " F1", "F16"})
        EXPECT_EQ(kjm_getkeybyname(none), -1) << '"' << none << '"';
    EXPECT_EQ(kjm_getkeybyname(nullptr), -1);
    EXPECT_EQ(kjm_getkeybyname("numeric pad 7"), 71);
}

using KjmKeyChars = KjmTest;

TEST_F(KjmKeyChars, UsLayoutWithAndWithoutShift) {
    std::map<int, std::pair<char, char>> want;
    // Both strings must have the same length, because the loop ends with plain and reads shifted
    // at the same index.
    auto row = [&want](int first, const char* plain, const char* shifted) {
        for (int i = 0; plain[i]; ++i) want[first + i] = {plain[i], shifted[i]};
    };
    row(2, "1234567890-=", "!@#$%^&*()_+");
    row(16, "qwertyuiop[]", "QWERTYUIOP{}");
    row(30, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(43, "\\", "|");
    row(44, "zxcvbnm,./", "ZXCVBNM<>?");
    row(71, "789-456+1230.", "789-456+1230.");
    // Keys that give the same character with and without shift. Three share 8 (Backspace, Left
    // Arrow, Delete) and three share 10 (both keys named Enter and the one on the number pad).
    for (auto [code, c] : std::map<int, char>{{14, 8},
                                              {203, 8},
                                              {211, 8},
                                              {15, 9},
                                              {28, 10},
                                              {103, 10},
                                              {156, 10},
                                              {55, '*'},
                                              {57, ' '},
                                              {141, '='},
                                              {179, ','},
                                              {181, '/'}})
        want[code] = {c, c};

    open(false);
    // Shift is an argument, so no key has to be pressed. A code with no entry, such as 59 for F1
    // or -1, gives 0.
    for (int code = -1; code < 257; ++code) {
        auto it = want.find(code);
        const char plain = it == want.end() ? 0 : it->second.first;
        const char shifted = it == want.end() ? 0 : it->second.second;
        EXPECT_EQ(kjm->getcharfromkey(code, false), plain) << code;
        EXPECT_EQ(kjm->getcharfromkey(code, true), shifted) << code;
    }
    EXPECT_EQ(kjm->getcharfromkey(39, true), ':');
    EXPECT_EQ(kjm->getcharfromkey(39, false), ';');
}

} // namespace
