/*
 * Draws one square player portrait per number from plain vector shapes and packs it as a one-frame
 * sprite. portrait_sprite picks either a character with a painter of its own or a row of a table
 * of people, which person turns into a face by calling the part painters from back to front. A
 * later shape simply covers an earlier one, so the order of calls decides what stays visible.
 * Coordinates are pixels with y growing downwards, so on an arc the angles from pi to 2 pi are the
 * upper half.
 */
#include "tools/mkdata/theme/portraits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/shapes.h"

namespace theme {

namespace {

using D = Canvas::Distance;

constexpr float portraitspi = 3.14159265f;
// Only the border and the owl's perch use this. The figures are placed by fixed numbers for an 80
// pixel square with its middle at x = 40, so another size would need new coordinates.
constexpr float S = float(portrait_size);
constexpr Rgb pupil = hex(0x1A1A24);
constexpr Rgb lips = hex(0x7A2630);
constexpr Rgb white = hex(0xFDFBF7);

// A style is split between hair_back and hair_front, with the face drawn in between. hair_front
// has no default case, so a new style without a case there gets no front hair.
enum class Hair { crop, long_straight, bun, spiky, curly, bald, ponytail, bob };

// The people table fills this by position, so moving a field or adding one in the middle changes
// what the rows mean.
struct Person {
    Rgb back_top, back_bottom;
    // hair also colours the brows, beard and moustache, so a bald person needs it too.
    Rgb skin, hair, shirt, iris;
    Hair style;
    bool glasses = false, freckles = false, beard = false, headband = false;
    // Also the colour of the bun's band and the ponytail's tie, which are drawn whatever the flags
    // say.
    Rgb extra = hex(0x2B2D42); // glasses or headband
};

// Light from the top left on a rounded form: lighter up there, darker down the other side.
Canvas::Paint shaded(Rgb base, float cx, float cy, float size) {
    // Captured by value, because the paint outlives this call. t runs along the diagonal: a point
    // size / 2 left of and above the centre gives t = -0.5 and is lightened by 0.125. The caps are
    // reached near t = -0.56 and 0.73, which limits the contrast on large shapes.
    return [=](float x, float y) {
        const float t = ((x - cx) + (y - cy)) / (2 * size);
        const Colour b = Colour::of(base);
        return t < 0 ? lighten(b, std::min(0.14f, -t * 0.25f)) : darken(b, std::min(0.22f, t * 0.3f));
    };
}

void backdrop(Canvas& c, Rgb top, Rgb bottom) {
    c.vgradient(0, 0, portrait_size, portrait_size, Colour::of(top), Colour::of(bottom));
    // A soft light behind the head.
    c.shape(Canvas::circle(40, 34, 30), [](float x, float y) {
        // The alpha is 0.18 at the centre and 0.09 at 15 pixels out; the max keeps it from going
        // negative past the rim.
        return Colour{1, 1, 1, 0.18f * std::max(0.f, 1 - std::hypot(x - 40, y - 34) / 30)};
    });
}

// The frame goes on last, over whatever reaches the edge.
void border(Canvas& c) {
    c.shape(Canvas::outline(Canvas::rounded_rect(0, 0, S, S, 0), 2), Colour::of(panel_dark, 0.55f));
    c.shape(Canvas::outline(Canvas::rounded_rect(1, 1, S - 1, S - 1, 0), 1), Colour{1, 1, 1, 0.25f});
}

// The neck runs from behind the chin down behind the shirt, whose top is at y = 66. The triangle
// then puts skin of the neck's own shade back over the shirt as an open collar, and the two
// segments edge it.
void shoulders(Canvas& c, Rgb shirt, Rgb skin) {
    c.shape(Canvas::rounded_rect(33.5f, 48, 46.5f, 68, 3), darken(Colour::of(skin), 0.16f));
    const D body = Canvas::ellipse(40, 88, 32, 22);
    c.shape(body, shaded(shirt, 40, 78, 24));
    c.shape(Canvas::polygon({{33.5f, 65.6f}, {40, 73}, {46.5f, 65.6f}}), darken(Colour::of(skin), 0.16f));
    c.shape(Canvas::segment(33, 66, 40, 74, 1.1f), lighten(Colour::of(shirt), 0.3f));
    c.shape(Canvas::segment(47, 66, 40, 74, 1.1f), lighten(Colour::of(shirt), 0.3f));
}

// Hair behind the head (long hair, bobs, curls, tails).
void hair_back(Canvas& c, const Person& p) {
    const Canvas::Paint paint = shaded(p.hair, 40, 36, 24);
    switch (p.style) {
    case Hair::long_straight:
        c.shape(Canvas::rounded_rect(19.5f, 20, 60.5f, 68, 11), darken(Colour::of(p.hair), 0.18f));
        break;
    case Hair::bob: c.shape(Canvas::rounded_rect(19, 18, 61, 57, 14), darken(Colour::of(p.hair), 0.12f)); break;
    case Hair::curly: {
        // The angles run from 0.92 pi to 2.08 pi, so the puffs go over the top of the head from
        // about (20, 39) to (60, 39). The ellipse fills the middle, and the union is painted once
        // as a single form.
        std::vector<D> puffs;
        for (int i = 0; i < 14; ++i) {
            const float a = portraitspi * (0.92f + 1.16f * i / 13.f);
            puffs.push_back(Canvas::circle(40 + 20.5f * std::cos(a), 34 + 19.5f * std::sin(a), 8.5f));
        }
        puffs.push_back(Canvas::ellipse(40, 30, 22, 18));
        c.shape(unite(puffs), paint);
        break;
    }
    case Hair::ponytail: {
        std::vector<D> tail;
        for (int i = 0; i <= 10; ++i) {
            const float t = i / 10.f;
            tail.push_back(Canvas::circle(59 + 6 * std::sin(t * 2.2f), 27 + 28 * t, 6 - 3.2f * t));
        }
        c.shape(unite(tail), paint);
    }
        c.shape(Canvas::circle(58, 24, 3), Colour::of(p.extra));
        break;
    default: break;
    }
}

// Spans x 23 to 57 and y 17.5 to 56.5. Ears, hairlines and beard are fitted to these numbers by
// hand, so a change here means moving them too.
const D head = Canvas::ellipse(40, 37, 17, 19.5f);

void face(Canvas& c, const Person& p) {
    const Colour skin = Colour::of(p.skin);
    // The ears are centred almost on the head's edge and go first, so the head hides their inner
    // halves. The fold's angles pick the half of the circle that faces away from the head.
    for (float x : {22.8f, 57.2f}) {
        c.shape(Canvas::circle(x, 40, 4.3f), darken(skin, 0.06f));
        c.shape(Canvas::arc(x, 40, 2.2f, x < 40 ? 1.6f : -1.5f, x < 40 ? 4.7f : 1.5f, 0.5f), darken(skin, 0.25f));
    }
    c.shape(head, shaded(p.skin, 40, 37, 20));
    c.shape(Canvas::outline(head, 0.9f), darken(skin, 0.3f).with_alpha(0.5f));
    c.shape(Canvas::circle(29, 46, 3.2f), Colour::of(hex(0xF07A8A), 0.22f));
    c.shape(Canvas::circle(51, 46, 3.2f), Colour::of(hex(0xF07A8A), 0.22f));
}

void eyes(Canvas& c, const Person& p) {
    // Stacked from the white up to the pupil. The glint lies left of centre in both eyes instead
    // of being mirrored, to agree with the light from the top left.
    for (float x : {33.f, 47.f}) {
        c.shape(Canvas::ellipse(x, 39.5f, 3.5f, 3.1f), Colour::of(white));
        c.shape(Canvas::circle(x + 0.3f, 39.8f, 2.3f), Colour::of(p.iris));
        c.shape(Canvas::circle(x + 0.3f, 39.8f, 1.1f), Colour::of(pupil));
        c.shape(Canvas::circle(x - 0.5f, 38.9f, 0.8f), Colour::of(white));
        c.shape(Canvas::arc(x, 40, 3.6f, portraitspi + 0.35f, 2 * portraitspi - 0.35f, 0.55f), Colour::of(pupil, 0.8f));
        // Straight up is about -1.57, so -1.95 and -1.2 lean the two brows outwards, away from the
        // nose.
        const float mid = x < 40 ? -1.95f : -1.2f;
        c.shape(Canvas::arc(x, 38.5f, 5.6f, mid - 0.45f, mid + 0.45f, 0.85f), darken(Colour::of(p.hair), 0.2f));
    }
    const Colour skin = Colour::of(p.skin);
    c.shape(Canvas::arc(40, 42.4f, 2.1f, 0.5f, 2.6f, 0.6f), darken(skin, 0.3f));
}

void smile(Canvas& c, const Person& p) {
    const D mouth = intersect(Canvas::circle(40, 45.2f, 5.6f), below(47.4f));
    c.shape(mouth, Colour::of(lips));
    // Intersecting the teeth with the mouth keeps the white inside the lips, whatever the
    // rectangle covers.
    c.shape(intersect(mouth, Canvas::rounded_rect(34, 46, 46, 48.6f, 0.5f)), Colour::of(white));
    c.shape(Canvas::arc(40, 45.2f, 5.6f, 0.2f, portraitspi - 0.2f, 0.45f), darken(Colour::of(p.skin), 0.35f));
}

void hair_front(Canvas& c, const Person& p) {
    const Canvas::Paint paint = shaded(p.hair, 40, 28, 20);
    // The second ellipse cuts the face out of the hair: at x = 40 the hair runs from y = 15.5, two
    // pixels above the head, to a hairline at y = 27.5.
    const D cap = subtract(Canvas::ellipse(40, 31, 18.6f, 15.5f), Canvas::ellipse(40, 42, 16.5f, 14.5f));
    switch (p.style) {
    case Hair::crop:
        c.shape(
            unite({cap, Canvas::rounded_rect(22, 30, 25.5f, 41, 1.5f), Canvas::rounded_rect(54.5f, 30, 58, 41, 1.5f)}),
            paint);
        break;
    case Hair::long_straight:
        c.shape(unite({cap, Canvas::rounded_rect(21, 26, 27, 60, 3), Canvas::rounded_rect(53, 26, 59, 60, 3)}), paint);
        c.shape(Canvas::segment(43, 19, 39, 27, 0.6f), darken(Colour::of(p.hair), 0.25f));
        break;
    case Hair::bun:
        c.shape(unite({cap, Canvas::circle(40, 15, 7.5f)}), paint);
        c.shape(intersect(Canvas::rounded_rect(33, 19.5f, 47, 22, 1), Canvas::circle(40, 15, 9)), Colour::of(p.extra));
        break;
    case Hair::spiky: {
        std::vector<std::pair<float, float>> top = {{21, 34}};
        // Nine points follow an arch, and the even ones are raised by 6.5 to make tips. At i = 4,
        // x is 40 and the sine is -1, so the edge of 15 becomes a tip at y = 8.5, while its
        // neighbours stay on the arch near 16.
        for (int i = 0; i <= 8; ++i) {
            const float x = 22 + i * 4.5f, a = portraitspi + portraitspi * (x - 21) / 38;
            const float edge = 31 + 16 * std::sin(a);
            top.push_back({x, edge - (i % 2 ? 0 : 6.5f)});
        }
        top.push_back({59, 34});
        // The way back runs inside the cap, so this lower edge disappears in the union.
        top.push_back({55, 27});
        top.push_back({40, 25});
        top.push_back({25, 27});
        c.shape(unite({cap, Canvas::polygon(top)}), paint);
        break;
    }
    case Hair::curly: {
        std::vector<D> curls;
        for (int i = 0; i < 7; ++i)
            curls.push_back(Canvas::circle(25 + i * 5, 22.5f + 3 * std::fabs(i - 3) * 0.6f, 4.2f));
        c.shape(unite(curls), paint);
        break;
    }
    case Hair::bald:
        c.shape(Canvas::rounded_rect(22, 33, 25, 41, 1.5f), paint);
        c.shape(Canvas::rounded_rect(55, 33, 58, 41, 1.5f), paint);
        c.shape(Canvas::ellipse(34, 24, 5, 2.5f), Colour{1, 1, 1, 0.22f});
        break;
    case Hair::ponytail: c.shape(cap, paint); break;
    case Hair::bob:
        c.shape(unite({intersect(Canvas::ellipse(40, 32, 19, 16), below(30.5f, true)),
                       Canvas::rounded_rect(20, 26, 26.5f, 55, 4), Canvas::rounded_rect(53.5f, 26, 60, 55, 4)}),
                paint);
        break;
    }
    if (p.headband)
        c.shape(intersect(Canvas::outline(Canvas::ellipse(40, 33, 18, 15), 2.4f), below(31, true)),
                Colour::of(p.extra));
}

void freckles(Canvas& c, const Person& p) {
    for (auto [x, y] :
         {std::pair{27.5f, 44.5f}, {30, 45.8f}, {28.6f, 47.2f}, {50, 45.8f}, {52.4f, 44.5f}, {51.4f, 47.2f}})
        c.shape(Canvas::circle(x, y, 0.65f), darken(Colour::of(p.skin), 0.35f));
}

void beard(Canvas& c, const Person& p) {
    const D shape =
        subtract(intersect(Canvas::ellipse(40, 43, 18, 16.5f), below(41.5f)), Canvas::ellipse(40, 47.5f, 5.5f, 3.2f));
    c.shape(shape, shaded(p.hair, 40, 50, 16));
}

void moustache(Canvas& c, const Person& p) {
    c.shape(Canvas::polygon({{33.5f, 45.5f}, {40, 43.6f}, {46.5f, 45.5f}, {45, 46.6f}, {40, 45.4f}, {35, 46.6f}}),
            darken(Colour::of(p.hair), 0.15f));
}

void glasses(Canvas& c, const Person& p) {
    for (float x : {33.f, 47.f}) {
        c.shape(Canvas::circle(x, 39.6f, 5), Colour{1, 1, 1, 0.12f});
        c.shape(Canvas::outline(Canvas::circle(x, 39.6f, 5.2f), 1.2f), Colour::of(p.extra));
    }
    c.shape(Canvas::segment(38, 39, 42, 39, 0.65f), Colour::of(p.extra));
}

// Long hair has to lie behind the neck, and the shoulders come before the face so that the chin
// covers the top of the neck. The beard leaves a hole for the mouth, which smile then fills; the
// moustache follows to lie above the lips. Front hair and glasses come last, since both overlap
// the face.
void person(Canvas& c, const Person& p) {
    backdrop(c, p.back_top, p.back_bottom);
    hair_back(c, p);
    shoulders(c, p.shirt, p.skin);
    face(c, p);
    eyes(c, p);
    if (p.freckles) freckles(c, p);
    if (p.beard) beard(c, p);
    smile(c, p);
    if (p.beard) moustache(c, p);
    hair_front(c, p);
    if (p.glasses) glasses(c, p);
}

// Shares only the backdrop and the shading with the people. Mast, neck and ear blocks come before
// the skull, which covers their inner ends: the mast starts at y = 17, one pixel below the skull's
// top edge.
void robot(Canvas& c) {
    backdrop(c, hex(0x2E4A7A), hex(0x182848));
    c.shape(Canvas::rounded_rect(34, 56, 46, 68, 2), Colour::of(hex(0x5E6A80)));
    c.shape(Canvas::ellipse(40, 90, 32, 22), shaded(hex(0x8A96AE), 40, 78, 24));
    c.shape(Canvas::circle(40, 76, 3), Colour::of(hex(0x5BE8FF)));
    c.shape(Canvas::segment(40, 17, 40, 8, 1), Colour::of(hex(0x9AA6BE)));
    c.shape(Canvas::circle(40, 7, 3.2f), Colour::of(hex(0xFF5A4E)));
    c.shape(Canvas::circle(39, 6, 1), Colour::of(white));
    for (float x : {18.5f, 61.5f})
        c.shape(Canvas::rounded_rect(x - 2.5f, 30, x + 2.5f, 44, 1.5f), Colour::of(hex(0x6E7A92)));
    const D skull = Canvas::rounded_rect(20, 16, 60, 58, 9);
    c.shape(skull, shaded(hex(0xB8C4D6), 40, 37, 22));
    c.shape(Canvas::outline(skull, 1), Colour::of(hex(0x4A5468)));
    const D screen = Canvas::rounded_rect(25, 25, 55, 50, 5);
    c.shape(screen, Colour::of(hex(0x162038)));
    for (float x : {33.f, 47.f}) {
        c.shape(Canvas::rounded_rect(x - 3.5f, 31, x + 3.5f, 38.5f, 2), Colour::of(hex(0x5BE8FF)));
        c.shape(Canvas::rounded_rect(x - 1.8f, 32.2f, x, 34.2f, 0.6f), Colour::of(white));
    }
    c.shape(Canvas::arc(40, 39, 6.5f, 0.45f, portraitspi - 0.45f, 1), Colour::of(hex(0x5BE8FF)));
    for (auto [x, y] : {std::pair{23.5f, 19.5f}, {56.5f, 19.5f}, {23.5f, 54.5f}, {56.5f, 54.5f}})
        c.shape(Canvas::circle(x, y, 1.2f), Colour::of(hex(0x6E7A92)));
}

void cat(Canvas& c) {
    backdrop(c, hex(0x6FB8A8), hex(0x2F6E6A));
    const Rgb fur = hex(0xF0A04A);
    c.shape(Canvas::ellipse(40, 90, 30, 24), shaded(fur, 40, 80, 24));
    c.shape(Canvas::ellipse(40, 84, 12, 14), Colour::of(white));
    // sx mirrors a shape about x = 40. The ears are drawn before the head so that it hides their
    // lower edges.
    for (float sx : {-1.f, 1.f}) {
        c.shape(Canvas::polygon({{40 + sx * 18, 33}, {40 + sx * 15, 11}, {40 + sx * 4, 24}}), shaded(fur, 40, 25, 20));
        c.shape(Canvas::polygon({{40 + sx * 15.5f, 29}, {40 + sx * 14.5f, 16}, {40 + sx * 8, 24}}),
                Colour::of(hex(0xF4A8B4)));
    }
    const D headshape = Canvas::ellipse(40, 40, 20, 17);
    c.shape(headshape, shaded(fur, 40, 40, 20));
    for (float x : {35.f, 40.f, 45.f})
        c.shape(Canvas::segment(x, 24, x + (x - 40) * 0.2f, 29.5f, 1.1f), darken(Colour::of(fur), 0.3f));
    c.shape(Canvas::ellipse(40, 48.5f, 10, 6.5f), Colour::of(white));
    for (float x : {32.f, 48.f}) {
        c.shape(Canvas::ellipse(x, 39, 3.9f, 4.4f), Colour::of(hex(0x8FD14F)));
        c.shape(Canvas::ellipse(x, 39, 1, 3.6f), Colour::of(pupil));
        c.shape(Canvas::circle(x - 1.3f, 37.4f, 0.9f), Colour::of(white));
    }
    c.shape(Canvas::polygon({{37.6f, 44.5f}, {42.4f, 44.5f}, {40, 47}}), Colour::of(hex(0xE8707E)));
    c.shape(Canvas::arc(37.8f, 47.6f, 2.2f, 0.2f, portraitspi - 0.3f, 0.55f), Colour::of(pupil, 0.8f));
    c.shape(Canvas::arc(42.2f, 47.6f, 2.2f, 0.3f, portraitspi - 0.2f, 0.55f), Colour::of(pupil, 0.8f));
    for (float sx : {-1.f, 1.f})
        for (float dy : {-1.6f, 1.2f})
            c.shape(Canvas::segment(40 + sx * 9, 47 + dy * 0.5f, 40 + sx * 19, 46 + dy * 1.8f, 0.4f),
                    Colour::of(white, 0.9f));
}

void alien(Canvas& c) {
    backdrop(c, hex(0x3A2A6A), hex(0x160E34));
    // The fractional part of i * 0.37 scatters the stars without a random generator, so the
    // picture is the same on every run. For i = 3 it is 0.11, which puts the star near (14, 30).
    for (int i = 0; i < 9; ++i)
        c.shape(Canvas::circle(6 + 71 * (i * 0.37f - std::floor(i * 0.37f)), 6 + 8 * i, 0.7f), Colour::of(white, 0.8f));
    const Rgb skin = hex(0x8EE07A);
    c.shape(Canvas::ellipse(40, 90, 30, 22), shaded(hex(0x5A6AD0), 40, 80, 24));
    c.shape(Canvas::rounded_rect(35, 52, 45, 68, 3), darken(Colour::of(skin), 0.2f));
    for (float sx : {-1.f, 1.f}) {
        c.shape(Canvas::segment(40 + sx * 7, 18, 40 + sx * 13, 7, 0.9f), darken(Colour::of(skin), 0.15f));
        c.shape(Canvas::circle(40 + sx * 13, 7, 2.6f), Colour::of(hex(0xFFD23F)));
    }
    const D skull = unite({Canvas::ellipse(40, 33, 20, 17), Canvas::ellipse(40, 44, 12, 13)});
    c.shape(skull, shaded(skin, 40, 35, 22));
    for (float sx : {-1.f, 1.f}) {
        c.shape(turned_ellipse(40 + sx * 8.5f, 38, 6.2f, 3.6f, sx * 0.45f), Colour::of(hex(0x14121E)));
        c.shape(Canvas::circle(40 + sx * 8.5f - 1.8f, 36.6f, 1.1f), Colour::of(white));
    }
    c.shape(Canvas::arc(40, 46, 3.4f, 0.4f, portraitspi - 0.4f, 0.7f), darken(Colour::of(skin), 0.5f));
}

void owl(Canvas& c) {
    backdrop(c, hex(0x3E5A3A), hex(0x1E2E1C));
    // The perch goes in first, since the body reaches down over it to y = 74 and the feet are
    // drawn on top at the end.
    c.shape(Canvas::rounded_rect(0, 68, S, S, 0), Colour::of(hex(0x6A4A2A)));
    const Rgb feather = hex(0x8A5A3A);
    for (float sx : {-1.f, 1.f})
        c.shape(Canvas::polygon({{40 + sx * 8, 18}, {40 + sx * 19, 9}, {40 + sx * 17, 24}}),
                shaded(feather, 40, 20, 20));
    const D body = unite({Canvas::ellipse(40, 34, 20, 18), Canvas::ellipse(40, 56, 18, 18)});
    c.shape(body, shaded(feather, 40, 42, 24));
    c.shape(Canvas::ellipse(40, 59, 11, 12), Colour::of(hex(0xD9BE92)));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3 - (r == 2); ++i)
            c.shape(Canvas::arc(34 + i * 6 + (r % 2) * 3, 54 + r * 5, 2, 0.3f, portraitspi - 0.3f, 0.55f),
                    Colour::of(hex(0x8A6A42)));
    for (float x : {32.f, 48.f}) {
        c.shape(Canvas::circle(x, 34, 8.6f), Colour::of(hex(0xE8D2B0)));
        c.shape(Canvas::circle(x, 34, 6.4f), Colour::of(hex(0xFFC93C)));
        c.shape(Canvas::circle(x, 34.4f, 3.8f), Colour::of(pupil));
        c.shape(Canvas::circle(x - 1.4f, 32.8f, 1.2f), Colour::of(white));
    }
    c.shape(Canvas::polygon({{36.8f, 41}, {43.2f, 41}, {40, 47.5f}}), Colour::of(hex(0xF59A3A)));
    c.shape(Canvas::rounded_rect(33, 70, 38, 74, 1.5f), Colour::of(hex(0xF59A3A)));
    c.shape(Canvas::rounded_rect(42, 70, 47, 74, 1.5f), Colour::of(hex(0xF59A3A)));
}

} // namespace

