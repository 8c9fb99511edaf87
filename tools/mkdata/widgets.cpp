#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/mkdata.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Cursors are white with a near-black rim, so they show on any background; no colour comes
// near black (the key colour, transparent).
constexpr uint32_t kfill = rgb(248, 248, 248);
constexpr uint32_t krim = rgb(24, 24, 24);

using Point = std::pair<double, double>;

// Which pixels a shape covers: pixel centres inside any of its polygons (even-odd rule).
struct Mask {
    int w, h;
    std::vector<uint8_t> on;
    Mask(int width, int height) : w(width), h(height), on(size_t(width) * size_t(height), 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + size_t(x)]; }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) on[size_t(y) * w + size_t(x)] = 1;
    }
    void polygon(const std::vector<Point>& p) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                bool inside = false;
                for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                    const auto [xi, yi] = p[i];
                    const auto [xj, yj] = p[j];
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
                }
                if (inside) set(x, y);
            }
    }
    void box(int x0, int y0, int x1, int y1) { // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y);
    }
};

// The shape filled, with a rim of one pixel around it (outside the shape).
SpriteFrame rimmed(const Mask& m, uint32_t fill, uint32_t rim) {
    SpriteFrame f(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (m.at(x, y)) {
                f.at(x, y) = fill;
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = m.at(x + dx, y + dy);
            if (edge) f.at(x, y) = rim;
        }
    return f;
}

SpriteFrame arrow() {
    Mask m(14, 21);
    m.polygon({{1, 0.6}, {1, 17.5}, {5, 13.6}, {7.8, 19.6}, {10.2, 18.6}, {7.5, 12.6}, {12.6, 12.6}});
    SpriteFrame f = rimmed(m, kfill, krim);
    f.xoffset = -1, f.yoffset = -1; // the tip is the hot spot
    return f;
}

SpriteFrame ibeam() {
    Mask m(9, 19);
    m.box(1, 1, 3, 1), m.box(5, 1, 7, 1); // serifs
    m.box(4, 2, 4, 16);
    m.box(1, 17, 3, 17), m.box(5, 17, 7, 17);
    m.set(4, 1), m.set(4, 17);
    SpriteFrame f = rimmed(m, kfill, krim);
    f.xoffset = -4, f.yoffset = -9;
    return f;
}

// A double-headed arrow through the centre, turned by the angle (degrees, y pointing down).
SpriteFrame doublearrow(double degrees) {
    const int size = 21;
    const double c = size / 2.0, a = degrees * M_PI / 180.0;
    const std::vector<Point> base = {{-8.5, 0}, {-4, -4.5}, {-4, -1.5}, {4, -1.5}, {4, -4.5},
                                     {8.5, 0},  {4, 4.5},   {4, 1.5},   {-4, 1.5}, {-4, 4.5}};
    std::vector<Point> turned;
    for (auto [x, y] : base)
        turned.push_back({c + x * std::cos(a) - y * std::sin(a), c + x * std::sin(a) + y * std::cos(a)});
    Mask m(size, size);
    m.polygon(turned);
    SpriteFrame f = rimmed(m, kfill, krim);
    f.xoffset = f.yoffset = -size / 2; // the centre is the hot spot
    return f;
}

SpriteFrame focusmarker() {
    Mask m(9, 13);
    m.polygon({{1, 1}, {8, 6.5}, {1, 12}});
    return rimmed(m, rgb(255, 200, 40), krim);
}

// A shaded disc with a white sign on it: the message-box icons.
SpriteFrame icon(uint32_t base, uint32_t sign, GlyphRasteriser* face) {
    const int size = 32;
    const double r = 15.0, c = size / 2.0;
    SpriteFrame f(size, size);
    auto channel = [](uint32_t col, int shift) { return double((col >> shift) & 0xFF); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double nx = (x + 0.5 - c) / r, ny = (y + 0.5 - c) / r, d = std::sqrt(nx * nx + ny * ny);
            if (d > 1.0) continue;
            if (d > 1.0 - 1.0 / r) {
                f.at(x, y) = krim;
                continue;
            }
            const double light = 0.62 + 0.38 * std::clamp(-(nx + ny) / std::sqrt(2.0), -1.0, 1.0);
            const double hx = nx + 0.38, hy = ny + 0.42;
            const double shine = std::pow(std::max(0.0, 1.0 - std::sqrt(hx * hx + hy * hy) / 0.5), 2.0) * 0.7;
            uint32_t out = 0;
            for (int s = 0; s < 24; s += 8) {
                const double v = channel(base, s) * light * (1.0 - shine) + 255.0 * shine;
                out |= uint32_t(std::clamp(v, 24.0, 255.0)) << s;
            }
            f.at(x, y) = out;
        }
    RasterGlyph g;
    if (face && face->render(sign, g) && g.width > 0) {
        int x0 = g.width, x1 = -1, y0 = g.rows, y1 = -1;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.ink(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        const int ox = (size - (x1 - x0 + 1)) / 2 - x0, oy = (size - (y1 - y0 + 1)) / 2 - y0;
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.ink(x, y)) {
                        const int d = pass == 0 ? 1 : 0;
                        const int fx = x + ox + d, fy = y + oy + d;
                        if (fx >= 0 && fy >= 0 && fx < size && fy < size)
                            f.at(fx, fy) = pass == 0 ? rgb(40, 40, 40) : rgb(250, 250, 250);
                    }
    }
    return f;
}

} // namespace

// The GUI's shared pictures: frame 0 the arrow cursor, 1 the text cursor, 2 the message-box
// icon, 3 the warning icon, 4 to 7 the resize cursors (diagonal down, diagonal up, horizontal,
// vertical), 8 the focus marker.
void make_widgets(MkContext& ctx) {
    GlyphRasteriser bold;
    std::string error;
    GlyphRasteriser* face = bold.open(find_dejavu("DejaVuSans-Bold.ttf"), 24, error) ? &bold : nullptr;
    if (!face) {
        ctx.fail("widgets.s16: %s", error.c_str());
        return;
    }
    SpriteWriter w;
    w.add(arrow());
    w.add(ibeam());
    w.add(icon(rgb(40, 110, 210), 'i', face));
    w.add(icon(rgb(230, 150, 20), '!', face));
    w.add(doublearrow(45));
    w.add(doublearrow(-45));
    w.add(doublearrow(0));
    w.add(doublearrow(90));
    w.add(focusmarker());
    const std::string path = ctx.out("widgets.s16");
    if (!w.valid() || !w.save(path)) {
        ctx.fail("cannot write %s", path.c_str());
        return;
    }
    verify_sprite(ctx, path, w);
}
