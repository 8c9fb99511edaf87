/*
 * Draws the art of the world select: sun, turning planets, their names and blurbs, and the parts
 * found on them. A planet index picks the row in the table, the surface, the part and its colour,
 * and the public functions clamp it before use. Globes are shaded pixel by pixel: globe() turns a
 * pixel into a point on a sphere, surface() colours that point, and planet_canvas() adds the ring
 * in two halves around it. Finished canvases are keyed and collected as frames in a SpriteWriter.
 */
#include "tools/mkdata/theme/planets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/mkdata/theme/headings.h"
#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/shapes.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

using D = Canvas::Distance;

constexpr float planetspi = 3.14159265f;

// A row's position is its world number. surface(), part_shape(), draw_part() and part_colours use
// the same numbering, so reordering the rows means changing all of them together.
struct Planet {
    const char* title;
    const char* blurb;
    int diameter; // of the globe; a ring makes the sprite wider
    Rgb glow;     // the air at its rim, and the colour of its name
    bool ringed;
};

// Ordered by the orbits of the world select: 0 circles closest to the sun, 5 farthest out.
const Planet planets[planet_count] = {
    {"Emberon", "Lava rivers guard the Ember Shard.", 22, hex(0xFF8A4A), false},
    {"Auralis", "A storm giant hides the Storm Prism.", 40, hex(0xC89AF0), true},
    {"Aquaria", "Drifting islands keep the Tide Pearl.", 40, hex(0x7AC8FF), false},
    {"Verdance", "Deep jungle shelters the Heart Leaf.", 46, hex(0x9AE07A), false},
    {"Sandara", "Endless dunes bury the Sun Gear.", 34, hex(0xFFD27A), false},
    {"Glacion", "At the frozen edge waits the Frost Crystal.", 44, hex(0xCFF0FF), false},
};

Colour lerp3(Rgb a, Rgb b, Rgb c, float t) {
    // Callers may overshoot: t is clamped first. 0.25 is halfway from a to b, 0.5 is b itself and
    // 1 is c.
    t = std::clamp(t, 0.f, 1.f);
    return t < 0.5f ? mix(Colour::of(a), Colour::of(b), t * 2) : mix(Colour::of(b), Colour::of(c), t * 2 - 1);
}