mtools::SpriteWriter portrait_sprite(int n) {
    Canvas c(portrait_size, portrait_size);
    switch (n) {
    case 3: robot(c); break;
    case 6: cat(c); break;
    case 9: alien(c); break;
    case 11: owl(c); break;
    default: {
        // Indexed by n directly, so the empty rows at 3, 6 and 9 hold the places of the
        // characters; removing one would give later numbers the wrong face. The owl's 11 lies past
        // the last row and needs none.
        static const Person people[] = {
            {hex(0x4A78C8), hex(0x25407A), hex(0xE0AC82), hex(0x5A3A22), hex(0x3A7BD5), hex(0x6A4A2A), Hair::crop},
            {hex(0x4ABBA8), hex(0x1F6A66), hex(0xF3D3BD), hex(0xE8C15A), hex(0x3FA06A), hex(0x4A8AC8),
             Hair::long_straight},
            {hex(0xF0C050), hex(0xB8782A), hex(0x8D5524), hex(0x1E1A1A), hex(0xE86A2A), hex(0x3A2418), Hair::curly},
            {},
            {hex(0xF08AB0), hex(0xA84870), hex(0xEAC09A), hex(0x2A2320), hex(0xC8323C), hex(0x4A3020), Hair::bun, true,
             false, false, false, hex(0x2B2D42)},
            {hex(0xA488E0), hex(0x5A3E98), hex(0xC68642), hex(0x6A3A22), hex(0x7A4AB0), hex(0x3A2A1A), Hair::bald,
             false, false, true},
            {},
            {hex(0x5AC8C0), hex(0x2A7890), hex(0xF1C8A8), hex(0xC8452A), hex(0xF0C040), hex(0x3A8A4A), Hair::spiky,
             false, true},
            {hex(0xF4A060), hex(0xB85A2A), hex(0xA86B3C), hex(0x3A2418), hex(0x2AA8A0), hex(0x3A2418), Hair::ponytail,
             false, false, false, false, hex(0xF5B942)},
            {},
            {hex(0x70D0F0), hex(0x2A78B0), hex(0xF6DCC8), hex(0xB65CC0), hex(0x6A7088), hex(0x3A6AB0), Hair::bob, false,
             false, false, true, hex(0xF5B942)},
        };
        // A number outside the set still gets a picture: below 0 the first person, 12 and above
        // the last row, the same as 10.
        person(c, people[std::clamp(n, 0, int(std::size(people)) - 1)]);
    }
    }
    border(c);
    mtools::SpriteWriter w;
    w.add(c.opaque());
    return w;
}

} // namespace theme
