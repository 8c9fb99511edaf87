/*
 * Draws the powerup signs as layered distance shapes. The entry point packs the canvas, centre,
 * scale and ink into a Pen, and a switch on the kind picks the drawing function. Those functions
 * lay out their shapes in design units, which the Pen turns into canvas pixels. Fills land in call
 * order and later ones cover earlier ones, so the statements run from back to front and can't be
 * reordered freely.
 */
#include "tools/mkdata/theme/pictograms.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/mkdata/theme/shapes.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

using D = Canvas::Distance;
using Points = std::vector<std::pair<float, float>>;

constexpr float pictogramspi = 3.14159265f;
// These colours stay the same whatever ink the caller passes; parts drawn in the Pen's ink follow
// the caller's scheme instead.
constexpr Rgb spark_orange = hex(0xFFB340);
constexpr Rgb spark_yellow = hex(0xFFE27A);
constexpr Rgb slime = hex(0x8ADB4A);
constexpr Rgb slime_dark = hex(0x2F6A1A);
constexpr Rgb shell = hex(0xE89A3C);
constexpr Rgb beam_red = hex(0xFF4B3E);
constexpr Rgb bolt_yellow = hex(0xFFD23F);
constexpr Rgb cross_red = hex(0xF0443C);
constexpr Rgb strand_blue = hex(0x5BC0EB);
constexpr Rgb paint_blue = hex(0x4FB6F0);
constexpr Rgb brick = hex(0xD0603F);
constexpr Rgb honey_gold = hex(0xFFB62E);
constexpr Rgb bar_ink = hex(0x2B2D42);
constexpr Rgb needle_fast = hex(0xFF5A3C);
constexpr Rgb needle_slow = hex(0x4FB6F0);

// Draws in design units: the sign spans about -9..9 around the centre, y pointing down.
struct Pen {
    // A reference, so the canvas must outlive the Pen. The drawing functions take a const Pen and
    // still paint through it.
    Canvas& c;
    // The centre is in canvas pixels and u is the number of pixels to a design unit: with cx 16
    // and u 2, X(3) is 22.
    float cx, cy, u;
    Ink ink;

    float X(float x) const { return cx + x * u; }
    float Y(float y) const { return cy + y * u; }
    // Reaches 12 units each way, since points, outlines and sparks stick out past the nominal 9.
    Canvas::Box box() const { return {cx - 12 * u, cy - 12 * u, cx + 12 * u, cy + 12 * u}; }
    void fill(const D& d, const Colour& col) const { c.shape(d, col, box()); }
    // A shape with a thin edge of the ground's colour around it, so it stands off what lies below.
    void edged(const D& d, const Colour& col, float edge = 0.7f) const {
        // The grown copy goes down first and the shape covers all but its rim. The edge is given
        // in design units, so it thickens with the sign.
        fill(grown(d, edge * u), ink.ground);
        fill(d, col);
    }

    D circle(float x, float y, float r) const { return Canvas::circle(X(x), Y(y), r * u); }
    D seg(float x0, float y0, float x1, float y1, float hw) const {
        return Canvas::segment(X(x0), Y(y0), X(x1), Y(y1), hw * u);
    }
    D rect(float x0, float y0, float x1, float y1, float r = 0.8f) const {
        return Canvas::rounded_rect(X(x0), Y(y0), X(x1), Y(y1), r * u);
    }
    // Takes the points by value, so they can be moved to canvas pixels in place without touching
    // the caller's list.
    D poly(Points p) const {
        for (auto& [x, y] : p) x = X(x), y = Y(y);
        return Canvas::polygon(std::move(p));
    }
    // Angles are radians and pass through unscaled. With y pointing down, pi to 2 pi runs over the
    // top from left to right.
    D arc(float x, float y, float r, float a0, float a1, float hw) const {
        return Canvas::arc(X(x), Y(y), r * u, a0, a1, hw * u);
    }
    D starshape(float x, float y, float outer, float inner, int n, float a0) const {
        return star(X(x), Y(y), outer * u, inner * u, n, a0);
    }
};

