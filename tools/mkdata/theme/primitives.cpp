#include "tools/mkdata/theme/primitives.h"

#include <algorithm>
#include <cmath>

namespace theme {

void panelbox(Canvas& c, int x0, int y0, int x1, int y1, float radius) {
    const Colour top = lighten(Colour::of(theme::panel), 0.06f), bottom = darken(Colour::of(theme::panel), 0.2f);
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
        const float nx = (x - cx) / radius, ny = (y - cy) / radius, d = std::hypot(nx, ny);
        const float light = 0.7f + 0.3f * std::clamp(-(nx + ny) / std::sqrt(2.f), -1.f, 1.f);
        const float rim = std::clamp((d - 0.8f) / 0.2f, 0.f, 1.f) * 0.35f;
        const float shine = std::pow(std::max(0.f, 1.f - std::hypot(nx + 0.35f, ny + 0.4f) / 0.55f), 2.f) * 0.5f;
        return lighten(darken(b, (1.f - light) + rim), shine);
    });
}

} // namespace theme