// The surface at a point of the unit sphere, before light. emissive is light of its own (lava).
Colour surface(int i, float px, float py, float pz, float lat, float& emissive) {
    // Cleared for all worlds; the lava case is the one that sets it again.
    emissive = 0;
    switch (i) {
    case 0: { // basalt cracked by lava
        const float h = fbm3(px * 2.2f, py * 2.2f, pz * 2.2f, 4, 101);
        // The distance from one half is small only where the noise crosses that value, which
        // traces thin winding lines. Rivers and ice cracks are made the same way.
        const float crack = std::fabs(fbm3(px * 2.4f, py * 2.4f, pz * 2.4f, 3, 103) - 0.5f);
        // The edges are given high to low, so the result falls as the distance grows: full at
        // 0.01, gone at 0.04.
        emissive = smoothstep(0.04f, 0.01f, crack);
        return mix(mix(Colour::of(hex(0x2A1E1C)), Colour::of(hex(0x6A4A3A)), h), Colour::of(hex(0xFF7A2A)), emissive);
    }
    case 1: { // violet storm bands and a great spot
        const float warp = fbm3(px * 1.6f, py * 1.6f, pz * 1.6f, 3, 111);
        // Latitude spans pi, so a factor of 9 gives about four and a half bands from pole to pole;
        // the warp bends them out of straight circles.
        const float band = 0.5f + 0.5f * std::sin(lat * 9 + 3 * warp);
        Colour c = mix(Colour::of(hex(0x5A2E98)), Colour::of(hex(0xD8B0F8)), band);
        // Distance to a point close to the sphere's surface. Stretching y by 1.8 flattens the
        // spot: it fades out 0.32 away sideways but about 0.18 away in height.
        const float spot = std::hypot(px - 0.55f, (py + 0.25f) * 1.8f, pz - 0.75f);
        return mix(c, Colour::of(hex(0xF08AC8)), smoothstep(0.32f, 0.18f, spot));
    }
    case 2: { // ocean, islands, clouds
        const float h = fbm3(px * 1.8f, py * 1.8f, pz * 1.8f, 5, 121);
        Colour c = mix(Colour::of(hex(0x163E8A)), Colour::of(hex(0x3A8AD8)), smoothstep(0.3f, 0.55f, h));
        // Land starts at 0.57 with sand, is bright green at about 0.63 and dark green from about
        // 0.7 on, where lerp3 clamps. Lower ground keeps the sea colour, which brightens towards
        // the shore.
        if (h > 0.57f) c = lerp3(hex(0xE8D8A0), hex(0x5AB04A), hex(0x2E7A34), (h - 0.57f) * 8);
        // Sampled apart from the land, so the clouds don't follow the coasts. They are mixed in
        // last to lie over sea and islands alike.
        const float cloud = fbm3(px * 2.6f + 5, py * 2.6f, pz * 2.6f, 4, 123);
        return mix(c, Colour::of(hex(0xFFFFFF)), smoothstep(0.58f, 0.72f, cloud) * 0.85f);
    }
    case 3: { // jungle with rivers and mist
        const float h = fbm3(px * 2, py * 2, pz * 2, 5, 131);
        Colour c = lerp3(hex(0x144A22), hex(0x3A9A34), hex(0x9AD44A), h);
        const float river = std::fabs(fbm3(px * 2.4f, py * 2.4f, pz * 2.4f, 3, 133) - 0.5f);
        c = mix(c, Colour::of(hex(0x3A8AC8)), smoothstep(0.03f, 0.01f, river));
        const float mist = fbm3(px * 3 + 2, py * 3, pz * 3, 3, 135);
        return mix(c, Colour::of(hex(0xF0FFF0)), smoothstep(0.62f, 0.78f, mist) * 0.7f);
    }
    case 4: { // dunes
        const float v = fbm3(px * 2.2f, py * 2.2f, pz * 2.2f, 5, 141);
        // Adding the noise to the phase bends the ripples, so they wander instead of following the
        // circles of latitude.
        const float ripple = 0.5f + 0.5f * std::sin(lat * 10 + v * 9);
        Colour c = lerp3(hex(0xA86A34), hex(0xE0B060), hex(0xFFE6A8), v * 0.8f + ripple * 0.25f);
        const float rock = fbm3(px * 3, py * 3, pz * 3, 3, 143);
        return mix(c, Colour::of(hex(0x7A4E2C)), smoothstep(0.66f, 0.72f, rock) * 0.8f);
    }
    default: { // ice, cracked, with bright poles
        const float h = fbm3(px * 2.2f, py * 2.2f, pz * 2.2f, 4, 151);
        Colour c = mix(Colour::of(hex(0x9AC8EA)), Colour::of(hex(0xF2FAFF)), h);
        const float crack = std::fabs(fbm3(px * 3.5f, py * 3.5f, pz * 3.5f, 3, 153) - 0.5f);
        c = mix(c, Colour::of(hex(0x4A88C0)), smoothstep(0.025f, 0.008f, crack) * 0.8f);
        // py is the sine of the latitude, so both poles whiten, from 0.7 on. Coming last, the
        // white also covers the cracks there.
        return mix(c, Colour::of(hex(0xFFFFFF)), smoothstep(0.7f, 0.9f, std::fabs(py)));
    }
    }
}

