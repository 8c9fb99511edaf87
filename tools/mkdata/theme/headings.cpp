/*
 * Draws large text as two layers that must line up: a dark framed copy with outline and shadow,
 * and over it the bare letters carrying the gradient. The credits headings come from one table of
 * file names and texts, which both the drawing by name and the list of names walk, so a new row
 * reaches both.
 */
#include "tools/mkdata/theme/headings.h"

#include <algorithm>

#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

struct CreditsHeading {
    const char* file;
    const char* text;
};

const CreditsHeading credits[] = {
    {"credits_title.s16", "Marbletide"},
    {"credits_design.s16", "Game Design"},
    {"credits_art.s16", "Art"},
    {"credits_code.s16", "Programming"},
    {"credits_sfx.s16", "Sound Effects"},
    {"credits_vfx.s16", "Visual Effects"},
    {"credits_music.s16", "Music"},
    {"credits_betatesters.s16", "Beta Testers"},
    {"credits_thanks.s16", "Special Thanks"},
    {"credits_hints.s16", "Hints"},
};

} // namespace

Canvas heading_canvas(const std::string& utf8, const HeadingLook& look) {
    TextStyle frame;
    frame.size = look.size;
    frame.bold = look.bold;
    // This layer's letters take the outline's colour, so the soft edges of the gradient letters
    // above them blend into dark.
    frame.colour = look.outline_colour;
    frame.shadow = look.shadow;
    frame.shadow_colour = Colour::of(panel_dark, 0.7f);
    frame.outline = look.outline;
    frame.outline_colour = look.outline_colour;
    Canvas c = text_canvas(utf8, frame);
    // The letters alone, then coloured top to bottom and laid over their outline.
    TextStyle fill = frame;
    fill.shadow = 0;
    fill.outline = 0;
    Canvas letters(c.width(), c.height());
    // Shifted by the outline's width to land on the framed letters.
    draw_text(letters, look.outline, look.outline, utf8, fill);
    const TextSize m = measure_text(utf8, fill);
    // With an outline of 2 and an ascender of 40, top is 12 and span 32: rows above 12 are pure
    // top colour, rows from 44 down pure bottom.
    const float top = float(look.outline) + float(m.ascender) * 0.25f, span = float(m.ascender) * 0.8f;
    letters.recolour(
        [&](float, float y) { return mix(look.top, look.bottom, std::clamp((y - top) / span, 0.f, 1.f)); });
    c.draw(letters, 0, 0);
    return c;
}

mtools::SpriteWriter credits_heading(const std::string& file) {
    mtools::SpriteWriter w;
    for (const CreditsHeading& h : credits) {
        if (file != h.file) continue;
        HeadingLook look;
        // The table's first row counts as the title, which keeps the look's default colours.
        const bool title = file == credits[0].file;
        look.size = title ? 44 : 26;
        if (!title) look.top = Colour::of(hex(0xBFE9FA)), look.bottom = Colour::of(accent2);
        w.add(heading_canvas(h.text, look).keyed());
    }
    return w;
}

std::vector<std::string> credits_heading_files() {
    std::vector<std::string> files;
    for (const CreditsHeading& h : credits) files.push_back(h.file);
    return files;
}

} // namespace theme
