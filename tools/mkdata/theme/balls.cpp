/*
 * Paints the balls in a glossy and a paper style and packs them as sprite frames. ball_sprites
 * makes a whole set: resting and glinting frames through draw_ball, or the turning exit hole, then
 * eight burst frames. Shapes are distance functions, negative inside, so std::min joins two of
 * them, std::max with a negated one cuts a piece out, and a grown copy painted first becomes an
 * outline. Layers go onto one Canvas in call order, so moving a c.shape call changes what covers
 * what. Sizes are mostly fractions of the radius, with pixel minimums that keep rims and outlines
 * from vanishing on small balls.
 */
#include "tools/mkdata/theme/balls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/shapes.h"

namespace theme {

namespace {

using D = Canvas::Distance;

constexpr float pi = 3.14159265f;
// Light from the top left and towards the viewer.
constexpr float lx = -0.48f, ly = -0.58f, lz = 0.66f;

// Tuned with simulated protanopia and deuteranopia: every pair stays apart in both.
constexpr Rgb glossy_hues[7] = {hex(0xAD1028), hex(0xEE7018), hex(0xF5EA2A), hex(0x14A878),
                                hex(0x40E2FA), hex(0x2036E0), hex(0x9434A8)};
// Entry i belongs to colour i + 1 in both tables, and ball_colour indexes either with the same
// number, so they must keep the same order and length.
constexpr Rgb paper_hues[7] = {hex(0xC0303A), hex(0xE87028), hex(0xF4E04C), hex(0x2FA884),
                               hex(0x5AD2EE), hex(0x3A52D8), hex(0xB058B8)};
constexpr Rgb black_ball = hex(0x3A3F4E);
constexpr Rgb exit_gold = hex(0xF5B942);
constexpr Rgb paper_cream = hex(0xFBF3E2);

Canvas::Box around(float cx, float cy, float r) { return {cx - r, cy - r, cx + r, cy + r}; }

// The emblem of a colour: ring, triangle, star, square, diamond, crescent, plus.
D emblem(int colour, float ex, float ey, float s) {
    // Colour 7 and any number outside 1 to 6 fall through to the plus, so there is a shape for
    // every input.
    switch (colour) {
    case 1: return Canvas::outline(Canvas::circle(ex, ey, s * 0.95f), s * 0.42f);
    case 2:
        return Canvas::polygon(
            {{ex, ey - 0.95f * s}, {ex + 0.98f * s, ey + 0.78f * s}, {ex - 0.98f * s, ey + 0.78f * s}});
    case 3: return star(ex, ey + 0.05f * s, 1.15f * s, 0.5f * s, 5, -pi / 2);
    case 4: return Canvas::rounded_rect(ex - 0.78f * s, ey - 0.78f * s, ex + 0.78f * s, ey + 0.78f * s, 0.18f * s);
    case 5:
        return Canvas::polygon(
            {{ex, ey - 1.12f * s}, {ex + 0.86f * s, ey}, {ex, ey + 1.12f * s}, {ex - 0.86f * s, ey}});
    case 6: {
        // The crescent is the outer circle minus the bite. At the centre the outer distance is -s
        // and the bite's is 0.6s - 0.8s = -0.2s, so the max gives +0.2s: the centre lies outside
        // the crescent.
        const D outer = Canvas::circle(ex, ey, s), bite = Canvas::circle(ex + 0.52f * s, ey - 0.3f * s, 0.8f * s);
        return [=](float x, float y) { return std::max(outer(x, y), -bite(x, y)); };
    }
    default: {
        const D a = Canvas::rounded_rect(ex - s, ey - 0.33f * s, ex + s, ey + 0.33f * s, 0.1f * s);
        const D b = Canvas::rounded_rect(ex - 0.33f * s, ey - s, ex + 0.33f * s, ey + s, 0.1f * s);
        return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
    }
    }
}

// The blocker's "no match" sign: a ring crossed by a slash.
D nomatch(float ex, float ey, float s) {
    const D ring = Canvas::outline(Canvas::circle(ex, ey, s), 0.3f * s);
    // The slash ends 0.68 * 1.414 = 0.96 s from the centre, which makes it meet the ring instead
    // of stopping short or sticking out.
    const D slash = Canvas::segment(ex - 0.68f * s, ey + 0.68f * s, ex + 0.68f * s, ey - 0.68f * s, 0.15f * s);
    return [=](float x, float y) { return std::min(ring(x, y), slash(x, y)); };
}

// The exit's sign: an arrow pointing down into the hole.
D downarrow(float ex, float ey, float s) {
    return Canvas::polygon({{ex - 0.35f * s, ey - s},
                            {ex + 0.35f * s, ey - s},
                            {ex + 0.35f * s, ey},
                            {ex + 0.85f * s, ey},
                            {ex, ey + s},
                            {ex - 0.85f * s, ey},
                            {ex - 0.35f * s, ey}});
}

Colour rainbow(SkinStyle style, float cx, float cy, float x, float y) {
    // The angle becomes 0 to 7, one unit per colour. At exactly pi h is 7, and the modulo brings
    // it back to sector 0.
    const float h = (std::atan2(y - cy, x - cx) + pi) / (2 * pi) * 7.f;
    const int i = int(h) % 7;
    // The first three quarters of a sector are plain and the last quarter blends into the next
    // colour. So h = 6.5 gives pure colour 7, while h = 6.9 mixes colour 7 with colour 1 and hides
    // the seam.
    const float t = smoothstep(0.75f, 1.f, h - std::floor(h));
    return mix(Colour::of(ball_colour(style, i + 1)), Colour::of(ball_colour(style, (i + 1) % 7 + 1)), t);
}

// The exit space: a glowing hole with a swirl; phase turns the swirl.
void exit_hole(Canvas& c, float cx, float cy, float r, SkinStyle style, float phase) {
    const Canvas::Box box = around(cx, cy, r + 1);
    // The rim is 7.5% of the radius but at least 1.1 pixels; r = 15 gives 1.125 and rb = 13.875.
    // glossy_body, glossy_shine and glint use the same formula, so change them together or the
    // layers stop lining up.
    const float rb = r - std::max(1.1f, r * 0.075f);
    if (style == SkinStyle::glossy) {
        c.shape(Canvas::circle(cx, cy, r), Colour::of(panel_dark), box);
        c.shape(
            Canvas::circle(cx, cy, rb),
            [=](float x, float y) {
                const float rho = std::hypot(x - cx, y - cy) / rb, a = std::atan2(y - cy, x - cx);
                Colour col = mix(Colour::of(panel_dark), Colour::of(exit_gold), smoothstep(0.3f, 0.95f, rho));
                // The factor on the angle must be whole, or the four arms would break where atan2
                // jumps from pi to -pi. A phase of 2 pi brings the same picture back.
                const float swirl = 0.5f + 0.5f * std::sin(4.f * a + 7.f * rho - phase);
                col = mix(col, lighten(col, 0.4f), 0.5f * swirl * smoothstep(0.15f, 0.85f, rho));
                return darken(col, 0.35f * smoothstep(0.9f, 1.f, rho));
            },
            box);
        c.shape(downarrow(cx + 0.4f, cy + 0.6f, 0.42f * r), Colour::of(panel_dark, 0.7f), box);
        c.shape(downarrow(cx, cy, 0.42f * r), Colour::of(hex(0xFFF4D6)), box);
        glossy_shine(c, cx, cy, r, 0.5f);
        return;
    }
    const Colour ink = Colour::of(hex(0x2B2D42));
    paper_body(
        c, cx, cy, r, [](float, float) { return Colour::of(exit_gold); }, ink, 97);
    const D hole = paper_edge(cx - 0.03f * r, cy - 0.03f * r, 0.62f * r, 11);
    c.shape(hole, ink, box);
    // The same seed as the hole gives the same wobble, so one pixel of ink shows all round.
    c.shape(paper_edge(cx - 0.03f * r, cy - 0.03f * r, 0.62f * r - 1.f, 11), Colour::of(hex(0x26315C)), box);
    // Three equal arcs stand a third of a turn apart, so the paper swirl already looks the same
    // after a phase of 2 pi / 3.
    for (int k = 0; k < 3; ++k) {
        const float a0 = phase + k * 2 * pi / 3;
        c.shape(Canvas::arc(cx, cy, 0.45f * r, a0, a0 + 1.2f, 0.05f * r + 0.3f), Colour::of(exit_gold, 0.8f), box);
    }
    const D arrow = downarrow(cx, cy, 0.36f * r);
    c.shape(grown(arrow, 0.9f), ink, box);
    c.shape(arrow, Colour::of(paper_cream), box);
}

void colour_ball(Canvas& c, float cx, float cy, float r, SkinStyle style, int colour) {
    const Colour base = Colour::of(ball_colour(style, colour));
    const Canvas::Box box = around(cx, cy, r + 1);
    const float s = 0.37f * r, ey = cy + 0.03f * r;
    if (style == SkinStyle::glossy) {
        glossy_body(
            c, cx, cy, r, [base](float, float) { return base; },
            mix(darken(base, 0.75f), Colour::of(panel_dark), 0.5f));
        // A light ball gets a dark emblem over a pale copy, a dark ball the reverse. The copy is
        // shifted down and right and shows as an edge that makes the mark look pressed in.
        const bool light = luminance(base) > 0.45f;
        const Colour mark = light ? darken(base, 0.62f) : lighten(base, 0.8f);
        c.shape(emblem(colour, cx + 0.05f * r, ey + 0.06f * r, s),
                (light ? lighten(base, 0.5f) : darken(base, 0.5f)).with_alpha(0.7f), box);
        c.shape(emblem(colour, cx, ey, s), mark.with_alpha(0.95f), box);
        // Painted last so that the highlight lies over the emblem as well as the ball.
        glossy_shine(c, cx, cy, r);
        return;
    }
    const Colour ink = darken(base, 0.68f);
    paper_body(
        c, cx, cy, r, [base](float, float) { return base; }, ink, colour);
    // Shifted up and left because paper_body shifts its disc the same way to make room for the
    // shadow.
    const D e = emblem(colour, cx - 0.03f * r, ey - 0.03f * r, s);
    c.shape(grown(e, std::max(0.8f, 0.06f * r)), ink, box);
    c.shape(e, Colour::of(paper_cream), box);
}

void special_ball(Canvas& c, float cx, float cy, float r, SkinStyle style, BallKind kind) {
    const Canvas::Box box = around(cx, cy, r + 1);
    const bool wild = kind == BallKind::wildcard;
    // The two lambdas have different types, so both are wrapped in BasePaint to give the
    // conditional one common type.
    const BasePaint base = wild ? BasePaint([=](float x, float y) { return rainbow(style, cx, cy, x, y); })
                                : BasePaint([](float, float) { return Colour::of(black_ball); });
    const D sign = wild ? star(cx, cy + 0.04f * r, 0.55f * r, 0.24f * r, 5, -pi / 2) : nomatch(cx, cy, 0.42f * r);
    if (style == SkinStyle::glossy) {
        glossy_body(c, cx, cy, r, base, Colour::of(hex(0x0B0D14)));
        if (!wild)
            c.shape(Canvas::outline(Canvas::circle(cx, cy, r * 0.86f), 0.06f * r), Colour::of(hex(0x9AA3B8), 0.55f),
                    box);
        c.shape(grown(sign, std::max(0.8f, 0.06f * r)), Colour::of(panel_dark, 0.85f), box);
        c.shape(sign, wild ? Colour::of(hex(0xFFFFFF)) : Colour::of(hex(0xC4CAD8)), box);
        glossy_shine(c, cx, cy, r, wild ? 0.8f : 1.f);
        return;
    }
    const Colour ink = Colour::of(hex(0x15171E));
    paper_body(c, cx, cy, r, base, ink, wild ? 99 : 98);
    // Adding to the sample point moves the shape the other way: the sign lands 0.03 r up and left,
    // 0.45 pixels at r = 15.
    const D s = [=](float x, float y) { return sign(x + 0.03f * r, y + 0.03f * r); };
    c.shape(grown(s, std::max(0.8f, 0.06f * r)), ink, box);
    c.shape(s, Colour::of(paper_cream), box);
}

mtools::SpriteFrame framed(const Canvas& c, int delay) {
    mtools::SpriteFrame f = c.keyed();
    f.delay = delay;
    return f;
}

// A sweep of light across a glossy ball, or a twinkle on a paper one; k runs 1..5.
void glint(Canvas& c, float cx, float cy, float r, SkinStyle style, int k) {
    // The middle of step k, so t runs 0.1, 0.3, 0.5, 0.7, 0.9 and neither end of the movement gets
    // a frame.
    const float t = (k - 0.5f) / 5.f;
    if (style == SkinStyle::glossy) {
        const float p = -1.1f + 2.2f * t, rb = r - std::max(1.1f, r * 0.075f);
        c.shape(
            Canvas::circle(cx, cy, rb),
            [=](float x, float y) {
                // Position along the diagonal, -1 at the top left rim and 1 at the bottom right.
                // The band is centred on p, which goes -0.88, -0.44, 0, 0.44, 0.88, and fades out
                // 0.22 to either side.
                const float u = ((x - cx) + (y - cy)) / (1.41421f * rb);
                return Colour{1, 1, 1, 0.65f * std::max(0.f, 1.f - std::fabs(u - p) / 0.22f)};
            },
            around(cx, cy, r));
        return;
    }
    // The sine makes the twinkle grow and shrink again: about 1.9, 5.1, 6.3, 5.1 and 1.9 pixels at
    // r = 15.
    const float size = r * 0.42f * std::sin(t * pi);
    const D spark = star(cx - 0.42f * r, cy - 0.46f * r, size, size * 0.28f, 4, 0);
    c.shape(grown(spark, 0.8f), Colour::of(hex(0x2B2D42), 0.8f), around(cx, cy, r));
    c.shape(spark, Colour::of(hex(0xFFFFFF)), around(cx, cy, r));
}

// The colour of the burst's k-th fragment.
Colour shard_colour(SkinStyle style, BallKind kind, int k) {
    switch (kind) {
    // The burst has nine shards, so shards 7 and 8 take colours 1 and 2 again.
    case BallKind::wildcard: return Colour::of(ball_colour(style, k % 7 + 1));
    case BallKind::black: return Colour::of(hex(0x666C7C));
    case BallKind::exit_space: return Colour::of(exit_gold);
    default: return Colour::of(ball_colour(style, int(kind)));
    }
}

// One frame of the burst: the ball swells and flashes, then flies apart. k runs 0..7.
Canvas burst_frame(SkinStyle style, BallKind kind, int k) {
    // The same centre and radius as in ball_sprites, so the ball does not jump when the burst
    // begins.
    const float cx = 15.5f, cy = 15.5f, r = 15.f;
    Canvas c(ball_size, ball_size);
    const Canvas::Box box = {0, 0, float(ball_size), float(ball_size)};
    if (k < 2) {
        if (style == SkinStyle::paper && k == 1) {
            // A cut-paper "pop" behind the shrinking ball.
            const D pop = star(cx, cy, r * 0.92f, r * 0.68f, 11, 0.2f);
            c.shape(grown(pop, 1.2f), Colour::of(hex(0x2B2D42)), box);
            c.shape(pop, Colour::of(paper_cream), box);
        }
        // Glossy goes from 0.97 to the full radius under a growing white flash; paper shrinks from
        // 0.97 to 0.7, which uncovers the pop behind it.
        draw_ball(c, cx, cy, r * (k == 0 ? 0.97f : style == SkinStyle::paper ? 0.7f : 1.f), style, kind);
        if (style == SkinStyle::glossy)
            c.shape(Canvas::circle(cx, cy, r * 0.9f), Colour{1, 1, 1, k == 0 ? 0.3f : 0.6f}, box);
        return c;
    }
    // Flight time for frames 2 to 7: 1/6 at k = 2 and exactly 1 at k = 7.
    const float t = (k - 1) / 6.f;
    if (style == SkinStyle::glossy && k < 4)
        c.shape(Canvas::circle(cx, cy, r * (0.7f - 0.35f * t)), Colour{1, 1, 1, 0.9f - 0.9f * t}, box);
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        // Over the flight a shard moves from 0.39 r to 0.82 r out while its size drops from 0.29 r
        // to 0.16 r.
        const float a = i * 2 * pi / n + 0.3f, d = r * (0.3f + 0.52f * t), size = r * 0.32f * (1 - 0.5f * t);
        const float sx = cx + d * std::cos(a), sy = cy + d * std::sin(a), turn = a + t * 2.5f;
        const Colour col = mix(lighten(shard_colour(style, kind, i), 0.5f), shard_colour(style, kind, i), t);
        std::vector<std::pair<float, float>> pts;
        const int corners = style == SkinStyle::glossy ? 3 : 4;
        for (int j = 0; j < corners; ++j) {
            // The hash takes the shard and the corner but not the frame, so a shard keeps its
            // uneven outline while it turns. Adding k here would make it flicker.
            const float aj = turn + j * 2 * pi / corners,
                        rj = size * (0.75f + 0.4f * hash01(uint32_t(i), uint32_t(j), 5));
            pts.push_back({sx + rj * std::cos(aj), sy + rj * std::sin(aj)});
        }
        const D piece = Canvas::polygon(pts);
        const Colour edge = style == SkinStyle::glossy ? darken(col, 0.6f) : Colour::of(hex(0x2B2D42));
        c.shape(grown(piece, 0.9f), edge, box);
        c.shape(piece, col, box);
    }
    for (int i = 0; i < 7; ++i) {
        // The dots fly ahead of the shards, reaching 0.9 r, and shrink to a radius of 0.6 pixels
        // without vanishing.
        const float a = i * 2 * pi / 7 + 0.75f, d = r * (0.45f + 0.45f * t);
        const Colour dot = style == SkinStyle::glossy
                               ? lighten(shard_colour(style, kind, i), 0.7f)
                               : (i % 2 ? Colour::of(paper_cream) : shard_colour(style, kind, i + 3));
        c.shape(Canvas::circle(cx + d * std::cos(a), cy + d * std::sin(a), 1.3f * (1 - t) + 0.6f), dot, box);
    }
    return c;
}

} // namespace

