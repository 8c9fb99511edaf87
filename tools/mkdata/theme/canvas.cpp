/*
 * Rasterises shapes, given as signed distance functions, into a float RGBA buffer and converts
 * that buffer to sprite frames. Drawing calls end in blend, which drops pixels off the canvas and
 * composites the rest, while clip and recolour rewrite stored pixels directly. The distance
 * factories return closures that own copies of their parameters, so they can be nested, stored or
 * passed on. Order matters: later shapes cover earlier ones, and clip and recolour affect only
 * what is already drawn. The frame exporters leave the buffer unchanged.
 */
#include "tools/mkdata/theme/canvas.h"

#include <algorithm>
#include <cmath>

namespace theme {

namespace {

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Clamping comes first so that an overshoot from mix cannot wrap round in eight bits; rounding
// sends 0.5 (127.5) to 128.
uint8_t byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.f)); }

// Red sits in the low byte, so pure red packs to 0x0000FF and pure blue to 0xFF0000. Alpha is
// dropped, so callers must have resolved it already.
uint32_t word(const Colour& c) { return uint32_t(byte(c.r)) | uint32_t(byte(c.g)) << 8 | uint32_t(byte(c.b)) << 16; }

} // namespace

// t is not clamped, so values outside 0..1 extrapolate. Alpha is interpolated along with the
// channels.
Colour mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white takes c's own alpha, so only the colour channels move.
Colour lighten(const Colour& c, float t) { return mix(c, Colour{1, 1, 1, c.a}, t); }

Colour darken(const Colour& c, float t) { return mix(c, Colour{0, 0, 0, c.a}, t); }

Canvas::Canvas(int width, int height, Colour fill)
    : w_(std::max(width, 0)), h_(std::max(height, 0)), px_(size_t(w_) * size_t(h_), fill) {}

// Straight-alpha "over": the sum is divided by the resulting alpha to keep channels
// unpremultiplied. White at alpha 0.5 on opaque black gives sa 0.5, da 0.5, oa 1 and channels of
// 0.5. On a fully transparent pixel da is 0, so the source colour arrives undiluted.
void Canvas::blend(int x, int y, const Colour& c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float sa = clamp01(c.a * coverage);
    if (sa <= 0) return;
    Colour& d = at(x, y);
    const float da = d.a * (1 - sa);
    const float oa = sa + da;
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * da) / oa;
    d.g = (c.g * sa + d.g * da) / oa;
    d.b = (c.b * sa + d.b * da) / oa;
    d.a = oa;
}

void Canvas::fill(int x0, int y0, int x1, int y1, const Colour& c) {
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) blend(x, y, c);
}

void Canvas::vgradient(int x0, int y0, int x1, int y1, const Colour& top, const Colour& bottom) {
    // The last row must reach bottom exactly: five rows give a span of 4, so row 4 has t = 1. The
    // minimum of 1 avoids dividing by zero for a single row, which shows top.
    const float span = float(std::max(y1 - y0 - 1, 1));
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y) {
        // Measured from the unclipped y0, so a rectangle partly off the canvas keeps its ramp in
        // place.
        const Colour c = mix(top, bottom, float(y - y0) / span);
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) blend(x, y, c);
    }
}

void Canvas::hgradient(int x0, int y0, int x1, int y1, const Colour& left, const Colour& right) {
    const float span = float(std::max(x1 - x0 - 1, 1));
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) blend(x, y, mix(left, right, float(x - x0) / span));
}

void Canvas::shape(const Distance& d, const Paint& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // A one-pixel ramp centred on the edge: distance -0.5 is full coverage, 0 is half and
            // 0.5 is none. This is why distances must be in pixels.
            const float cover = clamp01(0.5f - d(px, py));
            if (cover > 0) blend(x, y, paint(px, py), cover);
        }
}

void Canvas::shape(const Distance& d, const Colour& c) {
    shape(d, [&c](float, float) { return c; });
}

void Canvas::shape(const Distance& d, const Paint& paint, Box box) {
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel
    // beyond the shape. A box smaller than the shape cuts it off.
    const int x0 = std::max(int(std::floor(box.x0)) - 1, 0), x1 = std::min(int(std::ceil(box.x1)) + 1, w_);
    const int y0 = std::max(int(std::floor(box.y0)) - 1, 0), y1 = std::min(int(std::ceil(box.y1)) + 1, h_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cover = clamp01(0.5f - d(px, py));
            if (cover > 0) blend(x, y, paint(px, py), cover);
        }
}

void Canvas::shape(const Distance& d, const Colour& c, Box box) {
    shape(
        d, [&c](float, float) { return c; }, box);
}

// Only alpha is scaled, and repeated clips multiply: an edge pixel at half coverage drops to a
// quarter after a second identical clip.
void Canvas::clip(const Distance& d) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) at(x, y).a *= clamp01(0.5f - d(x + 0.5f, y + 0.5f));
}

void Canvas::recolour(const Paint& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Colour& c = at(x, y);
            // The paint's own alpha is discarded, and fully transparent pixels are skipped.
            if (c.a > 0) c = paint(x + 0.5f, y + 0.5f).with_alpha(c.a);
        }
}

Canvas::Distance Canvas::rounded_rect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // Limited to the shorter half side, so an oversized radius gives a pill shape.
    const float r = std::min({radius, hx, hy});
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
        const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        // The root measures points beyond a corner's centre; the min term is negative deeper
        // inside, where both ox and oy are 0.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
    };
}

Canvas::Distance Canvas::circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Canvas::Distance Canvas::ellipse(float cx, float cy, float rx, float ry) {
    // Scaled circle distance: exact enough for anti-aliasing edges of gentle ellipses.
    const float k = std::min(rx, ry);
    return [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.f) * k; };
}

