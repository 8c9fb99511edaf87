/*
 * Translates SDL scancodes into the layer's key codes. pairs lists the mapping, build() spreads it
 * into an array indexed by scancode, and key_from_sdl_scancode() reads that array, so a lookup
 * costs one bounds check and one index. A scancode without a row gives 0, which SdlInput::handle()
 * takes as no key and drops. Scancodes name positions, not printed letters, so the result does not
 * depend on the keyboard layout.
 */
#include "platform/input/sdl_keymap.h"

#include <SDL.h>

#include <array>

#include "platform/input/key_codes.h"

namespace plat {

namespace {

// One row: an SDL scancode and the key code it becomes. Several rows may share a code, but a
// scancode should have only one row, since it has a single slot in the table.
struct Pair {
    SDL_Scancode sdl;
    uint8_t code;
};

// Rows may stand in any order, as build() places them by scancode. Two codes are reached from two
// scancodes each: backslash and print_screen. To support another key, add its row here; until then
// its presses never reach the keyboard state. On a French layout the key printed A sits where
// SDL_SCANCODE_Q is, so it gives key::q.
constexpr Pair pairs[] = {
    {SDL_SCANCODE_A, key::a},
    {SDL_SCANCODE_B, key::b},
    {SDL_SCANCODE_C, key::c},
    {SDL_SCANCODE_D, key::d},
    {SDL_SCANCODE_E, key::e},
    {SDL_SCANCODE_F, key::f},
    {SDL_SCANCODE_G, key::g},
    {SDL_SCANCODE_H, key::h},
    {SDL_SCANCODE_I, key::i},
    {SDL_SCANCODE_J, key::j},
    {SDL_SCANCODE_K, key::k},
    {SDL_SCANCODE_L, key::l},
    {SDL_SCANCODE_M, key::m},
    {SDL_SCANCODE_N, key::n},
    {SDL_SCANCODE_O, key::o},
    {SDL_SCANCODE_P, key::p},
    {SDL_SCANCODE_Q, key::q},
    {SDL_SCANCODE_R, key::r},
    {SDL_SCANCODE_S, key::s},
    {SDL_SCANCODE_T, key::t},
    {SDL_SCANCODE_U, key::u},
    {SDL_SCANCODE_V, key::v},
    {SDL_SCANCODE_W, key::w},
    {SDL_SCANCODE_X, key::x},
    {SDL_SCANCODE_Y, key::y},
    {SDL_SCANCODE_Z, key::z},
    {SDL_SCANCODE_1, key::d1},
    {SDL_SCANCODE_2, key::d2},
    {SDL_SCANCODE_3, key::d3},
    {SDL_SCANCODE_4, key::d4},
    {SDL_SCANCODE_5, key::d5},
    {SDL_SCANCODE_6, key::d6},
    {SDL_SCANCODE_7, key::d7},
    {SDL_SCANCODE_8, key::d8},
    {SDL_SCANCODE_9, key::d9},
    {SDL_SCANCODE_0, key::d0},
    {SDL_SCANCODE_RETURN, key::enter},
    {SDL_SCANCODE_ESCAPE, key::escape},
    {SDL_SCANCODE_BACKSPACE, key::backspace},
    {SDL_SCANCODE_TAB, key::tab},
    {SDL_SCANCODE_SPACE, key::space},
    {SDL_SCANCODE_MINUS, key::minus},
    {SDL_SCANCODE_EQUALS, key::equals},
    {SDL_SCANCODE_LEFTBRACKET, key::left_bracket},
    {SDL_SCANCODE_RIGHTBRACKET, key::right_bracket},
    {SDL_SCANCODE_BACKSLASH, key::backslash},
    // ISO keyboards report the key beside Enter here; it is the same key as backslash.
    {SDL_SCANCODE_NONUSHASH, key::backslash},
    {SDL_SCANCODE_SEMICOLON, key::semicolon},
    {SDL_SCANCODE_APOSTROPHE, key::apostrophe},
    {SDL_SCANCODE_GRAVE, key::grave},
    {SDL_SCANCODE_COMMA, key::comma},
    {SDL_SCANCODE_PERIOD, key::period},
    {SDL_SCANCODE_SLASH, key::slash},
    {SDL_SCANCODE_CAPSLOCK, key::caps_lock},
    {SDL_SCANCODE_F1, key::f1},
    {SDL_SCANCODE_F2, key::f2},
    {SDL_SCANCODE_F3, key::f3},
    {SDL_SCANCODE_F4, key::f4},
    {SDL_SCANCODE_F5, key::f5},
    {SDL_SCANCODE_F6, key::f6},
    {SDL_SCANCODE_F7, key::f7},
    {SDL_SCANCODE_F8, key::f8},
    {SDL_SCANCODE_F9, key::f9},
    {SDL_SCANCODE_F10, key::f10},
    {SDL_SCANCODE_F11, key::f11},
    {SDL_SCANCODE_F12, key::f12},
    {SDL_SCANCODE_F13, key::f13},
    {SDL_SCANCODE_F14, key::f14},
    {SDL_SCANCODE_F15, key::f15},
    {SDL_SCANCODE_PRINTSCREEN, key::print_screen},
    {SDL_SCANCODE_SYSREQ, key::print_screen},
    {SDL_SCANCODE_SCROLLLOCK, key::scroll_lock},
    {SDL_SCANCODE_PAUSE, key::pause},
    {SDL_SCANCODE_INSERT, key::insert},
    {SDL_SCANCODE_HOME, key::home},
    {SDL_SCANCODE_PAGEUP, key::page_up},
    {SDL_SCANCODE_DELETE, key::del},
    {SDL_SCANCODE_END, key::end},
    {SDL_SCANCODE_PAGEDOWN, key::page_down},
    {SDL_SCANCODE_RIGHT, key::right},
    {SDL_SCANCODE_LEFT, key::left},
    {SDL_SCANCODE_DOWN, key::down},
    {SDL_SCANCODE_UP, key::up},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::num_lock},
    {SDL_SCANCODE_KP_DIVIDE, key::pad_divide},
    {SDL_SCANCODE_KP_MULTIPLY, key::pad_multiply},
    {SDL_SCANCODE_KP_MINUS, key::pad_minus},
    {SDL_SCANCODE_KP_PLUS, key::pad_plus},
    {SDL_SCANCODE_KP_ENTER, key::pad_enter},
    {SDL_SCANCODE_KP_1, key::pad1},
    {SDL_SCANCODE_KP_2, key::pad2},
    {SDL_SCANCODE_KP_3, key::pad3},
    {SDL_SCANCODE_KP_4, key::pad4},
    {SDL_SCANCODE_KP_5, key::pad5},
    {SDL_SCANCODE_KP_6, key::pad6},
    {SDL_SCANCODE_KP_7, key::pad7},
    {SDL_SCANCODE_KP_8, key::pad8},
    {SDL_SCANCODE_KP_9, key::pad9},
    {SDL_SCANCODE_KP_0, key::pad0},
    {SDL_SCANCODE_KP_PERIOD, key::pad_period},
    {SDL_SCANCODE_KP_EQUALS, key::pad_equals},
    {SDL_SCANCODE_KP_COMMA, key::pad_comma},
    {SDL_SCANCODE_NONUSBACKSLASH, key::iso_extra},
    {SDL_SCANCODE_APPLICATION, key::menu},
    {SDL_SCANCODE_INTERNATIONAL1, key::ro},
    {SDL_SCANCODE_INTERNATIONAL2, key::kana},
    {SDL_SCANCODE_INTERNATIONAL3, key::yen},
    {SDL_SCANCODE_INTERNATIONAL4, key::convert},
    {SDL_SCANCODE_INTERNATIONAL5, key::no_convert},
    {SDL_SCANCODE_LCTRL, key::left_control},
    {SDL_SCANCODE_LSHIFT, key::left_shift},
    {SDL_SCANCODE_LALT, key::left_alt},
    {SDL_SCANCODE_LGUI, key::left_windows},
    {SDL_SCANCODE_RCTRL, key::right_control},
    {SDL_SCANCODE_RSHIFT, key::right_shift},
    {SDL_SCANCODE_RALT, key::right_alt},
    {SDL_SCANCODE_RGUI, key::right_windows},
};

// Starts from all zeros, so slots that no row fills mean no key. For SDL_SCANCODE_KP_ENTER, which
// is 88, slot 88 becomes 0x9C. If a scancode were listed twice, the later row would win without a
// warning.
std::array<uint8_t, SDL_NUM_SCANCODES> build() {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const Pair& p : pairs) t[size_t(p.sdl)] = p.code;
    return t;
}

} // namespace

uint8_t key_from_sdl_scancode(int scancode) {
    // Built on the first call and kept; C++ makes this initialisation run once even when threads
    // call together.
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = build();
    // The signed parameter is checked on both sides, since a negative value turned into size_t
    // would index far past the end.
    if (scancode < 0 || scancode >= int(table.size())) return 0;
    return table[size_t(scancode)];
}

} // namespace plat