void bomb(const Pen& p) {
    p.fill(p.circle(-1, 1.5f, 6.2f), p.ink.main);
    p.fill(p.circle(-3.2f, -0.6f, 1.5f), p.ink.ground.with_alpha(0.6f));
    // The cap is turned by 45 degrees about (2.9, -5.7), the middle of its own four corners, so it
    // tilts without shifting.
    p.fill(p.poly(turned({{1.2f, -7.2f}, {4.6f, -7.2f}, {4.6f, -4.2f}, {1.2f, -4.2f}}, 2.9f, -5.7f, pictogramspi / 4)),
           p.ink.main);
    // The fuse starts at (4, -4.2) by the cap and ends near (6.7, -7.4), almost at the spark's
    // centre (6.8, -7.6). Move one and the other has to follow.
    p.fill(p.arc(7.2f, -4.2f, 3.2f, pictogramspi, 1.45f * pictogramspi, 0.6f), p.ink.main);
    p.fill(p.starshape(6.8f, -7.6f, 3.4f, 1.3f, 8, 0.2f), Colour::of(spark_orange));
    p.fill(p.circle(6.8f, -7.6f, 1.2f), Colour::of(spark_yellow));
}

void gunk(const Pen& p) {
    // Joined into one shape so that the dark rim below runs round the whole blob; growing and
    // filling the pieces in turn would leave rims across its inside.
    const D blob =
        unite({p.circle(-3, -1.5f, 4.6f), p.circle(2.6f, -2.5f, 5), p.circle(0, 1.5f, 4.6f),
               p.seg(-4.2f, 1, -4.2f, 6.5f, 1.4f), p.seg(3.6f, 1.5f, 3.6f, 8.2f, 1.2f), p.seg(0, 3, 0, 5, 1.1f)});
    p.fill(grown(blob, 0.9f * p.u), Colour::of(slime_dark));
    p.fill(blob, Colour::of(slime));
    p.fill(p.circle(1.2f, -4.4f, 1.5f), Colour{1, 1, 1, 0.65f});
}

void text_sign(const Pen& p, const char* utf8) {
    TextStyle s;
    // Text sizes are whole pixels, so the sign grows in steps; the outline stays at 1 whatever the
    // unit.
    s.size = int(std::lround(14 * p.u));
    s.shadow = 0;
    s.colour = p.ink.main;
    s.outline = 1;
    s.outline_colour = p.ink.ground;
    const Canvas t = text_canvas(utf8, s);
    // Centre the ink itself: the line's box carries the descender and the bearings.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.at(x, y).a > 0.3f)
                x0 = std::min(x0, float(x)), x1 = std::max(x1, x + 1.f), y0 = std::min(y0, float(y)),
                y1 = std::max(y1, y + 1.f);
    if (x1 < x0) return;
    // Puts the middle of the ink on the centre: ink from 3 to 13 has its middle at 8, so with cx
    // 16 the text canvas is drawn at x 8.
    p.c.draw(t, int(std::lround(p.cx - (x0 + x1) / 2)), int(std::lround(p.cy - (y0 + y1) / 2)));
}

void arrow(const Pen& p, float angle) {
    // Points up as listed, since negative y is the top; the other directions come from turning it
    // about the origin, which is the sign's centre.
    const Points up = {{0, -8.8f},    {7.2f, -1.2f},  {2.8f, -1.2f}, {2.8f, 8.2f},
                       {-2.8f, 8.2f}, {-2.8f, -1.2f}, {-7.2f, -1.2f}};
    p.fill(p.poly(turned(up, 0, 0, angle)), p.ink.main);
}

