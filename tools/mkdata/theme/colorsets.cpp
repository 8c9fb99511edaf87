/*
 * Turns the palette into the window colours of each look and measures how well two colours read
 * against each other. colour_set picks a colour for each role, and colour_property writes a
 * finished set as text. Nothing here keeps state between calls.
 */
#include "tools/mkdata/theme/colorsets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace theme {

gui_colorset colour_set(SkinStyle look, Fill fill) {
    const bool paper = look == SkinStyle::paper;
    const Rgb face = paper ? paper_card : panel;
    const Rgb dark = paper ? paper_outline : panel_dark;
    const Rgb light = paper ? paper_cutedge : panel_light;
    Rgb body = face;
    // Only the body follows the fill; the face and the other roles are the same for all three
    // fills.
    if (fill == Fill::selection) body = paper ? paper_selection : selection;
    if (fill == Fill::field) body = paper ? paper_field : field;
    gui_colorset set;
    set.set(GUI_COLOR_BORDER, (paper ? paper_cutedge : text).word());
    set.set(GUI_COLOR_TITLE, dark.word());
    set.set(GUI_COLOR_BODY, body.word());
    set.set(GUI_COLOR_FACE, face.word());
    set.set(GUI_COLOR_DARK, dark.word());
    // Also a progress bar's bar, under its light percentage.
    set.set(GUI_COLOR_LIGHT, light.word());
    return set;
}

std::string colour_property(const gui_colorset& set) {
    std::string out;
    for (int role = 0; role < GUI_COLOR_COUNT; ++role) {
        char word[16];
        std::snprintf(word, sizeof word, "%s0x%06x", role ? " " : "", unsigned(set.get(role)));
        out += word;
    }
    return out;
}

// Red is the low byte: 0x123456 gives r 0x56, g 0x34, b 0x12.
Rgb rgb_of(uint32_t word) { return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)}; }

namespace {

double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

} // namespace

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of a and b doesn't matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace theme
