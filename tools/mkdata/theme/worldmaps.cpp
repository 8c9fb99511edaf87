/*
 * Paints one of six world maps with its routes and clearings, and apart from that the sprites of
 * the nodes. world_map first builds Fields, the distance from each pixel to the nearest route and
 * node centre, then gives both distances to ground, which uses them to keep lava, trees, rocks and
 * lakes off the paths. Over that ground it lays the route's edge, the floor, and a shade toward
 * the picture's border, in that order. node_sprite draws a shaded ball over a ring that pulses
 * where there are several frames, with a mark for some kinds.
 */
#include "tools/mkdata/theme/worldmaps.h"

#include <algorithm>
#include <cmath>

#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/shapes.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

using D = Canvas::Distance;

constexpr float worldmapspi = 3.14159265f;
constexpr float path_half = 5.f, clearing = 12.f;
constexpr int node_half = map_node_size / 2;

// Distances from every pixel to the nearest route and the nearest node's centre, worked out
// only near them and capped at the reach, so the fields stay continuous where the work stops.
constexpr float reach = 64;

// w and h must stay declared ahead of the vectors, since members are initialised in that order and
// the vectors' sizes are worked out from them.
struct Fields {
    int w, h;
    std::vector<float> route, node;
    Fields(const MapPlan& plan)
        : w(plan.width), h(plan.height), route(size_t(w) * h, reach), node(size_t(w) * h, reach) {
        for (auto [a, b] : plan.links) {
            if (a < 0 || b < 0 || size_t(a) >= plan.nodes.size() || size_t(b) >= plan.nodes.size()) continue;
            // Nodes are given by their top left corner, so half a node leads to the centre.
            const float ax = plan.nodes[size_t(a)].first + node_half, ay = plan.nodes[size_t(a)].second + node_half;
            const float bx = plan.nodes[size_t(b)].first + node_half, by = plan.nodes[size_t(b)].second + node_half;
            const D seg = Canvas::segment(ax, ay, bx, by, 0);
            cover(route, std::min(ax, bx) - reach, std::min(ay, by) - reach, std::max(ax, bx) + reach,
                  std::max(ay, by) + reach, seg);
        }
        for (auto [x, y] : plan.nodes) {
            const float cx = x + node_half, cy = y + node_half;
            cover(node, cx - reach, cy - reach, cx + reach, cy + reach, Canvas::circle(cx, cy, 0));
        }
    }
    // Lowers f to d within the box, clipped to the picture. Taking the minimum lets boxes overlap
    // in any order, and pixels no box touches keep the reach of 64.
    void cover(std::vector<float>& f, float x0, float y0, float x1, float y1, const D& d) {
        for (int y = std::max(0, int(y0)); y < std::min(h, int(y1) + 1); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(w, int(x1) + 1); ++x) {
                float& v = f[size_t(y) * w + x];
                v = std::min(v, d(x + 0.5f, y + 0.5f));
            }
    }
};

struct WorldmapsLook {
    Colour path, edge, plaza;
};

Colour shade(Colour c, float v) { return v > 0 ? lighten(c, v) : darken(c, -v); }