void sloth(const Pen& p) {
    p.fill(p.rect(-8.5f, 3.2f, 7.5f, 6.8f, 1.8f), p.ink.main);
    p.fill(p.seg(-7.2f, 4.5f, -7.6f, -0.5f, 1.7f), p.ink.main);
    // Two stalks fan out from one root, their tips at x -9 and -6.2.
    for (float dx : {-1.6f, 1.2f}) {
        p.fill(p.seg(-7.4f, -0.5f, -7.4f + dx, -4.2f, 0.5f), p.ink.main);
        p.fill(p.circle(-7.4f + dx, -4.2f, 1), p.ink.main);
    }
    p.edged(p.circle(1.8f, -1, 5.6f), Colour::of(shell));
    p.fill(p.arc(1.8f, -1, 3.4f, -0.3f, 3.6f, 0.6f), darken(Colour::of(shell), 0.55f));
    // Begins at 3.6 radians, the angle where the wider arc stops, so the two read as one spiral.
    p.fill(p.arc(2.2f, -0.8f, 1.4f, 3.6f, 7.2f, 0.55f), darken(Colour::of(shell), 0.55f));
}

void laser(const Pen& p) {
    // Three strokes on one line, each narrower and brighter than the last, build a glow with a
    // white core.
    p.fill(p.seg(-9.5f, 0, 9.5f, 0, 3.2f), Colour::of(beam_red, 0.4f));
    p.fill(p.seg(-9.5f, 0, 9.5f, 0, 1.6f), Colour::of(beam_red));
    p.fill(p.seg(-9.5f, 0, 9.5f, 0, 0.6f), Colour{1, 1, 1, 1});
    p.fill(p.starshape(-6, 0, 4.2f, 1.2f, 4, 0), Colour{1, 1, 1, 1});
    p.fill(p.starshape(6, 0, 3.2f, 1, 4, pictogramspi / 4), Colour::of(spark_yellow));
}

// half is the full width of one bar, not half of it: at 3.6 the bars cover 1.5 to 5.1 on either
// side, with a gap of 3 between them.
void pause(const Pen& p, float top, float bottom, float half) {
    p.fill(p.rect(-1.5f - half, top, -1.5f, bottom, 0.9f), p.ink.main);
    p.fill(p.rect(1.5f, top, 1.5f + half, bottom, 0.9f), p.ink.main);
}

// The pause sign on a golden burst: the bigger, longer pause.
void superpause(const Pen& p) {
    p.edged(p.starshape(0, 0, 10, 6.8f, 10, -3.14159265f / 2), Colour::of(bolt_yellow), 0.6f);
    // The bars use a fixed dark ink because they lie on gold rather than on the caller's ground.
    // Their corners are about 6.3 from the centre, inside the burst's inner radius of 6.8.
    p.fill(p.rect(-4.3f, -4.6f, -1.2f, 4.6f, 0.7f), Colour::of(bar_ink));
    p.fill(p.rect(1.2f, -4.6f, 4.3f, 4.6f, 0.7f), Colour::of(bar_ink));
}

void hyper(const Pen& p) {
    p.edged(
        p.poly(
            {{2.5f, -9.5f}, {-5.5f, 1.2f}, {-0.6f, 1.2f}, {-2.8f, 9.5f}, {5.8f, -2.2f}, {0.9f, -2.2f}, {3.9f, -9.5f}}),
        Colour::of(bolt_yellow));
}

void jackhammer(const Pen& p) {
    p.fill(p.rect(-6.5f, -9.2f, 6.5f, -6.6f, 1.2f), p.ink.main);
    p.fill(p.rect(-3, -6.8f, 3, 2.2f, 1), p.ink.main);
    // The collar is mixed towards the ground colour so that body and chisel don't run together.
    p.fill(p.rect(-2, 2, 2, 3.6f, 0.4f), mix(p.ink.main, p.ink.ground, 0.35f));
    p.fill(p.poly({{-1.4f, 3.4f}, {1.4f, 3.4f}, {0, 8.8f}}), p.ink.main);
    // s mirrors the dashes to the left and right of the chisel.
    for (float s : {-1.f, 1.f}) {
        p.fill(p.seg(2.8f * s, 7.2f, 6.2f * s, 8.6f, 0.55f), p.ink.main);
        p.fill(p.seg(3.4f * s, 5.2f, 6.8f * s, 4.8f, 0.55f), p.ink.main);
    }
}