Rgb ball_colour(SkinStyle style, int colour) {
    // Numbers outside 1 to 7 take the nearest end, 0 becoming colour 1 and 9 becoming colour 7, so
    // the table is never read out of bounds.
    const int i = std::clamp(colour, 1, 7) - 1;
    return style == SkinStyle::glossy ? glossy_hues[i] : paper_hues[i];
}

void glossy_body(Canvas& c, float cx, float cy, float r, const BasePaint& base, const Colour& rim) {
    const Canvas::Box box = around(cx, cy, r + 1);
    const float rb = r - std::max(1.1f, r * 0.075f);
    // The rim is a full disc; the smaller body painted over it leaves just a ring in view.
    c.shape(Canvas::circle(cx, cy, r), rim, box);
    c.shape(
        Canvas::circle(cx, cy, rb),
        [&](float x, float y) {
            // Treats the pixel as a point on a unit sphere, with nx, ny and nz as its surface
            // normal. Past rb, d2 exceeds 1, and the clamps on the next line keep the square root
            // from turning into NaN.
            const float nx = (x - cx) / rb, ny = (y - cy) / rb, d2 = nx * nx + ny * ny;
            const float d = std::sqrt(std::min(d2, 1.f)), nz = std::sqrt(std::max(0.f, 1.f - d2));
            // At the centre the normal is (0, 0, 1), so diffuse is lz = 0.66. The power below
            // lifts that to about 0.72 of the way from the dark to the light tone.
            const float diffuse = std::max(0.f, nx * lx + ny * ly + nz * lz);
            const Colour b = base(x, y);
            Colour col = mix(darken(b, 0.45f), lighten(b, 0.16f), std::pow(diffuse, 0.8f));
            col = darken(col, 0.3f * smoothstep(0.72f, 1.f, d));
            // Light thrown back from below: it shows only near the rim and only on the lower
            // right, opposite the main light.
            const float bounce = std::max(0.f, nx * 0.55f + ny * 0.65f) * smoothstep(0.55f, 0.95f, d);
            return mix(col, lighten(b, 0.25f), 0.35f * bounce);
        },
        box);
}