// A turning globe: turn is the rotation about its axis in radians.
void globe(Canvas& c, int i, float cx, float cy, float r, float turn) {
    const Planet& p = planets[i];
    // A dark disc slightly larger than the globe leaves a thin outline around it.
    c.shape(Canvas::circle(cx, cy, r + 0.8f), darken(Colour::of(p.glow), 0.75f));
    c.shape(Canvas::circle(cx, cy, r), [&](float x, float y) {
        // (nx, ny) is the pixel's place on a disc of radius 1. Pixels on the soft edge can lie
        // just outside it; without the limit of 1 the square root below would be of a negative
        // number.
        const float nx = (x - cx) / r, ny = (y - cy) / r, d2 = std::min(nx * nx + ny * ny, 1.f);
        // nz is the height of the sphere towards the viewer. ny changes sign because the canvas
        // counts y downwards while latitude counts up.
        const float nz = std::sqrt(1 - d2), lat = std::asin(std::clamp(-ny, -1.f, 1.f));
        // The turn is added to the longitude that is looked up, not to the pixel, so a falling
        // turn carries the surface to the right.
        const float lon = std::atan2(nx, nz) + turn;
        const float px = std::cos(lat) * std::sin(lon), py = std::sin(lat), pz = std::cos(lat) * std::cos(lon);
        float emissive = 0;
        const Colour s = surface(i, px, py, pz, lat, emissive);
        // A light of unit length from the upper left and front. It uses the unturned normal, so
        // the shading stays put while the surface moves beneath it.
        const float light = std::max(0.f, -0.5f * nx - 0.45f * ny + 0.74f * nz);
        Colour col = mix(darken(s, 0.85f), s, smoothstep(0.f, 0.55f, light));
        // Lava gets back up to 90 percent of its unshaded colour, so it glows on the dark side
        // too.
        col = mix(col, s, emissive * 0.9f);
        // The air glows along the rim.
        const float rim = smoothstep(0.7f, 1.f, std::sqrt(d2));
        // The 0.3 keeps some glow on the unlit side of the rim; the lit side gets more.
        return mix(col, Colour::of(p.glow), rim * 0.45f * (0.3f + light));
    });
}

// The ring of a ringed planet: its far half goes behind the globe, its near half in front.
void ring(Canvas& c, float cx, float cy, float r, bool front) {
    // Wider than the globe and pressed flat, as a circle looks when seen almost from its edge.
    const float rx = r * 1.75f, ry = r * 0.42f, tilt = -0.28f;
    c.shape(intersect(Canvas::outline(turned_ellipse(cx, cy, rx, ry, tilt), r * 0.33f),
                      [=](float x, float y) {
                          // front: the lower half of the tilted ellipse
                          const float v = -(x - cx) * std::sin(tilt) + (y - cy) * std::cos(tilt);
                          return front ? -v : v;
                      }),
            [=](float x, float y) {
                const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
                // d is near 1 along the middle of the ring and changes across its width, which
                // gives the fine stripes.
                const float band = 0.5f + 0.5f * std::sin(d * 40);
                return mix(Colour::of(hex(0xB890D8)), Colour::of(hex(0xF4E2FF)), band).with_alpha(0.95f);
            });
}

Canvas planet_canvas(int i, float scale, float turn) {
    const Planet& p = planets[i];
    const float r = p.diameter * scale / 2;
    // A ring needs a wider canvas: at scale 1 a ringed planet of diameter 40 has r 20 and gets 74
    // x 44 pixels, a plain one 42 x 42.
    const int w = int(std::ceil(p.ringed ? r * 3.7f : 2 * r + 2)), h = int(std::ceil(p.ringed ? r * 2.2f : 2 * r + 2));
    Canvas c(w, h);
    const float cx = w / 2.f, cy = h / 2.f;
    // The order makes the depth: far half, globe over it, near half over the globe.
    if (p.ringed) ring(c, cx, cy, r, false);
    globe(c, i, cx, cy, r, turn);
    if (p.ringed) ring(c, cx, cy, r, true);
    return c;
}

mtools::SpriteWriter planetsone(const Canvas& c) {
    mtools::SpriteWriter w;
    w.add(c.keyed());
    return w;
}

