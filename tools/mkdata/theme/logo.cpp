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
using Point = std::pair<float, float>;

constexpr int kite_room = 196, height = 230;

// The kite: four panels meeting at the cross of its spars, tilted into the wind.
void kite(Canvas& c, float cx, float cy, float s) {
    const float tilt = -0.22f;
    const std::vector<Point> corner = turned({{cx, cy - 1.25f * s},
                                              {cx + 0.85f * s, cy - 0.35f * s},
                                              {cx, cy + 1.35f * s},
                                              {cx - 0.85f * s, cy - 0.35f * s}},
                                             cx, cy, tilt);
    const Point mid = turned({{cx, cy - 0.35f * s}}, cx, cy, tilt)[0];
    const Rgb panels[4] = {accent, warning, accent2, hex(0x3FCF8E)};
    c.shape(grown(Canvas::polygon(corner), 3), Colour::of(hex(0x0A1024)));
    for (int i = 0; i < 4; ++i) {
        const Point a = corner[size_t(i)], b = corner[size_t((i + 1) % 4)];
        const Colour col = Colour::of(panels[i]);
        c.shape(Canvas::polygon({mid, a, b}), [=](float x, float y) {
            const float t = ((x - cx) + (y - cy)) / (3 * s);
            return t < 0 ? lighten(col, -t * 0.6f) : darken(col, t * 0.5f);
        });
    }
    const Colour spar = Colour::of(hex(0xFFF4D6));
    c.shape(Canvas::segment(corner[0].first, corner[0].second, corner[2].first, corner[2].second, 1.6f), spar);
    c.shape(Canvas::segment(corner[1].first, corner[1].second, corner[3].first, corner[3].second, 1.6f), spar);
    // The tail sways down to the left with its bows.
    const Point tip = corner[2];
    std::vector<D> tail;
    Point prev = tip;
    for (int i = 1; i <= 48; ++i) {
        const float t = i / 48.f;
        const Point p = {tip.first - 80 * t + 16 * std::sin(t * 8), tip.second + 52 * t - 14 * std::sin(t * 3.1f)};
        tail.push_back(Canvas::segment(prev.first, prev.second, p.first, p.second, 1.4f));
        prev = p;
        if (i % 12 == 6) {
            const float bx = p.first, by = p.second, k = 9 - 4 * t;
            for (float side : {-1.f, 1.f})
                c.shape(Canvas::polygon({{bx, by}, {bx + side * k, by - k * 0.7f}, {bx + side * k, by + k * 0.7f}}),
                        Colour::of(panels[(i / 12) % 4]));
        }
    }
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
    kite(c, 112, 80, 58);
    c.draw(words, kite_room, (height - words.height()) / 2 - 6);
    mtools::SpriteWriter w;
    w.add(c.on_black());
    return w;
}

} // namespace theme
