#include "tools/mkdata/theme/windowstyles.h"

#include <algorithm>
#include <cmath>

#include "gui/gui_fancywindow.h"
#include "gui/gui_types.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/paperwindows.h"
#include "tools/mkdata/theme/stylepieces.h"

namespace theme {

namespace {

constexpr int edgelength = style_edge_length;
// Rows of the desktop's gradient: adjacent rows differ by at most one step of any channel.
constexpr int gradientrows = 256;
constexpr int minborder = 4;
// What the frames are seen against: corner pixels the frame half covers are mixed with it.
const Colour windowstylesbackdrop = mix(Colour::of(background_top), Colour::of(background_bottom), 0.5f);

struct WindowstylesLook {
    Colour face;        // the body
    Colour rim;         // the outermost line
    Colour lit, shaded; // the line inside the rim: top and left, bottom and right
    Colour band;        // a band of colour along the top, inside the rim (alpha 0: none)
    float radius;       // of the outer corners, as a part of the border
};

// The band's height; a narrow top border gets a narrower one, so the line under it stays inside.
constexpr int bandheight = 3;

WindowstylesLook lookof(WindowLook look) {
    const Colour face = Colour::of(panel), dark = Colour::of(panel_dark), light = Colour::of(panel_light);
    const Colour shaded = mix(face, dark, 0.55f), none{0, 0, 0, 0};
    switch (look) {
    case WindowLook::message: return {face, dark, light, shaded, Colour::of(accent), 1.f};
    case WindowLook::panel: return {face, dark, light, shaded, none, 1.f};
    case WindowLook::well:
        return {mix(dark, face, 0.35f), dark, mix(dark, face, 0.2f), light.with_alpha(0.7f), none, 0.6f};
    default: return {face, dark, light, shaded, Colour::of(accent2), 1.f};
    }
}

// A ring along a rounded rectangle, inset from the canvas's edge; it takes the colour of the
// side a point lies nearest to, so an edge keeps one profile along its whole length and the
// corners turn on their diagonals.
void ring(Canvas& c, float inset, float radius, const Colour& topleft, const Colour& bottomright) {
    const float n = float(c.width());
    const auto d =
        Canvas::outline(Canvas::rounded_rect(inset, inset, n - inset, n - inset, std::max(radius, 0.f)), 1.f);
    c.shape(d, [&](float x, float y) {
        const float nearest = std::min({y, x, n - y, n - x});
        return nearest == y || nearest == x ? topleft : bottomright;
    });
}

// The whole frame once, around a body one edge long; the pieces are cut from it. The band is
// drawn over the lit line, inside the rim, and follows the rounded corners.
Canvas drawframe(const WindowstylesLook& k, int b) {
    const int n = 2 * b + edgelength;
    Canvas c(n, n);
    const float r = std::max(2.f, k.radius * b);
    const auto outer = Canvas::rounded_rect(0, 0, float(n), float(n), r);
    c.shape(outer, k.face);
    ring(c, 1, r - 1, k.lit, k.shaded);
    if (k.band.a > 0) {
        const float bottom = 1.f + float(std::min(bandheight, b - 2));
        c.shape([&](float x, float y) { return std::max(outer(x, y) + 1.f, y - bottom); }, k.band);
        // A dark line under the band keeps it crisp against the face.
        c.shape([&](float x, float y) { return std::max(outer(x, y) + 1.f, std::fabs(y - bottom - 0.5f) - 0.5f); },
                mix(k.band, k.rim, 0.6f));
    }
    ring(c, 0, r, k.rim, k.rim);
    return c;
}

mtools::StyleWriter desktopstyle() {
    Canvas c(1, gradientrows);
    c.vgradient(0, 0, 1, gradientrows, Colour::of(background_top), Colour::of(background_bottom));
    mtools::StyleWriter w;
    w.set_piece(GUI_PIECE_BODY, "body.s16",
                style_one(style_stretchable(style_cut(c, 0, 0, 1, gradientrows, windowstylesbackdrop))),
                GUI_IMAGE_STRETCH);
    return w;
}

} // namespace

uint32_t style_clear_of_keys(uint32_t bgr) {
    bgr = nokey(bgr);
    // 0x0a0a0a (the slide snapshot's key) and its neighbours collapse to that key in 16 bits.
    const uint32_t r = bgr & 0xFF, g = bgr >> 8 & 0xFF, b = bgr >> 16 & 0xFF;
    const bool like565 = r >> 3 == 1 && g >> 2 == 2 && b >> 3 == 1;
    const bool like555 = r >> 3 == 1 && g >> 3 == 1 && b >> 3 == 1;
    return like565 || like555 ? (bgr & 0xFF00FF) | (g + 8) << 8 : bgr;
}

namespace {

uint8_t channel(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

} // namespace

mtools::SpriteFrame style_cut(const Canvas& c, int x0, int y0, int w, int h, const Colour& windowstylesbackdrop) {
    mtools::SpriteFrame f(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour& p = c.at(x0 + x, y0 + y);
            if (p.a < 0.5f) continue;
            const Colour m = mix(windowstylesbackdrop, p.with_alpha(1), p.a);
            f.at(x, y) = style_clear_of_keys(uint32_t(channel(m.r)) | uint32_t(channel(m.g)) << 8 |
                                             uint32_t(channel(m.b)) << 16);
        }
    return f;
}

mtools::SpriteWriter style_one(mtools::SpriteFrame f) {
    mtools::SpriteWriter w;
    w.add(std::move(f));
    return w;
}

mtools::SpriteFrame style_stretchable(mtools::SpriteFrame f) {
    mtools::SpriteFrame g(f.width + 1, f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) g.at(x, y) = f.at(x, y);
        g.at(f.width, y) = f.at(f.width - 1, y);
    }
    return g;
}

void style_frame_pieces(mtools::StyleWriter& w, const Canvas& c, int b, const Colour& windowstylesbackdrop) {
    const int e = style_edge_length;
    struct Piece {
        int index;
        const char* file;
        int x, y, w, h;
        int mode;
    };
    const Piece pieces[] = {
        {GUI_PIECE_TOPLEFT, "topleft.s16", 0, 0, b, b, GUI_IMAGE_PLAIN},
        {GUI_PIECE_BOTTOMLEFT, "bottomleft.s16", 0, b + e, b, b, GUI_IMAGE_PLAIN},
        {GUI_PIECE_TOPRIGHT, "topright.s16", b + e, 0, b, b, GUI_IMAGE_PLAIN},
        {GUI_PIECE_BOTTOMRIGHT, "bottomright.s16", b + e, b + e, b, b, GUI_IMAGE_PLAIN},
        {GUI_PIECE_TOP, "top.s16", b, 0, e, b, GUI_IMAGE_TILE},
        {GUI_PIECE_BOTTOM, "bottom.s16", b, b + e, e, b, GUI_IMAGE_TILE},
        {GUI_PIECE_LEFT, "left.s16", 0, b, b, e, GUI_IMAGE_TILE},
        {GUI_PIECE_RIGHT, "right.s16", b + e, b, b, e, GUI_IMAGE_TILE},
    };
    for (const Piece& p : pieces)
        w.set_piece(p.index, p.file, style_one(style_cut(c, p.x, p.y, p.w, p.h, windowstylesbackdrop)), p.mode);
}

mtools::StyleWriter window_style(WindowLook look, int border) {
    if (look == WindowLook::desktop) return desktopstyle();
    if (look == WindowLook::paper_desk || look == WindowLook::paper_panel || look == WindowLook::paper_tray)
        return paper_window_style(look, std::max(border, minborder));
    const int b = std::max(border, minborder), e = edgelength;
    const Canvas c = drawframe(lookof(look), b);
    mtools::StyleWriter w;
    style_frame_pieces(w, c, b, windowstylesbackdrop);
    // The body is the face alone: one stretched blit fills any size.
    w.set_piece(GUI_PIECE_BODY, "body.s16",
                style_one(style_stretchable(style_cut(c, b + e / 2, b + e / 2, 1, 1, windowstylesbackdrop))),
                GUI_IMAGE_STRETCH);
    return w;
}

} // namespace theme