Canvas::Distance Canvas::segment(float ax, float ay, float bx, float by, float halfwidth) {
    return [=](float x, float y) {
        const float vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
        const float len2 = vx * vx + vy * vy;
        // Clamping the projection to the segment gives round ends. A zero-length segment uses t =
        // 0 and becomes a dot of radius halfwidth.
        const float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.f, 1.f) : 0.f;
        return std::hypot(wx - vx * t, wy - vy * t) - halfwidth;
    };
}

Canvas::Distance Canvas::polygon(std::vector<std::pair<float, float>> p) {
    return [p = std::move(p)](float x, float y) {
        float best = 1e30f;
        bool inside = false;
        // j starts at the last point, which closes the outline. With no points the loop never runs
        // and the distance stays huge, so nothing is drawn.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            const auto [xi, yi] = p[i];
            const auto [xj, yj] = p[j];
            const float vx = xi - xj, vy = yi - yj, wx = x - xj, wy = y - yj;
            const float len2 = vx * vx + vy * vy;
            const float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.f, 1.f) : 0.f;
            best = std::min(best, std::hypot(wx - vx * t, wy - vy * t));
            // Even-odd crossing test. The first condition is false for horizontal edges, so the
            // division by yj - yi never meets zero, and a vertex shared by two edges is not
            // counted twice.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -best : best;
    };
}

Canvas::Distance Canvas::arc(float cx, float cy, float radius, float a0, float a1, float halfwidth) {
    const float mid = (a0 + a1) / 2, half = std::fabs(a1 - a0) / 2;
    const float ax = cx + radius * std::cos(a0), ay = cy + radius * std::sin(a0);
    const float bx = cx + radius * std::cos(a1), by = cy + radius * std::sin(a1);
    return [=](float x, float y) {
        // Inside the arc's angular span the distance is to the circle, outside it to an end.
        float rel = std::atan2(y - cy, x - cx) - mid;
        // Folds the angle into -pi..pi, so an arc may cross the atan2 seam. For an arc from 3 to
        // 4, a point at -2.5 gives -6, which folds to about 0.28 and lies within the half span of
        // 0.5.
        rel = std::remainder(rel, 2.f * float(M_PI));
        if (std::fabs(rel) <= half) return std::fabs(std::hypot(x - cx, y - cy) - radius) - halfwidth;
        return std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by)) - halfwidth;
    };
}

Canvas::Distance Canvas::outline(Distance d, float width) {
    return [d = std::move(d), width](float x, float y) {
        const float v = d(x, y);
        // With width 2, a depth of 1 gives -1 (in the ring), while a depth of 3 gives 1 (in the
        // hole).
        return std::max(v, -v - width);
    };
}

void Canvas::bevel(int x0, int y0, int x1, int y1, int depth, const Colour& light, const Colour& dark) {
    // The dark strips come last and overlap the light ones at the bottom left and top right
    // corners, so opaque colours leave those corners dark.
    for (int i = 0; i < depth; ++i) {
        fill(x0 + i, y0 + i, x1 - i, y0 + i + 1, light);     // top
        fill(x0 + i, y0 + i + 1, x0 + i + 1, y1 - i, light); // left
        fill(x0 + i, y1 - i - 1, x1 - i, y1 - i, dark);      // bottom
        fill(x1 - i - 1, y0 + i, x1 - i, y1 - i - 1, dark);  // right
    }
}

void Canvas::draw(const Canvas& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) blend(x + sx, y + sy, src.at(sx, sy), opacity);
}

mtools::SpriteFrame Canvas::keyed(float threshold) const {
    mtools::SpriteFrame f(w_, h_, 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Colour& c = at(x, y);
            // Alpha only decides whether a pixel is kept; its colour is not mixed with anything.
            // nokey stops a drawn black from turning into the transparent key.
            if (c.a >= threshold) f.at(x, y) = nokey(word(c));
        }
    return f;
}

mtools::SpriteFrame Canvas::opaque(const Colour& backdrop) const {
    mtools::SpriteFrame f(w_, h_, 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Colour& c = at(x, y);
            // Both colours are made opaque first, so c.a acts purely as the mixing weight.
            f.at(x, y) = nokey(word(mix(backdrop.with_alpha(1), c.with_alpha(1), c.a)));
        }
    return f;
}

mtools::SpriteFrame Canvas::on_black(int floor) const {
    // The floor cannot go below 8, so a kept pixel has at least one channel that survives 555 and
    // needs no nokey.
    const uint32_t lowest = uint32_t(std::clamp(floor, 8, 255));
    mtools::SpriteFrame f(w_, h_, 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Colour& c = at(x, y);
            // Scaling by alpha equals compositing over black: full red at alpha 0.02 becomes 5 and
            // falls to the key.
            const uint32_t v = word(Colour{c.r * c.a, c.g * c.a, c.b * c.a, 1});
            if ((v & 0xFF) >= lowest || (v >> 8 & 0xFF) >= lowest || (v >> 16 & 0xFF) >= lowest) f.at(x, y) = v;
        }
    return f;
}

// Black comes back as 0x080808, which is 1 in each five-bit channel. One channel of 8 or more is
// enough for a colour to pass unchanged.
uint32_t nokey(uint32_t bgr) {
    const uint32_t r = bgr & 0xFF, g = bgr >> 8 & 0xFF, b = bgr >> 16 & 0xFF;
    // 555 drops the low three bits of every channel: below 8 in all three reads as black.
    if (r < 8 && g < 8 && b < 8) return 8u | 8u << 8 | 8u << 16;
    return bgr;
}

} // namespace theme
