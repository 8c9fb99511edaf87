/*
 * Turns a finished canvas into a sprite frame by ordered dithering, and adds shaded boxes, soft
 * shadows, outlines and discs to a canvas. The drawing functions paint over what is already there,
 * so a shadow has to be drawn before its box, and dithered comes after the last of them.
 */
#include "tools/mkdata/theme/primitives.h"

#include <algorithm>
#include <cmath>

namespace theme {

namespace {

// A channel (0..1) dithered to the given number of bits, then widened back to 8 bits the way
// the display reads it (the top bits kept).
int ditherchannel(float v, int bits, float threshold) {
    // For v = 0.5 in 5 bits the scaled value is 15.5, so a threshold under 0.5 gives 15 and a
    // higher one 16. Repeating the top bits fills the low ones: 16 becomes 132 and 31 becomes 255.
    // bits must be 4 to 8, or a shift count turns negative.
    const int levels = (1 << bits) - 1;
    const int q = std::clamp(int(std::floor(std::clamp(v, 0.f, 1.f) * levels + threshold)), 0, levels);
    return (q << (8 - bits)) | (q >> (2 * bits - 8));
}

} // namespace

mtools::SpriteFrame dithered(const Canvas& c, float threshold) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    mtools::SpriteFrame f(c.width(), c.height(), 0);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Colour& p = c.at(x, y);
            if (p.a < threshold) continue;
            // The half step centres the thresholds, from 1/32 to 31/32, so a 4 x 4 tile keeps the
            // average brightness.
            const float t = (bayer[y & 3][x & 3] + 0.5f) / 16.f;
            const Rgb out{uint8_t(ditherchannel(p.r, 5, t)), uint8_t(ditherchannel(p.g, 6, t)),
                          uint8_t(ditherchannel(p.b, 5, t))};
            f.at(x, y) = nokey(out.word());
        }
    return f;
}

void panelbox(Canvas& c, int x0, int y0, int x1, int y1, float radius) {
    const Colour top = lighten(Colour::of(theme::panel), 0.06f), bottom = darken(Colour::of(theme::panel), 0.2f);
    // At least 1, so a box without height does not divide by zero.
    const float span = float(std::max(y1 - y0, 1));
    c.shape(Canvas::rounded_rect(float(x0), float(y0), float(x1), float(y1), radius),
            [&](float, float y) { return mix(top, bottom, std::clamp((y - y0) / span, 0.f, 1.f)); });
    frame(c, x0, y0, x1, y1, radius, 1.f, Colour::of(panel_dark));
    // The lit edge just inside the rim, along the top.
    c.shape(Canvas::segment(x0 + radius, y0 + 1.5f, x1 - radius, y0 + 1.5f, 0.5f), Colour::of(panel_light, 0.9f));
}

void dropshadow(Canvas& c, int x0, int y0, int x1, int y1, float radius, int offset, float opacity) {
    // A few widening layers, each fainter: a soft edge without a blur pass.
    for (int k = 4; k >= 0; --k) {
        // The layers have equal alpha; the fade comes from their overlap, as only the widest
        // reaches the outermost pixels.
        const float g = float(k);
        c.shape(Canvas::rounded_rect(x0 + offset - g, y0 + offset - g, x1 + offset + g, y1 + offset + g, radius + g),
                Colour::of(panel_dark, opacity / 5.f));
    }
}

void frame(Canvas& c, int x0, int y0, int x1, int y1, float radius, float width, const Colour& colour) {
    c.shape(Canvas::outline(Canvas::rounded_rect(float(x0), float(y0), float(x1), float(y1), radius), width), colour);
}

void shadeddisc(Canvas& c, float cx, float cy, float radius, Rgb base) {
    const Colour b = Colour::of(base);
    c.shape(Canvas::circle(cx, cy, radius), [&](float x, float y) {
        // light is 0.7 at the centre and falls to 0.4 at the lower right edge; the rim term
        // darkens the last fifth of the radius by up to 0.35 more. radius must not be 0, since it
        // divides here.
        const float nx = (x - cx) / radius, ny = (y - cy) / radius, d = std::hypot(nx, ny);
        const float light = 0.7f + 0.3f * std::clamp(-(nx + ny) / std::sqrt(2.f), -1.f, 1.f);
        const float rim = std::clamp((d - 0.8f) / 0.2f, 0.f, 1.f) * 0.35f;
        const float shine = std::pow(std::max(0.f, 1.f - std::hypot(nx + 0.35f, ny + 0.4f) / 0.55f), 2.f) * 0.5f;
        return lighten(darken(b, (1.f - light) + rim), shine);
    });
}

} // namespace theme
