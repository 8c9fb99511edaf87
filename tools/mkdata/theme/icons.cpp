/*
 * Draws a badge as a dark disc, a shaded disc 1.5 pixels smaller in radius and, on top, either a
 * text sign or a drawn face. A lookup gives each symbol its disc colour and sign; the face is the
 * exception, chosen in the drawing itself. Most measures derive from the size asked for, so a
 * badge keeps its proportions.
 */
#include "tools/mkdata/theme/icons.h"

#include <algorithm>

#include "tools/mkdata/theme/primitives.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

struct Look {
    Rgb base;
    const char* sign;
};

Look lookof(Icon i) {
    switch (i) {
    case Icon::info: return {accent2, "i"};
    case Icon::warning: return {accent, "!"};
    case Icon::question: return {accent2, "?"};
    case Icon::error: return {warning, "\xC3\x97"}; // the multiplication sign
    case Icon::happy: return {accent, ""};
    }
    return {accent2, "i"};
}

// Two eyes and a smile in the badge's dark edge colour.
void face(Canvas& c, int size) {
    // The stroke is at least a pixel wide: a badge of 16 would give 0.8 and gets 1, one of 40 gets
    // 2.
    const float s = float(size), stroke = std::max(1.f, s / 20.f);
    const Colour ink = Colour::of(panel_dark);
    for (float eye : {0.36f, 0.64f}) c.shape(Canvas::ellipse(s * eye, s * 0.38f, s * 0.06f, s * 0.09f), ink);
    const float pi = 3.14159265f;
    c.shape(Canvas::arc(s / 2, s * 0.48f, s * 0.24f, pi * 0.2f, pi * 0.8f, stroke), ink);
}

} // namespace

// An unknown name leaves out as it was.
bool iconbyname(const std::string& name, Icon& out) {
    static const std::pair<const char*, Icon> names[] = {{"info", Icon::info},
                                                         {"warning", Icon::warning},
                                                         {"question", Icon::question},
                                                         {"error", Icon::error},
                                                         {"happy", Icon::happy}};
    for (const auto& [n, i] : names)
        if (name == n) return out = i, true;
    return false;
}

Canvas icon(Icon which, int size) {
    const Look look = lookof(which);
    Canvas c(size, size);
    // For a size of 32 the dark disc's radius is 15.5, half a pixel clear of the canvas edge.
    const float centre = size / 2.f, r = size / 2.f - 0.5f;
    c.shape(Canvas::circle(centre, centre, r), Colour::of(panel_dark));
    shadeddisc(c, centre, centre, r - 1.5f, look.base);
    // The happy look has an empty sign, so the face takes the place of the text step.
    if (which == Icon::happy) {
        face(c, size);
        return c;
    }
    TextStyle sign;
    sign.size = size * 2 / 3;
    sign.colour = Colour{1, 1, 1, 1};
    sign.shadow = 1;
    const TextSize s = measure_text(look.sign, sign);
    draw_text(c, (size - s.width) / 2, (size - s.height) / 2, look.sign, sign);
    return c;
}

} // namespace theme
