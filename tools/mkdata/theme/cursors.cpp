#include "tools/mkdata/theme/cursors.h"

#include <cmath>
#include <utility>
#include <vector>

#include "tools/mkdata/theme/palette.h"

using mtools::SpriteFrame;

namespace theme {

namespace {

// Cursors are white with a near-black rim, so they show on any background; no colour comes
// near black (the key colour, transparent).
constexpr uint32_t kfill = Rgb{248, 248, 248}.word();
constexpr uint32_t krim = Rgb{24, 24, 24}.word();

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

} // namespace

SpriteFrame arrowcursor() {
    Mask m(14, 21);
    m.polygon({{1, 0.6}, {1, 17.5}, {5, 13.6}, {7.8, 19.6}, {10.2, 18.6}, {7.5, 12.6}, {12.6, 12.6}});
    SpriteFrame f = rimmed(m, kfill, krim);
    f.xoffset = -1, f.yoffset = -1; // the tip is the hot spot
    return f;
}

SpriteFrame textcursor() {
    Mask m(9, 19);
    m.box(1, 1, 3, 1), m.box(5, 1, 7, 1); // serifs
    m.box(4, 2, 4, 16);
    m.box(1, 17, 3, 17), m.box(5, 17, 7, 17);
    m.set(4, 1), m.set(4, 17);
    SpriteFrame f = rimmed(m, kfill, krim);
    f.xoffset = -4, f.yoffset = -9;
    return f;
}

SpriteFrame sizecursor(double degrees) {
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
    return rimmed(m, accent.word(), krim);
}

} // namespace theme
