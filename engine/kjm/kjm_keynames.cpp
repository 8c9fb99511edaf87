/*
 * Translates key codes to readable names and back. A sparse list of code and name pairs is spread
 * once into a table of 256 pointers indexed by code; one lookup reads that table by index, the
 * other scans it upwards. Codes without a name stay null in the table and become the placeholder
 * text only on the way out, so the placeholder cannot be found as a name.
 */
#include "engine/kjm/kjm_keynames.h"

#include <array>
#include <cstddef>

namespace {

const char* const unknown = "**UNKNOWN**";

struct entry {
    int code;
    const char* name;
};

// Two codes share "Enter"; looking a name up finds the lower one.
const entry entries[] = {
    {1, "Escape (ESC)"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "-"},
    {13, "="},
    {14, "Backspace"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "["},
    {27, "]"},
    {28, "Enter"},
    {29, "Left Control"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, ";"},
    {40, "'"},
    {41, "`"},
    {42, "Left Shift"},
    {43, "\\"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, ","},
    {52, "."},
    {53, "/"},
    {54, "Right Shift"},
    {55, "Numeric Pad *"},
    {56, "Left Alt"},
    {57, "Space Bar"},
    {58, "CAPS LOCK"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "Num Lock"},
    {70, "Scroll Lock"},
    {71, "Numeric Pad 7"},
    {72, "Numeric Pad 8"},
    {73, "Numeric Pad 9"},
    {74, "Numeric Pad -"},
    {75, "Numeric Pad 4"},
    {76, "Numeric Pad 5"},
    {77, "Numeric Pad 6"},
    {78, "Numeric Pad +"},
    {79, "Numeric Pad 1"},
    {80, "Numeric Pad 2"},
    {81, "Numeric Pad 3"},
    {82, "Numeric Pad 0"},
    {83, "Numeric Pad ."},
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

// Built on the first call and shared from then on. The names are string literals, so pointers
// handed out stay valid for the whole run.
const std::array<const char*, 256>& names() {
    static const std::array<const char*, 256> table = [] {
        // The braces set the slots to null, which marks a code without a name, such as 84.
        std::array<const char*, 256> t{};
        // The index is not checked, so a code in the list must lie in 0..255; a code listed twice
        // would keep its last name.
        for (const entry& e : entries) t[static_cast<std::size_t>(e.code)] = e.name;
        return t;
    }();
    return table;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameignoringcase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // Equal only when both strings end together: "F1" against "F10" stops with an end mark and
    // '0', so they differ.
    return *a == *b;
}

} // namespace

const char* kjm_getkeyname(int code) {
    if (code < 0 || code > 255) return unknown;
    const char* n = names()[static_cast<std::size_t>(code)];
    return n ? n : unknown;
}

int kjm_getkeybyname(const char* name) {
    if (!name) return -1;
    // Scanning upwards makes the lowest code win: "enter" matches 28 before 103 is reached.
    for (int code = 0; code < 256; ++code) {
        const char* n = names()[static_cast<std::size_t>(code)];
        if (n && sameignoringcase(n, name)) return code;
    }
    return -1;
}