// A joystick dripping with honey: the controls stick.
void sluggish(const Pen& p) {
    p.fill(p.rect(-7.5f, 4.4f, 7.5f, 8.8f, 1.6f), p.ink.main);
    p.fill(p.seg(-0.5f, 5, 0.8f, -2, 1.3f), p.ink.main);
    p.fill(p.circle(1, -4.2f, 3.8f), p.ink.main);
    // The cap of honey has a radius of 4.3 over a knob of 3.8, so it bulges past it. below() works
    // in canvas pixels, so its level has to go through Y first.
    const D honey =
        unite({intersect(p.circle(1, -4.2f, 4.3f), below(p.Y(-4.6f), true)), p.seg(-2.6f, -4.8f, -2.6f, -1.4f, 0.95f),
               p.circle(-2.6f, -1, 1.25f), p.seg(3.9f, -4.8f, 3.9f, -2.6f, 0.85f), p.circle(3.9f, -2.3f, 1.05f),
               p.seg(-5, 4.6f, -5, 7, 0.85f), p.circle(-5, 7.4f, 1.1f)});
    p.fill(grown(honey, 0.7f * p.u), darken(Colour::of(honey_gold), 0.45f));
    p.fill(honey, Colour::of(honey_gold));
}

void locker(const Pen& p) {
    // The half circle ends at (-4.4, -2.6) and (4.4, -2.6), where the two legs take over. The legs
    // run to 0.5, past the body's top at -0.2, so that the body hides their ends.
    p.fill(p.arc(0, -2.6f, 4.4f, pictogramspi, 2 * pictogramspi, 1.3f), p.ink.main);
    p.fill(p.seg(-4.4f, -2.6f, -4.4f, 0.5f, 1.3f), p.ink.main);
    p.fill(p.seg(4.4f, -2.6f, 4.4f, 0.5f, 1.3f), p.ink.main);
    p.fill(p.rect(-6.8f, -0.2f, 6.8f, 8.8f, 1.6f), p.ink.main);
    p.fill(p.circle(0, 3.3f, 1.5f), p.ink.ground);
    p.fill(p.poly({{-0.7f, 3.3f}, {0.7f, 3.3f}, {1.1f, 6.6f}, {-1.1f, 6.6f}}), p.ink.ground);
}

void rejector(const Pen& p) {
    for (auto [x, y] : {std::pair{-3.8f, -3.2f}, {-3.8f, 2.6f}, {2, 2.6f}}) p.fill(p.circle(x, y, 2.9f), p.ink.main);
    // One shape for both strokes: edged one after the other, the second would cut a line of ground
    // colour across the first.
    const D cross = unite({p.seg(-6.8f, -6.8f, 6.8f, 6.8f, 1.7f), p.seg(6.8f, -6.8f, -6.8f, 6.8f, 1.7f)});
    p.edged(cross, Colour::of(cross_red), 0.8f);
}

void mutator(const Pen& p) {
    // Half the gap between the strands at height t. It is zero at t = 0 and again near 7.5 either
    // way, which is where the strands cross.
    auto x = [](float t) { return 3.8f * std::sin(0.42f * t); };
    for (float t = -7.5f; t <= 7.6f; t += 2.5f) p.fill(p.seg(x(t), t, -x(t), t, 0.5f), p.ink.main.with_alpha(0.75f));
    std::vector<D> a, b;
    // Each strand is a chain of 17 short segments following the sine; b is the mirror image of a.
    for (float t = -8.5f; t < 8.5f; t += 1) {
        a.push_back(p.seg(x(t), t, x(t + 1), t + 1, 1.1f));
        b.push_back(p.seg(-x(t), t, -x(t + 1), t + 1, 1.1f));
    }
    // Strand a is filled last, so it passes in front at each crossing.
    p.fill(unite(b), Colour::of(strand_blue));
    p.fill(unite(a), p.ink.main);
}