// The parts: ember shard, storm prism, tide pearl, heart leaf, sun gear, frost crystal.
D part_shape(int world, float cx, float cy, float s) {
    switch (world) {
    case 0:
        return Canvas::polygon({{cx, cy - s},
                                {cx + 0.5f * s, cy - 0.1f * s},
                                {cx + 0.3f * s, cy + s},
                                {cx - 0.35f * s, cy + 0.9f * s},
                                {cx - 0.55f * s, cy}});
    case 1: return regular(cx, cy + 0.15f * s, s, 3, -planetspi / 2);
    case 2:
        return unite({intersect(Canvas::circle(cx, cy + 0.35f * s, 1.05f * s), below(cy + 0.35f * s, true)),
                      Canvas::circle(cx, cy + 0.2f * s, 0.5f * s)});
    case 3: {
        const D a = Canvas::circle(cx - 0.55f * s, cy + 0.55f * s, 1.25f * s),
                b = Canvas::circle(cx + 0.55f * s, cy - 0.55f * s, 1.25f * s);
        return unite(
            {intersect(a, b), Canvas::segment(cx - 0.5f * s, cy + 0.5f * s, cx - 0.8f * s, cy + 0.8f * s, 0.09f * s)});
    }
    case 4: {
        // The spokes start at the centre, but the disc of 0.7 s swallows all except their outer
        // ends, which stay visible as eight teeth.
        std::vector<D> teeth = {Canvas::circle(cx, cy, 0.7f * s)};
        for (int k = 0; k < 8; ++k) {
            const float a = k * planetspi / 4;
            teeth.push_back(
                Canvas::segment(cx, cy, cx + 0.92f * s * std::cos(a), cy + 0.92f * s * std::sin(a), 0.2f * s));
        }
        // The hole is cut after joining, since the spokes would otherwise fill it.
        return subtract(unite(teeth), Canvas::circle(cx, cy, 0.28f * s));
    }
    default: {
        std::vector<D> arms;
        for (int k = 0; k < 6; ++k) {
            // Six arms 60 degrees apart, the first pointing straight up.
            const float a = k * planetspi / 3 - planetspi / 2, ex = cx + s * std::cos(a), ey = cy + s * std::sin(a);
            arms.push_back(Canvas::segment(cx, cy, ex, ey, 0.13f * s));
            // Two twigs leave each arm at 0.55 of its length, bent one radian to either side (side
            // * 2).
            for (float side : {-0.5f, 0.5f})
                arms.push_back(Canvas::segment(cx + 0.55f * s * std::cos(a), cy + 0.55f * s * std::sin(a),
                                               cx + 0.55f * s * std::cos(a) + 0.32f * s * std::cos(a + side * 2),
                                               cy + 0.55f * s * std::sin(a) + 0.32f * s * std::sin(a + side * 2),
                                               0.1f * s));
        }
        arms.push_back(regular(cx, cy, 0.32f * s, 6, 0));
        return unite(arms);
    }
    }
}

const Rgb part_colours[planet_count] = {hex(0xFF6A3A), hex(0xB87AF0), hex(0xF4F0FF),
                                        hex(0x5AD05A), hex(0xF5C042), hex(0x9ADCFF)};

} // namespace

// An index out of range gives the nearest planet: -1 reads the first row.
const char* planet_title(int i) { return planets[std::clamp(i, 0, planet_count - 1)].title; }
const char* planet_blurb(int i) { return planets[std::clamp(i, 0, planet_count - 1)].blurb; }