// Adds white alone, with strength scaling its alpha. The peak direction is (lx, ly, lz + 1)
// divided by its length, 1.823, so it must be worked out again when the light moves.
void glossy_shine(Canvas& c, float cx, float cy, float r, float strength) {
    const float rb = r - std::max(1.1f, r * 0.075f);
    // Half-way between the light and the viewer: where the specular peak sits.
    const float hx = -0.263f, hy = -0.318f, hz = 0.911f;
    c.shape(
        Canvas::circle(cx, cy, rb),
        [=](float x, float y) {
            const float nx = (x - cx) / rb, ny = (y - cy) / rb, nz = std::sqrt(std::max(0.f, 1.f - nx * nx - ny * ny));
            const float peak = std::pow(std::max(0.f, nx * hx + ny * hy + nz * hz), 28.f) * 0.85f;
            // Offsets within a flat ellipse up and left of the centre; the soft glow falls to
            // nothing where their length reaches 1.
            const float ex = (x - (cx - 0.36f * rb)) / (0.4f * rb), ey = (y - (cy - 0.47f * rb)) / (0.25f * rb);
            const float soft = 0.5f * std::pow(std::max(0.f, 1.f - std::hypot(ex, ey)), 1.2f);
            return Colour{1, 1, 1, std::min(1.f, (peak + soft) * strength)};
        },
        around(cx, cy, r));
}

