/*
 * Draws the game's explosions, sparkles, marks, big text overlays and skin thumbnails, each in a
 * glossy and a paper look. Each public function picks the drawing by style, paints it on a fresh
 * Canvas and turns that canvas into a frame of the sprite it returns. Animated pictures repeat
 * this per frame, with the time t or a scale table setting size, turn and fade. Nothing is kept
 * between calls, so they can come in any order; the scatter and grain come from fixed seeds.
 */
#include "tools/mkdata/theme/effects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/headings.h"
#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/powerups.h"
#include "tools/mkdata/theme/shapes.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

using D = Canvas::Distance;

constexpr float effectspi = 3.14159265f;
// The painters below centre on 16, half of explo_size, and their radii are chosen for that canvas,
// so a new size means changing them too.
constexpr int explo_size = 32, explo_frames = 10, explo_delay = 35;
constexpr Rgb cream = hex(0xFBF3E2);
constexpr Rgb ink = hex(0x2B2D42);

// Fast at first, then slowing down: ease(0.5) is already 0.75. It maps 0 to 0 and 1 to 1, so the
// radii built on it keep their stated start and end.
float ease(float t) { return 1 - (1 - t) * (1 - t); }

// Paints every pixel of the canvas from a function of its centre.
template <typename F>
void each(Canvas& c, F&& f) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.blend(x, y, f(x + 0.5f, y + 0.5f));
}

// A hot colour by heat: red, orange, yellow, white.
Colour fire(float heat) {
    const Colour ramp[] = {Colour::of(hex(0xB01E10)), Colour::of(hex(0xF06A18)), Colour::of(hex(0xFFD040)),
                           Colour::of(hex(0xFFFBE8))};
    // The ramp has three stretches between four colours. Heat 0.5 gives h 1.5, so i is 1 and the
    // result lies halfway from orange to yellow.
    const float h = std::clamp(heat, 0.f, 1.f) * 3;
    // Heat 1 gives h 3; holding i at 2 keeps ramp[i + 1] inside the array, and the mix factor of 1
    // then yields the last colour.
    const int i = std::min(int(h), 2);
    return mix(ramp[i], ramp[i + 1], h - i);
}

