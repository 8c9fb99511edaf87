/*
 * Builds shapes as functions that give a signed distance at a point, below zero inside, and joins
 * them by wrapping such functions in new ones. Nothing is drawn here; the distances are worked out
 * when the result is sampled. Each closure made here holds its shapes and numbers by value, so it
 * may outlive the arguments.
 */
#include "tools/mkdata/theme/shapes.h"

#include <algorithm>
#include <cmath>

namespace theme {

float smoothstep(float edge0, float edge1, float x) {
    // The edges may come in falling order, which turns the ramp round: edges 24 and 0 with x = 6
    // give t = 0.75 and a result of 0.84. They must differ, since their difference is the divisor.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

float luminance(const Colour& c) {
    // Undoes the sRGB curve before weighting: a stored 0.5 is about 0.21 in linear light.
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

Canvas::Distance star(float cx, float cy, float outer, float inner, int points, float a0) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = a0 + float(i) * 3.14159265f / float(points), r = i % 2 ? inner : outer;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Canvas::polygon(std::move(p));
}

Canvas::Distance turned_ellipse(float cx, float cy, float rx, float ry, float angle) {
    const Canvas::Distance e = Canvas::ellipse(0, 0, rx, ry);
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // The sample point is turned back by the angle instead of turning the ellipse.
        return e(dx * c + dy * s, -dx * s + dy * c);
    };
}

Canvas::Distance below(float level, bool above) {
    // y grows downward, so points below the level have a larger y and a negative distance.
    return [=](float, float y) { return above ? y - level : level - y; };
}

Canvas::Distance regular(float cx, float cy, float radius, int corners, float a0) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < corners; ++i) {
        const float a = a0 + float(i) * 2 * 3.14159265f / float(corners);
        p.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return Canvas::polygon(std::move(p));
}

std::vector<std::pair<float, float>> turned(std::vector<std::pair<float, float>> pts, float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (auto& [x, y] : pts) {
        const float dx = x - cx, dy = y - cy;
        x = cx + dx * c - dy * s;
        y = cy + dx * s + dy * c;
    }
    return pts;
}

Canvas::Distance unite(std::vector<Canvas::Distance> parts) {
    return [parts = std::move(parts)](float x, float y) {
        // With no parts this stays the result, so an empty union has no inside.
        float d = 1e30f;
        for (const auto& p : parts) d = std::min(d, p(x, y));
        return d;
    };
}

Canvas::Distance intersect(Canvas::Distance a, Canvas::Distance b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Canvas::Distance subtract(Canvas::Distance a, Canvas::Distance b) {
    // Negating b swaps its inside and outside, so a point must be in a and out of b.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Canvas::Distance grown(Canvas::Distance d, float w) {
    return [d = std::move(d), w](float x, float y) { return d(x, y) - w; };
}

Canvas::Distance moved(Canvas::Distance d, float dx, float dy) {
    return [d = std::move(d), dx, dy](float x, float y) { return d(x - dx, y - dy); };
}

} // namespace theme