mtools::SpriteWriter sun_sprite() {
    constexpr int size = 72, frames = 12;
    mtools::SpriteWriter w;
    for (int k = 0; k < frames; ++k) {
        Canvas c(size, size);
        const float cx = size / 2.f, cy = size / 2.f, t = k * 2 * planetspi / frames;
        // Flames round the rim, in two layers that turn against each other.
        std::vector<std::pair<float, float>> outer, inner;
        for (int j = 0; j < 48; ++j) {
            const float a = j * 2 * planetspi / 48;
            // The product of two sines stays within -1 and 1, so wob runs from 0 to 1. Its two
            // waves move at different speeds, which keeps the flames from looking like a rigid
            // wheel.
            const float wob = 0.5f + 0.5f * std::sin(a * 7 + t) * std::sin(a * 3 - 2 * t);
            // Even points stand 2.5 pixels further out than odd ones, which makes the outline
            // jagged.
            const float ro = 27 + 7.5f * wob + (j % 2 ? 0 : 2.5f),
                        ri = 25 + 4 * (0.5f + 0.5f * std::sin(a * 5 - t * 2));
            outer.push_back({cx + ro * std::cos(a + t / 12), cy + ro * std::sin(a + t / 12)});
            inner.push_back({cx + ri * std::cos(a - t / 12), cy + ri * std::sin(a - t / 12)});
        }
        c.shape(Canvas::polygon(outer), Colour::of(hex(0xE8602A)));
        c.shape(Canvas::polygon(inner), Colour::of(hex(0xFFA83A)));
        // The disc's radius of 23 is less than the flames' smallest, 25, so a fringe stays visible
        // all round.
        c.shape(Canvas::circle(cx, cy, 23), [&](float x, float y) {
            const float d = std::hypot(x - cx, y - cy) / 23;
            // The third coordinate swings between -1 and 1 and is back where it began after a full
            // round of t, so the churning repeats without a jump.
            const float churn = fbm3((x - cx) * 0.12f, (y - cy) * 0.12f, std::cos(t) * 0.8f + std::sin(t) * 0.6f, 3, 7);
            const Colour hot = mix(Colour::of(hex(0xFFFBE0)), Colour::of(hex(0xFFC84A)), smoothstep(0.f, 1.f, d));
            // Scaling the noise by d keeps the centre calm and bright and lets the surface boil
            // towards the rim.
            return mix(hot, Colour::of(hex(0xFF9A2A)), 0.45f * churn * d + 0.2f * smoothstep(0.8f, 1.f, d));
        });
        mtools::SpriteFrame f = c.keyed();
        f.delay = 90;
        w.add(f);
    }
    return w;
}

mtools::SpriteWriter planet_sprite(int i) {
    i = std::clamp(i, 0, planet_count - 1);
    mtools::SpriteWriter w;
    // One full turn over the frames. The last stops a step short of the first, so the loop doesn't
    // show the same view twice.
    for (int k = 0; k < planet_frames; ++k) w.add(planet_canvas(i, 1, -2 * planetspi * k / planet_frames).keyed());
    return w;
}

mtools::SpriteWriter planet_icon(int i) {
    i = std::clamp(i, 0, planet_count - 1);
    // Scales by the finished width: a ringed canvas is 3.7 radii wide, or 1.85 diameters, and so
    // comes to about 78 pixels. A plain globe gets a diameter of 72. Both fit the 80-pixel icon.
    const float scale = (planets[i].ringed ? 78.f / 1.85f : 72.f) / float(planets[i].diameter);
    const Canvas planet = planet_canvas(i, scale, 0.6f);
    Canvas c(80, 80);
    c.draw(planet, (80 - planet.width()) / 2, (80 - planet.height()) / 2);
    return planetsone(c);
}

mtools::SpriteWriter planet_name_sprite(int i) {
    i = std::clamp(i, 0, planet_count - 1);
    HeadingLook look;
    look.size = 24;
    look.top = lighten(Colour::of(planets[i].glow), 0.6f);
    look.bottom = Colour::of(planets[i].glow);
    const Canvas heading = heading_canvas(planets[i].title, look);
    // Off the box's left edge, and every name on one line in the middle of its height (a
    // descender hangs below it).
    const int line = heading_canvas("A", look).height(), top = std::max(0, (name_box_height - line) / 2);
    // Grows past the box when the heading reaches lower, so that descenders aren't cut off.
    Canvas c(panel_text_inset + heading.width(), std::max(name_box_height, top + heading.height()));
    c.draw(heading, panel_text_inset, top);
    return planetsone(c);
}