// n picks the kind of burst, t runs from 0 to 1 over the animation, and k is the frame number,
// used to turn the figure or shift its noise from frame to frame.
void glossy_explosion(Canvas& c, int n, float t, int k) {
    const float cx = 16, cy = 16;
    switch (n) {
    case 1: // a fireball that swells and burns out
        each(c, [&](float x, float y) {
            // The radius grows from 3 to 15, just inside the canvas. Here d is a fraction of that
            // radius: 0 at the centre, 1 at the rim.
            const float r = 3 + 12 * ease(t), d = std::hypot(x - cx, y - cy) / r;
            const float turb = fbm2(x * 0.3f + k * 0.7f, y * 0.3f - k * 0.4f, 3, 17) - 0.5f;
            // Heat falls towards the rim and with time, and the noise frays the edge. The alpha's
            // 1 - t * t factor makes the last frame fully transparent.
            const float heat = (1 - d) * (1.25f - t) + 0.4f * turb;
            return fire(heat * 1.3f).with_alpha(std::clamp(heat * 2.5f, 0.f, 1.f) * (1 - t * t));
        });
        break;
    case 2: // a shock ring
        each(c, [&](float x, float y) {
            // d stays in pixels here. The ring's half width w shrinks from 3.4 to 1.2 while its
            // radius r grows from 2 to 14.5.
            const float r = 2 + 12.5f * ease(t), d = std::hypot(x - cx, y - cy), w = 1.2f + 2.2f * (1 - t);
            const float ring = std::max(0.f, 1 - std::fabs(d - r) / w),
                        core = std::exp(-d * d / (10 + 30 * t)) * (1 - t);
            const Colour col = mix(Colour::of(hex(0x3A8CFF)), Colour::of(hex(0xE8FBFF)), ring);
            // The core is gone at t = 1, but the ring is not: its crest still has an alpha of 1.2
            // * 0.2 = 0.24 in the last frame.
            return col.with_alpha(std::min(1.f, (ring * 1.2f + 0.6f * core) * (1 - t * 0.8f)));
        });
        break;
    case 3: // golden rays
        each(c, [&](float x, float y) {
            const float a = std::atan2(y - cy, x - cx) - k * 0.08f, d = std::hypot(x - cx, y - cy);
            // cos(4a) has four positive and four negative lobes round the circle, so long rays
            // alternate with rays of 0.65 the length.
            const float len = (4 + 11 * ease(t)) * (std::cos(4 * a) > 0 ? 1.f : 0.65f);
            // The absolute value makes a ray of all eight lobes, and the tenth power narrows them:
            // 0.9 drops to about 0.35, while a peak stays at 1.
            const float ray = std::pow(std::max(0.f, std::fabs(std::cos(4 * a))), 10.f);
            const float glow = ray * smoothstep(len, 0, d) * (1 - t) + std::exp(-d * d / 12) * std::pow(1 - t, 1.5f);
            return mix(Colour::of(hex(0xF5B942)), Colour::of(hex(0xFFF8DC)), std::min(1.f, glow))
                .with_alpha(std::min(1.f, glow * 1.4f));
        });
        break;
    case 4: // a swirl of plasma
        each(c, [&](float x, float y) {
            const float r = 4 + 10 * ease(t), d = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx);
            // The noise is sampled by the cosine and sine of the angle, not by the angle itself,
            // so there is no seam where atan2 jumps from pi to -pi. Adding d to the angle winds
            // the pattern into a spiral.
            const float swirl =
                fbm2(std::cos(a + d * 0.25f + k * 0.3f) * 2 + 3, std::sin(a + d * 0.25f) * 2 + d * 0.2f, 3, 29);
            const float v = (1 - d / r) * 1.6f * (1 - t) + (swirl - 0.5f) * 0.8f;
            return mix(Colour::of(hex(0x9A3CFF)), Colour::of(hex(0xFF7AD8)), swirl).with_alpha(std::clamp(v, 0.f, 1.f));
        });
        break;
    default: // a shower of sparks falling away
        for (int i = 0; i < 14; ++i) {
            // The hashes take the spark's index and not the frame, so that each spark keeps its
            // direction and speed through the whole animation.
            const float a = hash01(uint32_t(i), 3) * 2 * effectspi, speed = 0.55f + 0.45f * hash01(uint32_t(i), 4);
            // The last term pulls the sparks down, slowly at first and by 3 pixels at the end.
            const float dist = 2 + 13 * ease(t) * speed, sx = cx + dist * std::cos(a),
                        sy = cy + dist * std::sin(a) + 3 * t * t;
            const float tail = 3.5f * (1 - t) + 0.5f;
            const Colour col =
                mix(Colour::of(hex(0xF4FF9A)), Colour::of(hex(0x6CF04A)), t).with_alpha(1 - std::pow(t, 1.5f));
            // The tail points back towards the centre along the spark's direction and shortens
            // from 4 pixels to half a pixel.
            c.shape(Canvas::segment(sx - tail * std::cos(a), sy - tail * std::sin(a), sx, sy, 0.8f), col);
        }
        c.shape(Canvas::circle(cx, cy, 5 * (1 - t)), Colour::of(hex(0xF4FF9A), 0.8f * (1 - t)));
        break;
    }
}

// Wraps round ball colours 1 to 7: i = 6 gives 7 and i = 7 gives 1 again. i must not be negative.
Colour paper_hue(int i) { return Colour::of(ball_colour(SkinStyle::paper, i % 7 + 1)); }