// Captures by value because the returned function outlives this call.
D paper_edge(float cx, float cy, float r, int seed) {
    const float p1 = seed * 1.7f, p2 = seed * 2.9f;
    return [=](float x, float y) {
        const float a = std::atan2(y - cy, x - cx);
        // The wobble stays within 4.8% of r. Whole multiples of the angle close the outline where
        // atan2 jumps, and the seed only shifts the waves, so equal seeds give matching edges.
        const float rr = r * (1.f + 0.03f * std::sin(3 * a + p1) + 0.018f * std::sin(7 * a + p2));
        return std::hypot(x - cx, y - cy) - rr;
    };
}

void paper_body(Canvas& c, float cx, float cy, float r, const BasePaint& base, const Colour& ink, int seed) {
    // At r = 15 the shadow reaches at most 13.5 * 1.048 + 1.35 = 15.5 pixels below the centre,
    // which needs the extra pixel of the box.
    const Canvas::Box box = around(cx, cy, r + 1);
    const float rb = r * 0.9f, inkw = std::max(1.4f, r * 0.09f);
    const float bx = cx - 0.04f * r, by = cy - 0.04f * r;
    c.shape(paper_edge(cx + 0.07f * r, cy + 0.09f * r, rb, seed), Colour::of(panel_dark, 0.6f), box);
    c.shape(paper_edge(bx, by, rb, seed), ink, box);
    // Unsigned arithmetic, so a large product wraps instead of overflowing.
    const uint32_t grain = uint32_t(seed) * 7919u;
    c.shape(
        paper_edge(bx, by, rb - inkw, seed),
        [&](float x, float y) {
            // Taking away 0.5 lets the grain both lighten and darken. The fibre noise changes far
            // faster down than across, which draws it out into horizontal streaks.
            const float g = fbm2(x * 0.45f, y * 0.45f, 3, grain) - 0.5f,
                        fibre = noise2(x * 0.15f, y * 1.3f, grain + 7) - 0.5f;
            const Colour b = base(x, y);
            const float v = 0.14f * g + 0.06f * fibre;
            return v > 0 ? lighten(b, v) : darken(b, -v);
        },
        box);
    // A crayon stroke of light along the upper left.
    c.shape(Canvas::arc(bx, by, rb * 0.72f, 3.5f, 4.35f, std::max(0.5f, 0.045f * r)), Colour{1, 1, 1, 0.55f}, box);
}

