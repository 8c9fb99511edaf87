#pragma once
#include <cstdint>

// The one palette of everything the game shows. A change of look is a change here and in the
// drawing routines beside this file; no pack, skin or sprite picks colours of its own.
namespace theme {

struct Rgb {
    uint8_t r, g, b;
    // The engine's colour word, 0x00BBGGRR.
    constexpr uint32_t word() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
};

constexpr Rgb hex(uint32_t rrggbb) { return {uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb)}; }

// Backgrounds: a vertical gradient from top to bottom.
constexpr Rgb background_top = hex(0x0E1630);
constexpr Rgb background_bottom = hex(0x1C2B55);
// Panels with a light edge (top left) and a dark edge (bottom right).
constexpr Rgb panel = hex(0x1F2C52);
constexpr Rgb panel_light = hex(0x4A5FA0);
constexpr Rgb panel_dark = hex(0x0A1024);
// Focus and selection; the second accent for highlights and links.
constexpr Rgb accent = hex(0xF5B942);
constexpr Rgb accent2 = hex(0x5BC0EB);
// Text.
constexpr Rgb text = hex(0xEEF1FA);
constexpr Rgb text_muted = hex(0x9AA3C0);
constexpr Rgb text_disabled = hex(0x5D6688);
constexpr Rgb warning = hex(0xE5534B);
// The default font's light ink and the shadow under it ("system.fnt").
constexpr Rgb font_ink = hex(0xF0F0F0);
constexpr Rgb font_shadow = hex(0x202020);
// What the font's ink is written on: a selected row, a sunken text field. Both stay dark enough
// for the light ink (a contrast of at least 4.5:1), so the second accent and the panels' own
// shadow stand in for the bright accent here.
constexpr Rgb selection = hex(0x2B5D8C);
constexpr Rgb field = panel_dark;

// The paper skin: a kraft desk, panels of deep teal card with a cream cut edge, a charcoal tray
// under the balls, and the ink its outlines are drawn in.
constexpr Rgb paper_kraft = hex(0xA6825A);
constexpr Rgb paper_kraft_dark = hex(0x8A6A46);
constexpr Rgb paper_card = hex(0x1E4D4F);
constexpr Rgb paper_tray = hex(0x2F3142);
constexpr Rgb paper_cutedge = hex(0xF4EBD6);
constexpr Rgb paper_outline = hex(0x2B2D42);
// A selected row on the paper skin's cards is a strip of the desk's kraft, darker so the ink on
// it still reads; its text fields are inked.
constexpr Rgb paper_selection = hex(0x6E4F30);
constexpr Rgb paper_field = paper_outline;

// The screen the game is designed for, on an 8-pixel grid.
constexpr int screen_width = 800;
constexpr int screen_height = 600;
constexpr int grid = 8;
constexpr int dialog_margin = 16;
constexpr int button_min_height = 24;

} // namespace theme