void paper_explosion(Canvas& c, int n, float t, int k) {
    // fade holds at 1 until t = 0.7 and then drops evenly to 0 at the end; t = 0.85 gives 0.5.
    // Most of the figures use it to shrink their pieces rather than to make them transparent.
    const float cx = 16, cy = 16, e = ease(t), fade = t > 0.7f ? 1 - (t - 0.7f) / 0.3f : 1.f;
    switch (n) {
    case 1: // confetti
        for (int i = 0; i < 16; ++i) {
            const float a = hash01(uint32_t(i), 7) * 2 * effectspi,
                        d = 2 + 12 * e * (0.5f + 0.5f * hash01(uint32_t(i), 8));
            // Adding i to the turn gives neighbouring pieces different angles, and t * 6 spins
            // them all by nearly a full turn.
            const float x = cx + d * std::cos(a), y = cy + d * std::sin(a), turn = a + t * 6 + i;
            const float w = 2.2f * fade, h = 1.2f * fade;
            c.shape(
                Canvas::polygon(turned({{x - w, y - h}, {x + w, y - h}, {x + w, y + h}, {x - w, y + h}}, x, y, turn)),
                paper_hue(i));
        }
        break;
    case 2: { // a comic "pow"
        // Both branches meet at 15.2 when t = 0.4, so the burst swells quickly and then shrinks to
        // 11.6 without a jump.
        const float size = t < 0.4f ? 4 + 28 * t : 15.2f - 6 * (t - 0.4f);
        const D pow = star(cx, cy, size, size * 0.62f, 10, k * 0.05f);
        c.shape(pow, Colour::of(hex(0xFFD84A), fade));
        c.shape(star(cx, cy, size * 0.55f, size * 0.34f, 10, k * 0.05f + 0.3f), Colour::of(hex(0xF0503C), fade));
        break;
    }
    case 3: // a dashed ring of cut paper
        for (int ring = 0; ring < 2; ++ring) {
            const float r = (2 + 12.5f * e) * (ring ? 0.6f : 1.f);
            for (int i = 0; i < 10; ++i) {
                // Ten dashes start about 0.63 radians apart and are 0.35 long, which leaves a gap
                // of about 0.28. The two rings turn opposite ways.
                const float a0 = i * 2 * effectspi / 10 + t * (ring ? -1 : 1), a1 = a0 + 0.35f;
                c.shape(Canvas::arc(cx, cy, r, a0, a1, 1.1f * fade + 0.2f), ring ? paper_hue(4) : Colour::of(cream));
            }
        }
        break;
    case 4: // petals
        for (int i = 0; i < 6; ++i) {
            // Six petals stand 60 degrees apart. Each is a short thick stroke along its own
            // radius, centred at distance d, which grows from 3 to 12.
            const float a = i * effectspi / 3 + t * 1.5f, d = 3 + 9 * e;
            const float x = cx + d * std::cos(a), y = cy + d * std::sin(a), len = 4.5f * fade + 0.5f;
            c.shape(Canvas::segment(x - len * std::cos(a) * 0.5f, y - len * std::sin(a) * 0.5f,
                                    x + len * std::cos(a) * 0.5f, y + len * std::sin(a) * 0.5f, 1.8f * fade + 0.4f),
                    i % 2 ? Colour::of(hex(0xFF9AC8)) : Colour::of(hex(0xFFB870)));
        }
        c.shape(Canvas::circle(cx, cy, 3 * (1 - t)), Colour::of(hex(0xFFE27A)));
        break;
    default: // curling streamers
        for (int i = 0; i < 5; ++i) {
            const float a = i * 2 * effectspi / 5 + 0.4f, d = 2 + 10 * e;
            const float x = cx + d * std::cos(a), y = cy + d * std::sin(a);
            // Each streamer is an arc round its own moving centre. Its start angle runs on with t,
            // and its length shrinks with fade from 2.9 to 0.3 radians.
            c.shape(Canvas::arc(x, y, 2.8f, a + t * 4, a + t * 4 + 2.6f * fade + 0.3f, 0.9f), paper_hue(i + 2));
        }
        break;
    }
}

mtools::SpriteWriter keyed_sprite(const Canvas& c, int delay = 0) {
    mtools::SpriteWriter w;
    mtools::SpriteFrame f = c.keyed();
    f.delay = delay;
    w.add(f);
    return w;
}

// Text on a cut-paper ribbon with notched ends, for the paper skin's overlays.
Canvas ribbon(const std::string& text, int size, const Colour& paper) {
    // top and bottom are the same colour, so the lettering is flat, and it has no shadow because
    // the ribbon casts one instead.
    HeadingLook look;
    look.size = size;
    look.top = look.bottom = Colour::of(cream);
    look.outline_colour = Colour::of(ink);
    look.shadow = 0;
    const Canvas words = heading_canvas(text, look);
    const float w = float(words.width()) + 36, h = float(words.height()) + 12;
    // The 4 extra pixels leave room on the right and below for the shadow, which is moved by 2.5;
    // the band itself starts at 2 to leave room for its ink edge.
    Canvas c(int(w) + 4, int(h) + 4);
    const float notch = h * 0.3f;
    const std::vector<std::pair<float, float>> outline = {{2, 2}, {w, 2}, {w - notch, 2 + h / 2},
                                                          {w, h}, {2, h}, {2 + notch, 2 + h / 2}};
    const D band = Canvas::polygon(outline);
    // Painted from the back forwards: shadow, ink edge, paper, words. Each layer covers part of
    // the one before.
    c.shape(moved(band, 2.5f, 2.5f), Colour::of(panel_dark, 0.6f));
    c.shape(grown(band, 1.2f), Colour::of(ink));
    c.shape(band, [&](float x, float y) {
        const float g = fbm2(x * 0.2f, y * 0.2f, 3, 41) - 0.5f;
        // Both calls get a positive amount: the grain lightens where the noise is above its middle
        // and darkens where it is below.
        return g > 0 ? lighten(paper, 0.18f * g) : darken(paper, -0.18f * g);
    });
    // As w and h are the words' size plus 36 and 12, this comes to (19, 8) for any text.
    c.draw(words, int((w + 2 - words.width()) / 2), int((h + 4 - words.height()) / 2));
    return c;
}