void draw_ball(Canvas& c, float cx, float cy, float radius, SkinStyle style, BallKind kind) {
    // The exit is drawn at phase 0 here, so it matches the first frame that ball_sprites makes for
    // it.
    switch (kind) {
    case BallKind::exit_space: exit_hole(c, cx, cy, radius, style, 0); break;
    case BallKind::black:
    case BallKind::wildcard: special_ball(c, cx, cy, radius, style, kind); break;
    default: colour_ball(c, cx, cy, radius, style, int(kind)); break;
    }
}

BallSprites ball_sprites(SkinStyle style, BallKind kind) {
    const float cx = 15.5f, cy = 15.5f, r = 15.f;
    BallSprites s;
    // At rest, then the shimmer the game plays now and then.
    for (int k = 0; k <= 5; ++k) {
        Canvas c(ball_size, ball_size);
        // The exit turns instead of glinting. Six steps of pi / 3 make 2 pi, so going from the
        // last frame back to the first shows no jump.
        if (kind == BallKind::exit_space)
            exit_hole(c, cx, cy, r, style, k * pi / 3);
        else {
            draw_ball(c, cx, cy, r, style, kind);
            if (k > 0) glint(c, cx, cy, r, style, k);
        }
        s.normal.add(framed(c, k == 0 ? 40 : 50));
    }
    for (int k = 0; k < 8; ++k) s.shimmer.add(framed(burst_frame(style, kind, k), 40));
    // Copied after the loop, so both sprites hold all eight burst frames.
    s.explo = s.shimmer;
    return s;
}

} // namespace theme
