#include "tools/mkdata/theme/paperwindows.h"

#include <algorithm>
#include <cmath>

#include "gui/gui_fancywindow.h"
#include "gui/gui_types.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/stylepieces.h"

namespace theme {

namespace {

// The kraft desk is drawn at half the screen and stretched to it: its grain is soft enough.
constexpr int deskwidth = screen_width / 2, deskheight = screen_height / 2;
// The bodies' grain tile is as long as an edge piece, so the grain the edges end in continues
// into the body across every tile.
constexpr int tilesize = style_edge_length;
constexpr uint32_t deskseed = 71, cardseed = 72, trayseed = 73, fibreseed = 74;

// Value noise whose lattice repeats every `period` cells, smoothly interpolated.
float periodicnoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    auto at = [&](int i, int j) {
        return hash01(uint32_t(((i % period) + period) % period), uint32_t(((j % period) + period) % period), seed);
    };
    auto smoothed = [](float t) { return t * t * (3 - 2 * t); };
    const float tx = smoothed(x - fx), ty = smoothed(y - fy);
    const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// Fine grain that repeats every tile exactly: octaves of noise whose lattices fit the tile a
// whole number of times, so no seam and no larger pattern shows.
float tiledgrain(float x, float y, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int cells = 8; cells <= 32; cells *= 2, amplitude *= 0.6f) {
        const float k = float(cells) / tilesize;
        sum += amplitude * periodicnoise(x * k, y * k, cells, seed + uint32_t(cells));
        weight += amplitude;
    }
    return sum / weight;
}

Colour grained(const Colour& base, float g, float strength) {
    const float t = (g - 0.5f) * strength;
    return t > 0 ? lighten(base, t) : darken(base, -t);
}

float paperwindowssmooth(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

mtools::SpriteWriter desk() {
    Canvas c(deskwidth, deskheight);
    const Colour light = Colour::of(paper_kraft), dark = Colour::of(paper_kraft_dark);
    for (int y = 0; y < deskheight; ++y)
        for (int x = 0; x < deskwidth; ++x) {
            const float g = fbm2(x * 0.035f, y * 0.035f, 4, deskseed);
            const float fine = fbm2(x * 0.4f, y * 0.4f, 2, deskseed + 1);
            c.at(x, y) = grained(mix(dark, light, std::clamp(0.25f + g, 0.f, 1.f)), fine, 0.08f);
        }
    // Fibres: short pale and dark strands lying mostly across the sheet.
    for (int i = 0; i < 900; ++i) {
        const float x = hash01(i, 1, fibreseed) * deskwidth, y = hash01(i, 2, fibreseed) * deskheight;
        const float a = (hash01(i, 3, fibreseed) - 0.5f) * 0.9f, len = 2.f + 5.f * hash01(i, 4, fibreseed);
        const bool pale = hash01(i, 5, fibreseed) < 0.6f;
        const Colour tone = pale ? lighten(light, 0.25f).with_alpha(0.35f) : darken(dark, 0.3f).with_alpha(0.3f);
        const float dx = std::cos(a) * len, dy = std::sin(a) * len;
        c.shape(Canvas::segment(x, y, x + dx, y + dy, 0.35f), tone,
                {x - len - 2, y - len - 2, x + len + 2, y + len + 2});
    }
    // Darker towards the corners, as a sheet lit from above.
    const float cx = deskwidth / 2.f, cy = deskheight / 2.f;
    for (int y = 0; y < deskheight; ++y)
        for (int x = 0; x < deskwidth; ++x) {
            const float d = std::hypot((x - cx) / cx, (y - cy) / cy) / std::sqrt(2.f);
            c.at(x, y) = darken(c.at(x, y), 0.22f * paperwindowssmooth(d));
        }
    return style_one(style_stretchable(c.opaque()));
}

struct Card {
    Colour face;
    uint32_t seed;
    bool pressed; // a tray: a shadow inside the top and left edges
};

// The card's frame around a body one edge long: an ink outline, a cream cut edge two pixels
// wide, an ink hairline, then the face.
Canvas cardframe(const Card& k, int b) {
    const int n = 2 * b + style_edge_length;
    Canvas c(n, n);
    const float fn = float(n), r = 3.f;
    c.shape(Canvas::rounded_rect(0, 0, fn, fn, r), Colour::of(paper_outline));
    c.shape(Canvas::rounded_rect(1, 1, fn - 1, fn - 1, r - 1), Colour::of(paper_cutedge));
    c.shape(Canvas::rounded_rect(3, 3, fn - 3, fn - 3, 1), Colour::of(paper_outline, 0.85f));
    c.shape(Canvas::rounded_rect(4, 4, fn - 4, fn - 4, 0.5f),
            [&](float x, float y) { return grained(k.face, tiledgrain(x - b, y - b, k.seed), 0.09f); });
    if (k.pressed) {
        // Pressed in: the face darkens just inside the top and left hairlines.
        c.shape(Canvas::rounded_rect(4, 4, fn - 4, 5, 0), darken(k.face, 0.35f));
        c.shape(Canvas::rounded_rect(4, 4, 5, fn - 4, 0), darken(k.face, 0.35f));
    }
    return c;
}

// The face alone, tiled: its grain continues across every tile's edge.
mtools::SpriteWriter cardbody(const Card& k) {
    Canvas c(tilesize, tilesize);
    for (int y = 0; y < tilesize; ++y)
        for (int x = 0; x < tilesize; ++x) c.at(x, y) = grained(k.face, tiledgrain(x + 0.5f, y + 0.5f, k.seed), 0.09f);
    return style_one(c.opaque());
}

} // namespace

mtools::StyleWriter paper_window_style(WindowLook look, int border) {
    mtools::StyleWriter w;
    if (look == WindowLook::paper_desk) {
        w.set_piece(GUI_PIECE_BODY, "body.s16", desk(), GUI_IMAGE_STRETCH);
        return w;
    }
    const Card card = look == WindowLook::paper_tray ? Card{Colour::of(paper_tray), trayseed, true}
                                                     : Card{Colour::of(paper_card), cardseed, false};
    // Cards lie on the kraft desk: partly covered corner pixels are mixed with it.
    style_frame_pieces(w, cardframe(card, border), border, Colour::of(paper_kraft));
    w.set_piece(GUI_PIECE_BODY, "body.s16", cardbody(card), GUI_IMAGE_TILE);
    return w;
}

} // namespace theme