// The paper look uses only the paper colour and prints at four fifths of the size, rounded down:
// 40 becomes 32 and 34 becomes 27. The glossy look uses top and bottom and ignores paper.
mtools::SpriteWriter overlay(SkinStyle style, const std::string& text, int size, Rgb top, Rgb bottom, Rgb paper) {
    if (style == SkinStyle::paper) return keyed_sprite(ribbon(text, size * 4 / 5, Colour::of(paper)));
    HeadingLook look;
    look.size = size;
    look.top = Colour::of(top);
    look.bottom = Colour::of(bottom);
    look.outline = 3;
    look.shadow = 3;
    return keyed_sprite(heading_canvas(text, look));
}

} // namespace

// n outside 1 to 5 is clamped, so 0 draws the first burst and 9 the fifth, which is the default
// case of both painters.
mtools::SpriteWriter explosion_sprite(SkinStyle style, int n) {
    mtools::SpriteWriter w;
    for (int k = 0; k < explo_frames; ++k) {
        Canvas c(explo_size, explo_size);
        // Dividing by one less than the frame count makes the last frame reach exactly t = 1,
        // where the fades end.
        const float t = float(k) / float(explo_frames - 1);
        if (style == SkinStyle::glossy)
            glossy_explosion(c, std::clamp(n, 1, 5), t, k);
        else
            paper_explosion(c, std::clamp(n, 1, 5), t, k);
        mtools::SpriteFrame f = c.on_black(56);
        f.delay = explo_delay;
        w.add(f);
    }
    return w;
}

mtools::SpriteWriter sparkle_sprite(SkinStyle style) {
    // The twinkle opens to full size at the third frame and then closes more slowly. The star's
    // size follows as 2.5 + 5 * s: 4 at first, 7.5 at the peak, 3.75 at the end.
    const float scale[] = {0.3f, 0.6f, 1.f, 0.8f, 0.5f, 0.25f};
    mtools::SpriteWriter w;
    for (int k = 0; k < 6; ++k) {
        Canvas c(16, 16);
        const float s = scale[k], cx = 7.5f, cy = 7.5f;
        const D twinkle = star(cx, cy, 2.5f + 5 * s, 0.9f + 0.4f * s, 4, k * 0.2f);
        if (style == SkinStyle::glossy) {
            c.shape(grown(twinkle, 0.9f), Colour::of(accent));
            c.shape(twinkle, Colour::of(hex(0xFFFDF2)));
        } else {
            c.shape(grown(twinkle, 0.9f), Colour::of(ink));
            c.shape(twinkle, Colour::of(hex(0xFFE27A)));
        }
        mtools::SpriteFrame f = c.keyed();
        f.delay = 60;
        w.add(f);
    }
    return w;
}

mtools::SpriteWriter fake_sprite(SkinStyle style) {
    if (style == SkinStyle::glossy) {
        HeadingLook look;
        look.size = 16;
        look.top = Colour::of(hex(0xFFB0A8));
        look.bottom = Colour::of(warning);
        return keyed_sprite(heading_canvas("Fake!", look));
    }
    // A rubber stamp.
    TextStyle s;
    s.size = 13;
    s.shadow = 0;
    s.colour = Colour::of(hex(0xC8302C));
    // Measured first, so that the canvas fits the text with 6 pixels at each side and 4 above and
    // below; the draw_text call uses the same margins.
    const TextSize m = measure_text("FAKE", s);
    Canvas c(m.width + 12, m.height + 8);
    const D frame = Canvas::rounded_rect(1.5f, 1.5f, c.width() - 1.5f, c.height() - 1.5f, 3);
    c.shape(frame, Colour::of(cream));
    c.shape(Canvas::outline(frame, 1.6f), s.colour);
    draw_text(c, 6, 4, "FAKE", s);
    return keyed_sprite(c);
}