mtools::SpriteWriter planet_description_sprite(int i) {
    i = std::clamp(i, 0, planet_count - 1);
    TextStyle s;
    s.size = 14;
    s.bold = false;
    s.shadow = 1;
    s.shadow_colour = Colour::of(panel_dark);
    // Broken into lines that fit the world-select panel.
    std::vector<std::string> lines(1);
    std::string word;
    // The added space ends the last word, as words are placed when a space is met.
    const std::string blurb = std::string(planets[i].blurb) + " ";
    for (char ch : blurb) {
        if (ch != ' ') {
            word += ch;
            continue;
        }
        const std::string longer = lines.back().empty() ? word : lines.back() + " " + word;
        // A word too wide for the panel still goes on a line of its own: an empty line accepts any
        // word, so no blank line is left before it.
        if (!lines.back().empty() && measure_text(longer, s).width > description_width)
            lines.push_back(word);
        else
            lines.back() = longer;
        word.clear();
    }
    int width = 1;
    for (const std::string& l : lines) width = std::max(width, measure_text(l, s).width + s.shadow);
    // A has height and g a descender, so the spacing is the same whatever letters a line holds.
    const int line = measure_text("Ag", s).height + 2;
    Canvas c(panel_text_inset + width, panel_text_inset + line * int(lines.size()) + s.shadow);
    for (size_t k = 0; k < lines.size(); ++k)
        draw_text(c, panel_text_inset, panel_text_inset + int(k) * line, lines[k], s);
    return planetsone(c);
}

mtools::SpriteWriter planet_complete_sprite() {
    Canvas c(18, 18);
    // The green disc of 6.8 inside this one of 8 leaves a dark rim 1.2 pixels wide.
    const D badge = Canvas::circle(9, 9, 8);
    c.shape(badge, Colour::of(panel_dark));
    c.shape(Canvas::circle(9, 9, 6.8f), Colour::of(hex(0x3FCF8E)));
    c.shape(unite({Canvas::segment(5.2f, 9.4f, 8, 12, 1.2f), Canvas::segment(8, 12, 13, 6, 1.2f)}),
            Colour::of(hex(0xFFFFFF)));
    return planetsone(c);
}