void creator(const Pen& p) {
    p.fill(p.seg(-7.5f, 7.5f, 1.2f, -1.2f, 1.3f), p.ink.main);
    p.fill(p.seg(-7.5f, 7.5f, -5.2f, 5.2f, 1.35f), mix(p.ink.main, p.ink.ground, 0.4f));
    // Comes after the stick, so the star's edge separates it from the stick's tip.
    p.edged(p.starshape(3.4f, -3.4f, 5.4f, 2.3f, 5, -pictogramspi / 2), Colour::of(bolt_yellow));
    p.fill(p.starshape(-3.5f, -6.5f, 2.4f, 0.6f, 4, 0), p.ink.main);
    p.fill(p.starshape(7.2f, 3.8f, 2, 0.5f, 4, 0), p.ink.main);
}

void vaporizer(const Pen& p) {
    // The three circles bite the hem: they reach up to 6.5 while the body ends at 7.8. They are
    // cut out of the shape, so what lies behind the sign shows through there.
    const D body = subtract(unite({p.circle(0, -2.2f, 6.2f), p.rect(-6.2f, -2.2f, 6.2f, 7.8f, 0.2f)}),
                            unite({p.circle(-4.1f, 8.6f, 2.1f), p.circle(0, 8.6f, 2.1f), p.circle(4.1f, 8.6f, 2.1f)}));
    p.fill(body, p.ink.main.with_alpha(0.88f));
    p.fill(p.circle(-2.4f, -2.4f, 1.4f), p.ink.ground);
    p.fill(p.circle(2.4f, -2.4f, 1.4f), p.ink.ground);
    p.fill(p.circle(0, 2.2f, 1.1f), p.ink.ground);
}

void homogenizer(const Pen& p) {
    // The triangle's lower corners lie about 5.6 from the circle's centre, within its radius of
    // 5.8, so they don't poke out of the drop.
    const D drop = unite({p.circle(0, 2.6f, 5.8f), p.poly({{0, -9.4f}, {5.1f, 0.2f}, {-5.1f, 0.2f}})});
    p.edged(drop, Colour::of(paint_blue), 0.8f);
    p.fill(p.arc(0, 2.6f, 3.6f, 2.6f, 3.6f, 0.8f), Colour{1, 1, 1, 0.85f});
}

void duplicator(const Pen& p) {
    p.fill(Canvas::outline(p.rect(-7.5f, -7.5f, 2.5f, 2.5f, 1.6f), 1.5f * p.u), p.ink.main);
    // Covers the lower right corner of the outlined square, which therefore has to come first. The
    // plus is centred on (2.5, 2.5), the middle of this square.
    p.fill(p.rect(-2.5f, -2.5f, 7.5f, 7.5f, 1.6f), p.ink.main);
    p.fill(p.seg(2.5f, 0, 2.5f, 5, 0.7f), p.ink.ground);
    p.fill(p.seg(0, 2.5f, 5, 2.5f, 0.7f), p.ink.ground);
}

void blockerrow(const Pen& p) {
    const float rows[3][2] = {{-7, -2.8f}, {-2.1f, 2.1f}, {2.8f, 7}};
    // Left ends of the bricks. The odd row is shifted and holds four, the others three, so the
    // joints are staggered.
    const float cuts[2][4] = {{-8.5f, -2.9f, 2.7f, 8.5f}, {-8.5f, -5.6f, 0, 5.6f}};
    for (int r = 0; r < 3; ++r) {
        const float* xs = cuts[r % 2];
        const int n = r % 2 ? 4 : 3;
        for (int i = 0; i < n; ++i) {
            // Inner joints lose 0.4 on both sides, and the last brick runs to 8.5. In row 0 the
            // middle brick goes from -2.5 to 2.3.
            const float x0 = xs[i] + (i ? 0.4f : 0), x1 = i + 1 < n ? xs[i + 1] - 0.4f : 8.5f;
            p.edged(p.rect(x0, rows[r][0], x1, rows[r][1], 0.5f), Colour::of(brick), 0.5f);
        }
    }
}