mtools::SpriteWriter powerup_select_sprite(SkinStyle style) {
    Canvas c(ball_size, ball_size);
    if (style == SkinStyle::glossy) {
        const float a = 1.5f, b = 30.5f, len = 9;
        std::vector<D> corners;
        for (float x : {a, b})
            for (float y : {a, b}) {
                // The strokes run inwards from each corner: from 1.5 to 10.5 on one side and from
                // 30.5 to 21.5 on the other, leaving the middle of each side open. The exact
                // comparison works because x and y are copies of a or b.
                const float sx = x == a ? 1 : -1, sy = y == a ? 1 : -1;
                corners.push_back(Canvas::segment(x, y, x + sx * len, y, 1.3f));
                corners.push_back(Canvas::segment(x, y, x, y + sy * len, 1.3f));
            }
        // Joined before growing, so the dark rim goes round the whole figure and is painted before
        // the accent colour.
        const D brackets = unite(corners);
        c.shape(grown(brackets, 0.9f), Colour::of(panel_dark));
        c.shape(brackets, Colour::of(accent));
    } else {
        // Twelve dashes, 30 degrees apart. The wider ink stroke goes first and shows as a border
        // on both sides of the thinner accent stroke.
        for (int i = 0; i < 12; ++i) {
            const float a0 = i * 2 * effectspi / 12;
            c.shape(Canvas::arc(15.5f, 15.5f, 14.2f, a0, a0 + 0.32f, 1.6f), Colour::of(ink));
            c.shape(Canvas::arc(15.5f, 15.5f, 14.2f, a0, a0 + 0.32f, 0.8f), Colour::of(accent));
        }
    }
    return keyed_sprite(c);
}

mtools::SpriteWriter game_over_sprite(SkinStyle style) {
    return overlay(style, "GAME OVER", 40, hex(0xFFE08A), hex(0xE0602A), hex(0xC0303A));
}

mtools::SpriteWriter level_complete_sprite(SkinStyle style) {
    return overlay(style, "LEVEL COMPLETE!", 34, hex(0xCFFFE6), hex(0x2FC48A), hex(0x2FA884));
}

mtools::SpriteWriter ready_sprite(SkinStyle style) {
    return overlay(style, "Ready?", 40, hex(0xE4F6FF), accent2, hex(0x3A52D8));
}

mtools::SpriteWriter begin_sprite(SkinStyle style) {
    return overlay(style, "Begin!", 44, hex(0xFFF2C0), accent, hex(0xE87028));
}

mtools::SpriteWriter skin_thumbnail(SkinStyle style) {
    Canvas c(thumbnail_width, thumbnail_height);
    if (style == SkinStyle::glossy) {
        c.vgradient(0, 0, c.width(), c.height(), Colour::of(background_top), Colour::of(background_bottom));
        c.shape(Canvas::rounded_rect(2, 1, 126, 95, 4), Colour::of(hex(0x131D3D)));
        c.shape(Canvas::outline(Canvas::rounded_rect(2, 1, 126, 95, 4), 1), Colour::of(panel_light));
    } else {
        each(c, [](float x, float y) {
            const float g = fbm2(x * 0.15f, y * 0.15f, 4, 5) - 0.5f;
            return mix(Colour::of(hex(0xE9DDC0)), Colour::of(hex(0xCDBB94)), 0.5f + g);
        });
    }
    // Three settled rows, a powerup among them, and a piece on its way down: cells of 20.
    const int rows[3][6] = {{0, 0, 4, 0, 0, 6}, {2, 5, 4, 1, 3, 6}, {2, 1, 7, 7, 3, 5}};
    // Gives the centre of a cell: column 5, row 3 is at (114, 78). Balls of radius 9.5 in cells of
    // 20 leave one pixel between neighbours.
    auto at = [](int col, int row) { return std::pair{14.f + col * 20, 18.f + row * 20}; };
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 6; ++col)
            if (rows[r][col]) {
                // The table starts one row down, as row 0 belongs to the falling piece.
                const auto [x, y] = at(col, r + 1);
                draw_ball(c, x, y, 9.5f, style, BallKind(rows[r][col]));
            }
    const auto [px, py] = at(3, 1);
    draw_powerup(c, px, py, 9.5f, style, 100);
    for (auto [col, row, kind] : {std::tuple{1, 0, BallKind::colour6}, {2, 0, BallKind::wildcard}}) {
        const auto [x, y] = at(col, row);
        draw_ball(c, x, y, 9.5f, style, kind);
    }
    mtools::SpriteWriter w;
    // The background fills the whole picture, so the frame is made opaque instead of keyed.
    w.add(c.opaque());
    return w;
}

} // namespace theme