// The ground of each world at a pixel, with the distances to routes and clearings.
Colour ground(int world, float x, float y, float route, float node) {
    // Below 0 within 8 pixels of a route's line or 15 of a node's centre. Far from both, the
    // capped fields make it 49, well past the 10 and 30 where the fades below end; a much smaller
    // reach would leave those fades unfinished.
    const float open = std::min(route - path_half - 3, node - clearing - 3); // below 0 near routes
    switch (world) {
    case 0: {
        const float g = fbm2(x * 0.012f, y * 0.012f, 5, 201), fine = fbm2(x * 0.09f, y * 0.09f, 2, 202) - 0.5f;
        Colour c = shade(mix(Colour::of(hex(0x221816)), Colour::of(hex(0x5E4436)), g), 0.25f * fine);
        // Noise less one half is zero along winding lines, so its absolute value is small in thin
        // veins. The three mixes below use falling edges from 0.028, 0.009 and 0.003, and so nest:
        // red at the sides, orange within, pale in the core.
        const float lava = std::fabs(fbm2(x * 0.005f + 3, y * 0.005f, 5, 203) - 0.5f);
        const float keep = smoothstep(0, 10, open);
        c = mix(c, Colour::of(hex(0x9A2A14)), smoothstep(0.028f, 0.008f, lava) * 0.75f * keep);
        c = mix(c, Colour::of(hex(0xFFA23A)), smoothstep(0.009f, 0.003f, lava) * keep);
        c = mix(c, Colour::of(hex(0xFFE6A0)), smoothstep(0.003f, 0.0008f, lava) * keep);
        if (hash01(uint32_t(x), uint32_t(y), 9) > 0.996f) c = lighten(c, 0.4f);
        return c;
    }
    case 1: {
        const float warp = fbm2(x * 0.004f, y * 0.004f, 3, 211);
        const float cl = fbm2(x * 0.01f + warp * 3, y * 0.014f, 5, 212);
        Colour c = mix(Colour::of(hex(0x24143E)), Colour::of(hex(0x8A5AC8)), smoothstep(0.3f, 0.75f, cl));
        c = mix(c, Colour::of(hex(0xE2C8FA)), smoothstep(0.62f, 0.8f, cl) * 0.8f);
        const float band = 0.5f + 0.5f * std::sin(y * 0.03f + warp * 9);
        return shade(c, 0.08f * (band - 0.5f));
    }
    case 2: {
        // Below 0 is land: about 12 pixels from a route and 26 from a node, with the noise moving
        // the shore. A noise value of 0.6 adds 2.6 and brings the water that much closer.
        const float coast =
            std::min(route - path_half - 7, node - clearing - 14) + (fbm2(x * 0.02f, y * 0.02f, 4, 221) - 0.5f) * 26;
        if (coast < 0) {
            const float g = fbm2(x * 0.05f, y * 0.05f, 3, 222) - 0.5f;
            const Colour sand = Colour::of(hex(0xE8D8A0)), grass = shade(Colour::of(hex(0x58A844)), 0.2f * g);
            return mix(grass, sand, smoothstep(-8, -2, coast));
        }
        const float wave = 0.5f + 0.5f * std::sin(x * 0.06f + y * 0.02f + fbm2(x * 0.01f, y * 0.01f, 3, 223) * 12);
        Colour c = mix(Colour::of(hex(0x3AA0D8)), Colour::of(hex(0x143C7C)), smoothstep(0, 40, coast));
        return mix(c, Colour::of(hex(0xBFE8FF)), smoothstep(0.93f, 1.f, wave) * 0.35f);
    }
    case 3: {
        const float g = fbm2(x * 0.03f, y * 0.03f, 4, 231), fine = fbm2(x * 0.2f, y * 0.2f, 2, 232) - 0.5f;
        Colour c = shade(mix(Colour::of(hex(0x2A5E26)), Colour::of(hex(0x4E9A3A)), g), 0.18f * fine);
        const float trees = fbm2(x * 0.028f, y * 0.028f, 4, 233) + 0.08f * smoothstep(0, 30, open);
        if (trees > 0.55f && open > 0) {
            // A canopy lit from the top left: brighter where the field rises that way.
            const float lit = fbm2((x - 3) * 0.028f, (y - 3) * 0.028f, 4, 233) - trees;
            const Colour canopy =
                mix(Colour::of(hex(0x143A1C)), Colour::of(hex(0x2A6A2C)), smoothstep(0.55f, 0.72f, trees));
            c = shade(canopy, std::clamp(-1.5f * lit, -0.2f, 0.22f) + 0.1f * fine);
        }
        return c;
    }
    case 4: {
        // Ripples of sand: a long lit slope, then a short shadowed one.
        const float warp = fbm2(x * 0.008f, y * 0.008f, 3, 241);
        // (0.6, 0.8) has length 1, so 0.022 a pixel makes a ripple about 45 pixels long before the
        // warp; f runs from 0 to 1 across it.
        const float s = (x * 0.6f + y * 0.8f) * 0.022f + warp * 5, f = s - std::floor(s);
        // Both ramps hold 0xD4A05A where f wraps from 1 to 0, so the one jump in colour is the
        // crest at 0.72.
        Colour c = f < 0.72f ? mix(Colour::of(hex(0xD4A05A)), Colour::of(hex(0xF8DCA0)), f / 0.72f)
                             : mix(Colour::of(hex(0xB07A40)), Colour::of(hex(0xD4A05A)), (f - 0.72f) / 0.28f);
        c = shade(c, 0.1f * (fbm2(x * 0.25f, y * 0.25f, 2, 242) - 0.5f));
        const float rock = fbm2(x * 0.035f, y * 0.035f, 3, 243);
        if (rock > 0.74f && open > 0) {
            // Compares the noise two pixels up and left with the noise here. Where it is lower
            // there, lit is negative and the slope faces the light: -0.05 lightens by 0.2.
            const float lit = fbm2((x - 2) * 0.035f, (y - 2) * 0.035f, 3, 243) - rock;
            c = shade(Colour::of(hex(0x8A5E38)), std::clamp(-4 * lit, -0.25f, 0.3f));
        }
        return c;
    }
    default: {
        const float g = fbm2(x * 0.015f, y * 0.015f, 5, 251);
        Colour c = mix(Colour::of(hex(0xB8D4EC)), Colour::of(hex(0xFAFDFF)), g);
        const float lake = fbm2(x * 0.008f + 7, y * 0.008f, 4, 252);
        if (lake > 0.6f && open > 0) c = mix(c, Colour::of(hex(0x8CC8EA)), smoothstep(0.6f, 0.63f, lake));
        // Cracks take no account of open; the routes and clearings are painted over them
        // afterwards.
        const float crack = std::fabs(fbm2(x * 0.02f, y * 0.02f, 3, 253) - 0.5f);
        return mix(c, Colour::of(hex(0x6A9AC8)), smoothstep(0.008f, 0.002f, crack) * 0.8f);
    }
    }
}