void draw_part(Canvas& c, int world, float cx, float cy, float size, bool collected) {
    // Comes first because world indexes part_colours below and selects the shape.
    world = std::clamp(world, 0, planet_count - 1);
    // The shape's scale is less than half the size, leaving room for its outline and the halo: at
    // size 50, s is 21 and the halo's radius 24.
    const float s = size * 0.42f;
    const D shape = part_shape(world, cx, cy, s);
    // A part not yet found is just a dark silhouette with a grey edge; it gets no halo, shading or
    // details.
    if (!collected) {
        c.shape(grown(shape, 1.2f), Colour::of(text_disabled));
        c.shape(shape, Colour::of(hex(0x1A2448)));
        return;
    }
    const Colour col = Colour::of(part_colours[world]);
    c.shape(Canvas::circle(cx, cy, size * 0.48f), Colour::of(part_colours[world], 0.22f));
    c.shape(grown(shape, 1.2f), Colour::of(panel_dark));
    const auto lit = [&](const Colour& base) {
        // The inner lambda copies base and the centre, so the shader stays valid after the
        // temporary colour passed to lit() is gone.
        return [=](float x, float y) {
            // Runs along the diagonal, 0 at the centre. At the upper left corner, (cx - s, cy -
            // s), t is -1, and the lightening of 0.6 is held to 0.5; the lower right darkens by at
            // most 0.35.
            const float t = ((x - cx) + (y - cy)) / (2 * s);
            return t < 0 ? lighten(base, std::min(0.5f, -t * 0.6f)) : darken(base, std::min(0.35f, t * 0.4f));
        };
    };
    c.shape(shape, lit(col));
    const Colour light = lighten(col, 0.45f), dark = darken(col, 0.3f);
    switch (world) {
    case 0: // a facet catching the light
        c.shape(
            Canvas::polygon(
                {{cx, cy - s}, {cx - 0.55f * s, cy}, {cx - 0.35f * s, cy + 0.9f * s}, {cx - 0.05f * s, cy + 0.1f * s}}),
            light.with_alpha(0.7f));
        break;
    case 1: // the prism's shaded face and a spark of its storm
        // Negative, and so inside, to the right of a nearly upright line at 0.12 s; intersecting
        // with the shape keeps the shade within the prism.
        c.shape(intersect(shape, [=](float x, float y) { return (cx + 0.12f * s) - x + (y - cy) * 0.05f; }),
                dark.with_alpha(0.8f));
        c.shape(Canvas::polygon({{cx - 0.05f * s, cy - 0.35f * s},
                                 {cx - 0.32f * s, cy + 0.2f * s},
                                 {cx - 0.08f * s, cy + 0.2f * s},
                                 {cx - 0.18f * s, cy + 0.7f * s},
                                 {cx + 0.22f * s, cy + 0.02f * s},
                                 {cx - 0.02f * s, cy + 0.02f * s}}),
                Colour::of(hex(0xFFF6C0)));
        break;
    case 2: { // a pearl in its shell
        // The same half disc as in part_shape(), which supplies the outline, so the two have to
        // change together.
        const D shell = intersect(Canvas::circle(cx, cy + 0.35f * s, 1.05f * s), below(cy + 0.35f * s, true));
        c.shape(shell, lit(Colour::of(hex(0xF2A0B8))));
        // Five ribs spread upwards in steps of 30 degrees. 0 and 6 are left out, as they would lie
        // along the shell's straight edge.
        for (int k = 1; k < 6; ++k) {
            const float a = 3.14159265f + k * 3.14159265f / 6;
            c.shape(Canvas::segment(cx, cy + 0.35f * s, cx + 1.0f * s * std::cos(a),
                                    cy + 0.35f * s + 1.0f * s * std::sin(a), 0.05f * s + 0.3f),
                    Colour::of(hex(0xC86A88)));
        }
        // Painted after the ribs so that the pearl hides the point where they meet.
        c.shape(Canvas::circle(cx, cy + 0.2f * s, 0.5f * s), lit(col));
        c.shape(Canvas::circle(cx - 0.17f * s, cy + 0.03f * s, 0.13f * s + 0.4f), Colour{1, 1, 1, 0.9f});
        break;
    }
    case 3: // the leaf's veins
        c.shape(intersect(shape, Canvas::segment(cx - 0.5f * s, cy + 0.5f * s, cx + 0.55f * s, cy - 0.55f * s,
                                                 0.05f * s + 0.35f)),
                dark);
        for (float t : {-0.2f, 0.15f})
            for (float side : {-1.f, 1.f})
                c.shape(
                    intersect(shape, Canvas::segment(cx + t * s, cy - t * s, cx + t * s + side * 0.3f * s + 0.2f * s,
                                                     cy - t * s + side * 0.3f * s - 0.2f * s, 0.04f * s + 0.3f)),
                    dark);
        break;
    default: c.shape(Canvas::circle(cx - 0.3f * s, cy - 0.35f * s, 0.12f * s + 0.5f), Colour{1, 1, 1, 0.8f}); break;
    }
}

mtools::SpriteWriter parts_sprite() {
    mtools::SpriteWriter w;
    for (int i = 0; i < 2 * planet_count; ++i) {
        Canvas c(part_cell, part_cell);
        // Frames come in pairs, missing then collected: frame 7 is world 3 collected.
        draw_part(c, i / 2, part_cell / 2.f, part_cell / 2.f, part_cell - 4, i % 2 == 1);
        w.add(c.keyed());
    }
    return w;
}

mtools::SpriteWriter part_sprite(int world) {
    Canvas c(part_size, part_size);
    draw_part(c, world, part_size / 2.f, part_size / 2.f, part_size - 2, true);
    return planetsone(c);
}

} // namespace theme
