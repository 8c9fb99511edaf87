/*
 * Renders the words first, because their width sets the canvas width, then paints the kite into a
 * fixed strip at the left and lays the words beside it. The kite is worked out from a centre and a
 * scale, its corners are tilted before anything is drawn, and its tail hangs from the tilted
 * bottom corner. Later shapes cover earlier ones, so the drawing order matters.
 */
#include "tools/mkdata/theme/logo.h"

#include <cmath>
#include <vector>

#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/headings.h"
#include "tools/mkdata/theme/shapes.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

using D = Canvas::Distance;
using LogoPoint = std::pair<float, float>;

constexpr int kite_room = 196, height = 230;

// The kite: four panels meeting at the cross of its spars, tilted into the wind.
void kite(Canvas& c, float cx, float cy, float s) {
    const float tilt = -0.22f;
    const std::vector<LogoPoint> corner = turned({{cx, cy - 1.25f * s},
                                                  {cx + 0.85f * s, cy - 0.35f * s},
                                                  {cx, cy + 1.35f * s},
                                                  {cx - 0.85f * s, cy - 0.35f * s}},
                                                 cx, cy, tilt);
    // Turned about the same centre by the same tilt as the corners, so it stays where the spars
    // cross.
    const LogoPoint mid = turned({{cx, cy - 0.35f * s}}, cx, cy, tilt)[0];
    const Rgb panels[4] = {accent, warning, accent2, hex(0x3FCF8E)};
    c.shape(grown(Canvas::polygon(corner), 3), Colour::of(hex(0x0A1024)));
    for (int i = 0; i < 4; ++i) {
        const LogoPoint a = corner[size_t(i)], b = corner[size_t((i + 1) % 4)];
        const Colour col = Colour::of(panels[i]);
        c.shape(Canvas::polygon({mid, a, b}), [=](float x, float y) {
            // Light falls from the upper left: with s at 58, a point 29 left of and 29 above the
            // centre has a t of -1/3 and is lightened by 0.2; the opposite point is darkened by
            // about 0.17.
            const float t = ((x - cx) + (y - cy)) / (3 * s);
            return t < 0 ? lighten(col, -t * 0.6f) : darken(col, t * 0.5f);
        });
    }
    const Colour spar = Colour::of(hex(0xFFF4D6));
    c.shape(Canvas::segment(corner[0].first, corner[0].second, corner[2].first, corner[2].second, 1.6f), spar);
    c.shape(Canvas::segment(corner[1].first, corner[1].second, corner[3].first, corner[3].second, 1.6f), spar);
    // The tail sways down to the left along a curve, with bows across it.
    const LogoPoint tip = corner[2];
    const LogoPoint ctl[4] = {
        tip, {tip.first + 14, tip.second + 26}, {tip.first - 64, tip.second + 4}, {tip.first - 86, tip.second + 48}};
    auto at = [&](float t) {
        // Weights of a cubic Bezier curve: a t of 0 gives the tip, 1 the last control point.
        const float u = 1 - t, a = u * u * u, b = 3 * u * u * t, c2 = 3 * u * t * t, d = t * t * t;
        return LogoPoint{a * ctl[0].first + b * ctl[1].first + c2 * ctl[2].first + d * ctl[3].first,
                         a * ctl[0].second + b * ctl[1].second + c2 * ctl[2].second + d * ctl[3].second};
    };
    std::vector<D> tail;
    LogoPoint prev = tip;
    for (int i = 1; i <= 64; ++i) {
        const LogoPoint p = at(i / 64.f);
        tail.push_back(Canvas::segment(prev.first, prev.second, p.first, p.second, 1.4f));
        prev = p;
    }
    for (int k = 1; k <= 4; ++k) {
        // Taking off 0.06 puts the last bow at 0.94, so the point 0.01 further on, which gives the
        // direction, is still on the curve.
        const float t = k / 4.f - 0.06f;
        const LogoPoint p = at(t), q = at(t + 0.01f);
        const float dx = q.first - p.first, dy = q.second - p.second, len = std::hypot(dx, dy);
        const float nx = -dy / len, ny = dx / len, tx = dx / len, ty = dy / len, size = 11.f - k;
        for (float side : {-1.f, 1.f})
            c.shape(
                Canvas::polygon(
                    {{p.first, p.second},
                     {p.first + side * nx * size + tx * size * 0.6f, p.second + side * ny * size + ty * size * 0.6f},
                     {p.first + side * nx * size - tx * size * 0.6f, p.second + side * ny * size - ty * size * 0.6f}}),
                Colour::of(panels[k % 4]));
    }
    // United into one shape so that the joints of the 64 pieces are not blended twice; drawn last,
    // it runs over the bows.
    c.shape(unite(tail), spar);
}

} // namespace

mtools::SpriteWriter maker_logo() {
    HeadingLook name;
    name.size = 52;
    name.top = Colour::of(hex(0xFFFFFF));
    name.bottom = Colour::of(hex(0xBFD4F4));
    name.outline = 0;
    name.shadow = 0;
    const Canvas words = heading_canvas("Kite Foundry", name);
    Canvas c(kite_room + words.width() + 16, height);
    // Before the tilt the kite spans y 7.5 to 158.3 and the tail ends 48 lower, inside the height
    // of 230.
    kite(c, 112, 80, 58);
    c.draw(words, kite_room, (height - words.height()) / 2 - 6);
    mtools::SpriteWriter w;
    w.add(c.on_black());
    return w;
}

} // namespace theme