// Cases follow the numbering in ground; the two must be kept in step.
WorldmapsLook look_of(int world) {
    switch (world) {
    case 0: return {Colour::of(hex(0x8A7868)), Colour::of(hex(0x2E2420)), Colour::of(hex(0x6E5E52))};
    case 1: return {Colour::of(hex(0xCFF6FF)), Colour::of(hex(0x3A8ACF)), Colour::of(hex(0xD8C4F4))};
    case 2: return {Colour::of(hex(0xC8A064)), Colour::of(hex(0x7A5A30)), Colour::of(hex(0xD8C08A))};
    case 3: return {Colour::of(hex(0x9A7446)), Colour::of(hex(0x553C22)), Colour::of(hex(0x8A6A40))};
    case 4: return {Colour::of(hex(0xA87040)), Colour::of(hex(0x6E4622)), Colour::of(hex(0xB89068))};
    default: return {Colour::of(hex(0x9AB4D0)), Colour::of(hex(0x56749A)), Colour::of(hex(0xC8DAEC))};
    }
}

// A ring pulsing round a node: frame 0 dim, brightest half-way.
Colour pulse(int k, int frames) {
    // A cosine starts and ends the cycle at the dimmest, so the loop has no jump. Of six frames, 0
    // gives t = 0, 1 and 5 give 0.25, and 3 gives 1; a single frame stays at 0.
    const float t = frames > 1 ? 0.5f - 0.5f * std::cos(2 * worldmapspi * k / frames) : 0;
    return mix(Colour::of(panel_dark), Colour::of(hex(0xFFF4D0)), 0.2f + 0.7f * t);
}

} // namespace