// A speed dial whose needle has swept far (up a level) or only a little (down a level), the
// swept part filled.
void speeddial(const Pen& p, bool faster) {
    const float cy = 3.2f, r = 8.6f;
    // Pi is the left end of the dial and 2 pi the right, so 1.82 is 82 percent of the sweep and
    // 1.22 is 22 percent.
    const float a = faster ? 1.82f * pictogramspi : 1.22f * pictogramspi;
    const Colour needle = Colour::of(faster ? needle_fast : needle_slow);
    // The fan starts at the hub and adds 17 points along the arc; the last one lies at the
    // needle's own angle.
    Points swept = {{0, cy}};
    for (int i = 0; i <= 16; ++i) {
        const float t = pictogramspi + (a - pictogramspi) * float(i) / 16;
        swept.push_back({0.9f * r * std::cos(t), cy + 0.9f * r * std::sin(t)});
    }
    p.fill(p.poly(swept), needle.with_alpha(0.45f));
    p.fill(p.arc(0, cy, r, pictogramspi, 2 * pictogramspi, 1.1f), p.ink.main);
    p.fill(p.seg(-r, cy, r, cy, 0.9f), p.ink.main);
    for (float t : {1.25f * pictogramspi, 1.5f * pictogramspi, 1.75f * pictogramspi})
        p.fill(p.seg(0.66f * r * std::cos(t), cy + 0.66f * r * std::sin(t), 0.86f * r * std::cos(t),
                     cy + 0.86f * r * std::sin(t), 0.55f),
               p.ink.main);
    p.edged(p.seg(0, cy, 0.84f * r * std::cos(a), cy + 0.84f * r * std::sin(a), 1.1f), needle, 0.6f);
    // Drawn last to cover the needle's root.
    p.fill(p.circle(0, cy, 2.1f), p.ink.main);
}

} // namespace

void draw_pictogram(Canvas& c, int kind, float cx, float cy, float unit, const Ink& ink) {
    const Pen p{c, cx, cy, unit, ink};
    switch (kind) {
    case 100: bomb(p); break;
    case 101: gunk(p); break;
    case 102:
        // The literal is split because a hex escape takes in as many hex digits as follow it:
        // joined up, the 2 would become part of the escape.
        text_sign(p, "\xC3\x97"
                     "2");
        break; // "x2"
    case 103:
        text_sign(p, "\xC3\xB7"
                     "2");
        break; // divided by 2
    case 104: arrow(p, 0); break;
    case 105: arrow(p, pictogramspi); break;
    case 106: arrow(p, -pictogramspi / 2); break;
    case 107: arrow(p, pictogramspi / 2); break;
    case 109: sloth(p); break;
    case 110: laser(p); break;
    case 111: pause(p, -6.5f, 6.5f, 3.6f); break;
    case 112: superpause(p); break;
    case 113: hyper(p); break;
    case 114: jackhammer(p); break;
    case 115: sluggish(p); break;
    case 116: locker(p); break;
    case 117: rejector(p); break;
    case 118: mutator(p); break;
    case 119: creator(p); break;
    case 120: vaporizer(p); break;
    case 121: homogenizer(p); break;
    case 122: duplicator(p); break;
    case 124: blockerrow(p); break;
    case 125: speeddial(p, true); break;
    case 126: speeddial(p, false); break;
    // 108 and 123 have no case of their own and end here as well, leaving the canvas untouched.
    default: break;
    }
}

} // namespace theme
