/*
 * Numbers the keys by physical position, as indexes into the 256-byte keyboard state. No key has
 * code 0, which leaves 0 free to mean no key in the SDL lookup. The numbers follow the rows of the
 * keyboard, so a code cannot be worked out from a letter's place in the alphabet.
 */
#pragma once
#include <cstdint>

namespace plat {

// Key codes: the PC keyboard's set-1 scan codes, with 0x80 added for the keys that send an
// 0xE0 prefix. Player files store these numbers, so they never change.
namespace key {
constexpr uint8_t escape = 0x01;
constexpr uint8_t d1 = 0x02, d2 = 0x03, d3 = 0x04, d4 = 0x05, d5 = 0x06;
// 0 sits after 9 on the number row: digits 1 to 9 have the code digit + 1, while d0 is 0x0B.
constexpr uint8_t d6 = 0x07, d7 = 0x08, d8 = 0x09, d9 = 0x0A, d0 = 0x0B;
constexpr uint8_t minus = 0x0C;
constexpr uint8_t equals = 0x0D;
constexpr uint8_t backspace = 0x0E;
constexpr uint8_t tab = 0x0F;
constexpr uint8_t q = 0x10, w = 0x11, e = 0x12, r = 0x13, t = 0x14;
constexpr uint8_t y = 0x15, u = 0x16, i = 0x17, o = 0x18, p = 0x19;
constexpr uint8_t left_bracket = 0x1A;
constexpr uint8_t right_bracket = 0x1B;
constexpr uint8_t enter = 0x1C;
constexpr uint8_t left_control = 0x1D;
// Letters run along the rows: a is 0x1E but b is 0x30.
constexpr uint8_t a = 0x1E, s = 0x1F, d = 0x20, f = 0x21, g = 0x22;
constexpr uint8_t h = 0x23, j = 0x24, k = 0x25, l = 0x26;
constexpr uint8_t semicolon = 0x27;
constexpr uint8_t apostrophe = 0x28;
constexpr uint8_t grave = 0x29;
constexpr uint8_t left_shift = 0x2A;
constexpr uint8_t backslash = 0x2B;
constexpr uint8_t z = 0x2C, x = 0x2D, c = 0x2E, v = 0x2F, b = 0x30, n = 0x31, m = 0x32;
constexpr uint8_t comma = 0x33;
constexpr uint8_t period = 0x34;
constexpr uint8_t slash = 0x35;
constexpr uint8_t right_shift = 0x36;
constexpr uint8_t pad_multiply = 0x37;
constexpr uint8_t left_alt = 0x38;
constexpr uint8_t space = 0x39;
constexpr uint8_t caps_lock = 0x3A;
constexpr uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F;
constexpr uint8_t f6 = 0x40, f7 = 0x41, f8 = 0x42, f9 = 0x43, f10 = 0x44;
constexpr uint8_t num_lock = 0x45;
constexpr uint8_t scroll_lock = 0x46;
// pad_minus and pad_plus sit between the digit rows, so the pad digits are not one run of numbers.
constexpr uint8_t pad7 = 0x47, pad8 = 0x48, pad9 = 0x49;
constexpr uint8_t pad_minus = 0x4A;
constexpr uint8_t pad4 = 0x4B, pad5 = 0x4C, pad6 = 0x4D;
constexpr uint8_t pad_plus = 0x4E;
constexpr uint8_t pad1 = 0x4F, pad2 = 0x50, pad3 = 0x51, pad0 = 0x52;
constexpr uint8_t pad_period = 0x53;
constexpr uint8_t iso_extra = 0x56; // the key between left shift and Z on ISO keyboards
// f11 and f12 do not follow f10 at 0x44, as 0x45 and 0x46 are lock keys.
constexpr uint8_t f11 = 0x57, f12 = 0x58;
constexpr uint8_t f13 = 0x64, f14 = 0x65, f15 = 0x66;
constexpr uint8_t kana = 0x70;
constexpr uint8_t ro = 0x73;
constexpr uint8_t convert = 0x79;
constexpr uint8_t no_convert = 0x7B;
constexpr uint8_t yen = 0x7D;
constexpr uint8_t pad_equals = 0x8D;
// 0x80 tells twins apart: enter is 0x1C, and pad_enter is 0x1C + 0x80 = 0x9C.
constexpr uint8_t pad_enter = 0x9C;
constexpr uint8_t right_control = 0x9D;
constexpr uint8_t pad_comma = 0xB3;
constexpr uint8_t pad_divide = 0xB5;
constexpr uint8_t print_screen = 0xB7;
constexpr uint8_t right_alt = 0xB8;
constexpr uint8_t pause = 0xC5;
// The arrows and the keys around them are pad codes plus 0x80: pad7 at 0x47 gives home at 0xC7.
constexpr uint8_t home = 0xC7;
constexpr uint8_t up = 0xC8;
constexpr uint8_t page_up = 0xC9;
constexpr uint8_t left = 0xCB;
constexpr uint8_t right = 0xCD;
constexpr uint8_t end = 0xCF;
constexpr uint8_t down = 0xD0;
constexpr uint8_t page_down = 0xD1;
constexpr uint8_t insert = 0xD2;
constexpr uint8_t del = 0xD3;
constexpr uint8_t left_windows = 0xDB;
constexpr uint8_t right_windows = 0xDC;
constexpr uint8_t menu = 0xDD;
} // namespace key

} // namespace plat
