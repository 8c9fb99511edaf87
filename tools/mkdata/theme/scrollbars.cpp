/*
 * Paints the parts of a scroll bar on small canvases and packs each part as a sprite of one frame.
 * scrollbar_art draws the track, its two ends and the marker for a vertical bar, in the colours of
 * the normal state, and turned transposes them when the bar is horizontal. The step buttons are
 * square, so for them arrowhead turns just the arrow, and colours is asked again for each of their
 * four states. Glossy parts go out through dithered, paper ones through the canvas's keyed frame.
 */
#include "tools/mkdata/theme/scrollbars.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/primitives.h"

namespace theme {

namespace {

constexpr int t = scrollbar_thickness;
constexpr int endlength = 4;
constexpr int tracklength = 8; // the track tiles along the bar
constexpr int markerlength = 24;

enum class State { normal, depressed, inactive, over };

// Filled by position in colours, so the order of the members and of both return lists must change
// together.
struct Colours {
    Colour face, light, dark, arrow, track, trackedge, marker, markerlight, markeredge;
};

// In the glossy style the state changes nothing but the arrow; the pressed look comes from button,
// which runs the face's gradient from dark to light.
Colours colours(SkinStyle style, State s) {
    if (style == SkinStyle::glossy) {
        const Colour arrow = s == State::inactive ? Colour::of(text_disabled)
                             : s == State::over   ? Colour::of(accent2)
                                                  : Colour::of(text);
        return {Colour::of(panel),
                Colour::of(panel_light),
                Colour::of(panel_dark),
                arrow,
                darken(Colour::of(panel), 0.45f),
                Colour::of(panel_dark),
                Colour::of(accent2),
                lighten(Colour::of(accent2), 0.45f),
                darken(Colour::of(accent2), 0.45f)};
    }
    const Colour edge = Colour::of(paper_cutedge);
    const Colour face = s == State::depressed ? darken(edge, 0.12f) : s == State::over ? Colour::of(accent) : edge;
    const Colour arrow = s == State::inactive ? mix(edge, Colour::of(paper_ink), 0.35f) : Colour::of(paper_ink);
    return {face, face, Colour::of(paper_ink), arrow, Colour::of(paper_tray), Colour::of(paper_ink),
            edge, edge, Colour::of(paper_ink)};
}

// The four directions a step button points, as the bar's axis and its end.
enum class Dir { up, down, left, right };

// Points of a small solid arrow head inside a t x t button, pointing up, then turned.
std::vector<std::pair<float, float>> arrowhead(Dir d, float shift) {
    // The one centre c serves both axes, so a shift of 1 moves the arrow right as well as down.
    // Unshifted, c is 8: the tip lies at (8, 4.5) and the base runs from 3.5 to 12.5 at y 10.8.
    const float c = t / 2.f + shift, h = 3.5f, w = 4.5f;
    std::vector<std::pair<float, float>> up = {{c, c - h}, {c + w, c + h * 0.8f}, {c - w, c + h * 0.8f}};
    for (auto& [x, y] : up) {
        // x and y refer to the stored point, so both offsets are taken before either is
        // overwritten. For left, the tip's (0, -3.5) gives x = 4.5 and y = 8.
        const float dx = x - c, dy = y - c;
        switch (d) {
        case Dir::up: break;
        case Dir::down: x = c - dx, y = c - dy; break;
        case Dir::left: x = c + dy, y = c - dx; break;
        case Dir::right: x = c - dy, y = c + dx; break;
        }
    }
    return up;
}

mtools::SpriteWriter one(const Canvas& c, bool dither) {
    mtools::SpriteWriter w;
    w.add(dither ? dithered(c) : c.keyed());
    return w;
}

mtools::SpriteWriter button(SkinStyle style, Dir d, State s) {
    const Colours k = colours(style, s);
    Canvas c(t, t);
    const float shift = s == State::depressed ? 1.f : 0.f;
    if (style == SkinStyle::glossy) {
        c.shape(Canvas::rounded_rect(0, 0, t, t, 3), [&](float, float y) {
            const float g = y / t;
            return s == State::depressed ? mix(darken(k.face, 0.3f), k.face, g)
                                         : mix(lighten(k.face, 0.12f), darken(k.face, 0.25f), g);
        });
        frame(c, 0, 0, t, t, 3, 1, k.dark);
        if (s != State::depressed) c.shape(Canvas::segment(3, 1.5f, t - 3, 1.5f, 0.5f), k.light.with_alpha(0.9f));
    } else {
        // A square of cream paper with an ink outline; pressed, it sits one pixel lower.
        c.shape(Canvas::rounded_rect(0, 0, t, t, 2), k.dark);
        // Pressing moves the face's top edge from 1 to 2 while the bottom stays at 15, so the ink
        // above it grows to two pixels.
        c.shape(Canvas::rounded_rect(1, 1 + shift, t - 1, t - 1, 1), k.face);
    }
    c.shape(Canvas::polygon(arrowhead(d, shift)), k.arrow);
    return one(c, style == SkinStyle::glossy);
}

ButtonArt buttons(SkinStyle style, Dir d) {
    return {button(style, d, State::normal), button(style, d, State::depressed), button(style, d, State::inactive),
            button(style, d, State::over)};
}

// Track pieces are drawn vertical (t wide) and turned for a horizontal bar.
Canvas turned(const Canvas& v, bool vertical) {
    if (vertical) return v;
    // Rows become columns: the top end lands at the left, and the marker's light left side lands
    // on top.
    Canvas h(v.height(), v.width());
    for (int y = 0; y < v.height(); ++y)
        for (int x = 0; x < v.width(); ++x) h.at(y, x) = v.at(x, y);
    return h;
}

Canvas track(const Colours& k, int length) {
    Canvas c(t, length);
    // Nothing varies along the length, so tiles join without a seam.
    c.fill(0, 0, t, length, k.track);
    c.fill(2, 0, 3, length, k.trackedge);
    c.fill(t - 3, 0, t - 2, length, k.trackedge.with_alpha(0.5f));
    return c;
}

Canvas trackend(const Colours& k, bool top) {
    Canvas c(t, endlength);
    // The box is twice as long as the canvas, 0 to 8 or -4 to 4 against 4 rows, so one rounded
    // half shows and the straight sides run on into the track.
    const float y0 = top ? 0.f : -float(endlength), y1 = top ? 2.f * endlength : float(endlength);
    c.shape(Canvas::rounded_rect(2, y0, t - 2, y1, 3), k.track);
    c.shape(Canvas::outline(Canvas::rounded_rect(2, y0, t - 2, y1, 3), 1), k.trackedge);
    return c;
}

Canvas marker(SkinStyle style, const Colours& k) {
    Canvas c(t, markerlength);
    const float x0 = 2, x1 = t - 2, y0 = 1, y1 = markerlength - 1;
    if (style == SkinStyle::glossy) {
        c.shape(Canvas::rounded_rect(x0, y0, x1, y1, 5), [&](float x, float) {
            // The factor 1.4 ends the blend early: over the 12 pixel width it reaches the full
            // marker colour about 8.6 pixels in and stays flat from there.
            return mix(k.markerlight, k.marker, std::clamp((x - x0) / (x1 - x0) * 1.4f, 0.f, 1.f));
        });
        frame(c, int(x0), int(y0), int(x1), int(y1), 5, 1, k.markeredge);
    } else {
        c.shape(Canvas::rounded_rect(x0, y0, x1, y1, 3), k.markeredge);
        c.shape(Canvas::rounded_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2), k.marker);
    }
    // Three grip lines across its middle.
    for (int i = -1; i <= 1; ++i) {
        const float y = markerlength / 2.f + 3.f * i;
        c.shape(Canvas::segment(x0 + 3, y, x1 - 3, y, 0.5f), k.markeredge.with_alpha(0.8f));
    }
    return c;
}

} // namespace

ScrollbarArt scrollbar_art(SkinStyle style, bool vertical) {
    const Colours k = colours(style, State::normal);
    const bool dither = style == SkinStyle::glossy;
    ScrollbarArt art;
    art.topleft = buttons(style, vertical ? Dir::up : Dir::left);
    art.bottomright = buttons(style, vertical ? Dir::down : Dir::right);
    art.body = one(turned(track(k, tracklength), vertical), dither);
    art.topleftend = one(turned(trackend(k, true), vertical), dither);
    art.bottomrightend = one(turned(trackend(k, false), vertical), dither);
    art.marker = one(turned(marker(style, k), vertical), dither);
    return art;
}

} // namespace theme