mtools::SpriteWriter world_map(int world, const MapPlan& plan) {
    world = std::clamp(world, 0, 5);
    Canvas c(std::max(plan.width, 1), std::max(plan.height, 1));
    // Planned again with the canvas's size, which is at least 1 x 1, so that the fields and the
    // canvas are indexed alike. Fields keeps nothing of the temporary plan.
    const Fields f(MapPlan{c.width(), c.height(), plan.nodes, plan.links});
    const WorldmapsLook look = look_of(world);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float route = f.route[size_t(y) * f.w + x], node = f.node[size_t(y) * f.w + x];
            Colour col = ground(world, px, py, route, node);
            // Routes: an edge, then the trodden middle; clearings round the nodes.
            const float r = std::min(route - path_half, node - clearing);
            // r is 0 on the outline, so the edge colour fades in across one pixel, half strength
            // at r = 0.
            col = mix(col, look.edge, std::clamp(0.5f - r, 0.f, 1.f));
            // The floor starts 1.5 pixels further in, which leaves the edge showing as a line of
            // that width.
            const float inner = std::min(route - (path_half - 1.5f), node - (clearing - 1.5f));
            if (inner < 0.5f) {
                const Colour floor = node < clearing ? look.plaza : look.path;
                col = mix(col, shade(floor, 0.1f * (fbm2(px * 0.3f, py * 0.3f, 2, 260) - 0.5f)),
                          std::min(0.5f - inner, 1.f));
            }
            // The edges of the picture fall into shade.
            const float edge = std::min({px, py, c.width() - px, c.height() - py});
            // Falling edges again: no shade from 24 pixels inward, close to the full 0.25 at the
            // border.
            col = darken(col, 0.25f * smoothstep(24, 0, edge));
            c.at(x, y) = col.with_alpha(1);
        }
    mtools::SpriteWriter w;
    w.add(c.opaque());
    return w;
}

mtools::SpriteWriter node_sprite(MapNode kind) {
    const int frames = kind == MapNode::done ? 1 : 6;
    const float cx = 7.5f, cy = 7.5f;
    mtools::SpriteWriter w;
    for (int k = 0; k < frames; ++k) {
        Canvas c(map_node_size, map_node_size);
        const float r = kind == MapNode::waiting ? 5.2f : 6.6f;
        // A full disc, wider by 1.3 than the radius given to the body drawn over it, so that its
        // rim is left as the ring.
        c.shape(Canvas::circle(cx, cy, r + 1.3f), pulse(k, frames));
        switch (kind) {
        case MapNode::level: {
            const Colour gold = Colour::of(accent);
            glossy_body(
                c, cx, cy, r, [gold](float, float) { return gold; }, Colour::of(panel_dark));
            c.shape(Canvas::polygon({{cx - 1.8f, cy - 3}, {cx + 3.2f, cy}, {cx - 1.8f, cy + 3}}),
                    Colour::of(panel_dark));
            break;
        }
        case MapNode::shop: {
            const Colour blue = Colour::of(accent2);
            glossy_body(
                c, cx, cy, r, [blue](float, float) { return blue; }, Colour::of(panel_dark));
            TextStyle s;
            s.size = 10;
            s.shadow = 0;
            s.colour = Colour::of(panel_dark);
            const TextSize m = measure_text("$", s);
            draw_text(c, int(cx + 0.5f - m.width / 2.f), int(cy + 0.5f - m.height / 2.f), "$", s);
            break;
        }
        case MapNode::waiting: {
            const Colour stone = Colour::of(text_muted);
            glossy_body(
                c, cx, cy, r, [stone](float, float) { return stone; }, Colour::of(panel_dark));
            break;
        }
        case MapNode::done: {
            const Colour mint = Colour::of(hex(0x3FCF8E));
            glossy_body(
                c, cx, cy, r, [mint](float, float) { return mint; }, Colour::of(panel_dark));
            // United into one shape, the two strokes are painted once, so their shared corner is
            // not blended twice.
            c.shape(unite({Canvas::segment(cx - 3, cy + 0.2f, cx - 0.8f, cy + 2.6f, 1),
                           Canvas::segment(cx - 0.8f, cy + 2.6f, cx + 3.2f, cy - 2.4f, 1)}),
                    Colour::of(hex(0xFFFFFF)));
            break;
        }
        }
        // Comes after the mark, so the highlight falls over it.
        glossy_shine(c, cx, cy, r, 0.8f);
        mtools::SpriteFrame fr = c.keyed();
        fr.delay = 110;
        w.add(fr);
    }
    return w;
}

} // namespace theme
