#include "tools/mkdata/theme/controls.h"

#include <algorithm>
#include <cmath>

#include "tools/mkdata/theme/noise.h"
#include "tools/mkdata/theme/primitives.h"
#include "tools/mkdata/theme/shapes.h"

namespace theme {

namespace {

using D = Canvas::Distance;

// The paper look's colours, as its balls have them.
constexpr Rgb controls_paper_cream = hex(0xFBF3E2);
constexpr Rgb paper_shade = hex(0xE6D9BC);
constexpr Rgb paper_grey = hex(0xCDC6B6);
constexpr Rgb paper_ink = hex(0x26315C);
constexpr Rgb paper_faint_ink = hex(0x7A7F99);

// The colours of a raised plate (a button, an arrow, a thumb) in one state.
struct PlateLook {
    Colour top, bottom, rim, edge; // edge: the lit line inside the top, or the pressed shadow
    bool pressed = false, flat = false;
};

PlateLook plate_look(ButtonState s, SkinStyle style) {
    if (style == SkinStyle::paper) {
        PlateLook p;
        p.flat = true;
        const Colour ink = Colour::of(s == ButtonState::inactive ? paper_faint_ink : paper_ink);
        const Rgb fill = s == ButtonState::inactive    ? paper_grey
                         : s == ButtonState::depressed ? paper_shade
                                                       : controls_paper_cream;
        p.top = p.bottom = Colour::of(fill);
        if (s == ButtonState::over) p.top = p.bottom = mix(Colour::of(controls_paper_cream), Colour::of(accent2), 0.3f);
        p.rim = ink;
        p.edge = Colour{1, 1, 1, 0.6f};
        p.pressed = s == ButtonState::depressed;
        return p;
    }
    switch (s) {
    case ButtonState::over:
        return {Colour::of(hex(0x4A62A8)), Colour::of(hex(0x2D4074)), Colour::of(accent2),
                Colour::of(hex(0x8FA4E0), 0.9f)};
    case ButtonState::depressed:
        return {Colour::of(hex(0x18223F)), Colour::of(hex(0x2C3D6E)), Colour::of(accent2), Colour::of(panel_dark, 0.7f),
                true};
    case ButtonState::inactive:
        return {Colour::of(hex(0x222E54)), Colour::of(hex(0x1C2748)), Colour::of(hex(0x3A4670)),
                Colour::of(panel_light, 0.25f)};
    default:
        return {Colour::of(hex(0x3B4F8C)), Colour::of(hex(0x25355F)), Colour::of(panel_dark),
                Colour::of(panel_light, 0.9f)};
    }
}

// A rounded plate over the box: the face, the lit top edge (a shadow when pressed) and the rim.
// The paper plate is flat with grain, an inked rim and a cast shadow unless it is pressed.
void plate(Canvas& c, float x0, float y0, float x1, float y1, float radius, const PlateLook& p, uint32_t seed = 1) {
    if (p.flat) {
        if (!p.pressed) c.shape(Canvas::rounded_rect(x0 + 1, y0 + 1, x1, y1, radius), Colour::of(panel_dark, 0.45f));
        const float shift = p.pressed ? 1.f : 0.f;
        const D body = Canvas::rounded_rect(x0 + shift, y0 + shift, x1 - 1 + shift, y1 - 1 + shift, radius);
        c.shape(body, [&](float x, float y) {
            const float g = fbm2(x * 0.5f, y * 0.5f, 3, seed) - 0.5f;
            return g > 0 ? lighten(p.top, 0.12f * g) : darken(p.top, -0.12f * g);
        });
        c.shape(Canvas::outline(body, 1.4f), p.rim);
        return;
    }
    const D body = Canvas::rounded_rect(x0, y0, x1, y1, radius);
    const float span = std::max(y1 - y0, 1.f);
    c.shape(body, [&](float, float y) { return mix(p.top, p.bottom, std::clamp((y - y0) / span, 0.f, 1.f)); });
    if (p.pressed) {
        // Pressed in: a shadow under the top edge.
        c.shape(intersect(body, below(y0 + 3.f, true)), p.edge);
    } else {
        c.shape(Canvas::segment(x0 + radius, y0 + 1.5f, x1 - radius, y0 + 1.5f, 0.5f), p.edge);
    }
    c.shape(Canvas::outline(body, 1.f), p.rim);
}

mtools::SpriteWriter one(const Canvas& c, int xoffset = 0, int yoffset = 0) {
    mtools::SpriteWriter w;
    mtools::SpriteFrame f = c.keyed();
    f.xoffset = xoffset;
    f.yoffset = yoffset;
    w.add(std::move(f));
    return w;
}

// The canvas mirrored over its diagonal: a horizontal part made upright. Light from the top
// left stays light from the top left.
Canvas transposed(const Canvas& c) {
    Canvas t(c.height(), c.width());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) t.at(y, x) = c.at(x, y);
    return t;
}

// A part drawn across (x along the slider), made upright for a vertical slider; the offset
// moves it along the slider.
mtools::SpriteWriter part(const Canvas& across, bool vertical, int offset = 0) {
    return vertical ? one(transposed(across), 0, offset) : one(across, offset, 0);
}

// The band of a slider's groove or trough, from y0 to y1 of the thickness.
struct Band {
    float y0, y1;
};

Band level_groove(int thickness) {
    const float g = float(std::max(6, int(float(thickness) * 0.4f) & ~1));
    const float y0 = std::floor((float(thickness) - g) / 2);
    return {y0, y0 + g};
}

// The sunken look of a groove or trough over the shape: dark, its top in shadow, a lit lower
// edge; paper: a pencil-shaded channel with an inked edge.
void sunken(Canvas& c, const D& shape, Band b, SkinStyle style) {
    if (style == SkinStyle::paper) {
        c.shape(shape, Colour::of(paper_shade));
        c.shape(intersect(shape, below(b.y0 + 2.f, true)), Colour::of(paper_ink, 0.25f));
        c.shape(Canvas::outline(shape, 1.2f), Colour::of(paper_ink));
        return;
    }
    const float span = std::max(b.y1 - b.y0, 1.f);
    c.shape(shape, [&](float, float y) {
        return mix(Colour::of(hex(0x070C1C)), Colour::of(hex(0x16224A)), std::clamp((y - b.y0) / span, 0.f, 1.f));
    });
    c.shape(intersect(shape, below(b.y1 - 1.f)), Colour::of(panel_light, 0.55f));
    c.shape(Canvas::outline(shape, 1.f), Colour::of(panel_dark));
}

// The ends of a band: the rounded end on the left of a canvas as wide as given; the band runs
// on to the canvas's right edge (which meets the body).
Canvas band_end(int width, int thickness, Band b, SkinStyle style, bool left) {
    Canvas c(width, thickness);
    const float r = (b.y1 - b.y0) / 2;
    // Drawn long and cut at the canvas: only the rounded end and a stub of band show.
    const D shape = left ? Canvas::rounded_rect(0, b.y0, float(width) + 2 * r + 4, b.y1, r)
                         : Canvas::rounded_rect(-2 * r - 4, b.y0, float(width), b.y1, r);
    sunken(c, shape, b, style);
    return c;
}

Canvas band_body(int length, int thickness, Band b, SkinStyle style) {
    Canvas c(length, thickness);
    // The band's rim runs along the top and bottom only: tiles meet without seams.
    const D shape = Canvas::rounded_rect(-8, b.y0, float(length) + 8, b.y1, 0);
    sunken(c, shape, b, style);
    return c;
}

// The level slider's knob: a round accent-coloured knob with a dark rim. The frame's first
// column stays empty, so that at both ends the knob keeps one pixel from the slider's edges.
Canvas knob(int length, int thickness, SkinStyle style) {
    Canvas c(length, thickness);
    const float cx = 1 + float(length - 1) / 2, cy = float(thickness) / 2;
    const float r = std::min(float(length - 1), float(thickness)) / 2 - 0.5f;
    if (style == SkinStyle::paper) {
        c.shape(Canvas::circle(cx + 1, cy + 1, r - 1), Colour::of(panel_dark, 0.45f));
        const D disc = Canvas::circle(cx - 0.5f, cy - 0.5f, r - 1);
        c.shape(disc, Colour::of(accent));
        c.shape(Canvas::outline(disc, 1.4f), Colour::of(paper_ink));
        return c;
    }
    c.shape(Canvas::circle(cx, cy, r), Colour::of(panel_dark));
    shadeddisc(c, cx, cy, r - 1, accent);
    return c;
}

// The scroll bar's thumb: a raised plate inside the trough, with three grip lines.
Canvas thumb(int length, int thickness, SkinStyle style) {
    Canvas c(length, thickness);
    const float inset = 2;
    PlateLook p = plate_look(ButtonState::normal, style);
    // The frame's first column stays empty, as the knob's: the trough runs from 1 to the end.
    plate(c, 1 + inset, inset, float(length) - inset, float(thickness) - inset, (thickness - 2 * inset) / 2, p, 7);
    const Colour grip = style == SkinStyle::paper ? Colour::of(paper_ink, 0.7f) : Colour::of(panel_light, 0.9f);
    const float mid = 1 + float(length - 1) / 2;
    for (int k = -1; k <= 1; ++k) {
        const float x = mid + 3.f * float(k);
        c.shape(Canvas::segment(x, inset + 3.5f, x, float(thickness) - inset - 3.5f, 0.5f), grip);
    }
    return c;
}

// An arrow as a triangle pointing along (dx, dy), centred in a square of the size.
D arrow_shape(Arrow a, float size, float shift) {
    const float cx = size / 2 + shift, cy = size / 2 + shift, h = size * 0.22f, w = size * 0.3f;
    std::vector<std::pair<float, float>> p;
    switch (a) {
    case Arrow::up: p = {{cx, cy - h}, {cx + w, cy + h * 0.8f}, {cx - w, cy + h * 0.8f}}; break;
    case Arrow::down: p = {{cx - w, cy - h * 0.8f}, {cx + w, cy - h * 0.8f}, {cx, cy + h}}; break;
    case Arrow::left: p = {{cx - h, cy}, {cx + h * 0.8f, cy - w}, {cx + h * 0.8f, cy + w}}; break;
    case Arrow::right: p = {{cx - h * 0.8f, cy - w}, {cx + h, cy}, {cx - h * 0.8f, cy + w}}; break;
    }
    return Canvas::polygon(std::move(p));
}

Colour mark_colour(ButtonState s, SkinStyle style) {
    if (style == SkinStyle::paper) return Colour::of(s == ButtonState::inactive ? paper_faint_ink : paper_ink);
    if (s == ButtonState::inactive) return Colour::of(text_disabled);
    return Colour::of(s == ButtonState::over ? hex(0xFFFFFF) : text);
}

ButtonState state_of(int i) { return ButtonState(i); }

} // namespace

ButtonPictures button_pictures(int width, int height, SkinStyle style) {
    ButtonPictures out;
    const float radius = std::min(5.f, float(std::min(width, height)) / 3);
    for (int i = 0; i < button_states; ++i) {
        Canvas c(width, height);
        const PlateLook p = plate_look(state_of(i), style);
        plate(c, 0, 0, float(width), float(height), radius, p);
        if (state_of(i) == ButtonState::over && style == SkinStyle::glossy)
            c.shape(Canvas::outline(Canvas::rounded_rect(1, 1, float(width) - 1, float(height) - 1, radius - 1), 1.f),
                    Colour::of(accent2, 0.35f));
        out.state[i] = one(c);
    }
    return out;
}

int checkbox_size(int height) { return std::clamp(height - 1, 8, 16); }

ButtonPictures checkbox_pictures(bool on, int size, SkinStyle style) {
    ButtonPictures out;
    const float s = float(size);
    for (int i = 0; i < button_states; ++i) {
        const ButtonState st = state_of(i);
        Canvas c(size, size);
        const D box = Canvas::rounded_rect(0, 0, s, s, 3);
        if (style == SkinStyle::paper) {
            plate(c, 0, 0, s, s, 3, plate_look(st, style), 3);
        } else {
            // Sunken: a dark well with the rim lit, or the accent's light under the mouse.
            const Colour top = Colour::of(st == ButtonState::depressed ? hex(0x1A2547) : hex(0x0A1024));
            c.shape(box, [&](float, float y) { return mix(top, Colour::of(hex(0x18244C)), y / s); });
            const Colour rim = st == ButtonState::inactive ? Colour::of(hex(0x3A4670))
                               : st == ButtonState::normal ? Colour::of(panel_light)
                                                           : Colour::of(accent2);
            c.shape(Canvas::outline(box, 1.f), rim);
        }
        if (on) {
            const Colour tick = st == ButtonState::inactive ? Colour::of(text_disabled)
                                : style == SkinStyle::paper ? Colour::of(paper_ink)
                                                            : Colour::of(accent);
            const float w = std::max(1.f, s * 0.09f);
            c.shape(unite({Canvas::segment(s * 0.24f, s * 0.52f, s * 0.43f, s * 0.72f, w),
                           Canvas::segment(s * 0.43f, s * 0.72f, s * 0.77f, s * 0.28f, w)}),
                    tick);
        }
        out.state[i] = one(c);
    }
    return out;
}

ButtonPictures arrow_pictures(Arrow arrow, int size, SkinStyle style) {
    ButtonPictures out;
    const float s = float(size);
    for (int i = 0; i < button_states; ++i) {
        const ButtonState st = state_of(i);
        Canvas c(size, size);
        const PlateLook p = plate_look(st, style);
        plate(c, 0, 0, s, s, std::min(4.f, s / 4), p, 5);
        c.shape(arrow_shape(arrow, s, st == ButtonState::depressed ? 1.f : 0.f), mark_colour(st, style));
        out.state[i] = one(c);
    }
    return out;
}

SliderPictures slider_pictures(SliderKind kind, bool vertical, int thickness, SkinStyle style) {
    const int t = thickness;
    // The body tiles across too, over the one row more that sprites measure: its first row
    // shows again there, so the trough leaves that row empty.
    const Band band = kind == SliderKind::level ? level_groove(t) : Band{1, float(t)};
    const int endlength = std::max(3, int(std::ceil((band.y1 - band.y0) / 2)) + 1);
    SliderPictures out;
    // The top/left end is drawn a pixel along: its sprite measures one more than its frame,
    // and the body starts there.
    out.topleft = part(band_end(endlength, t, band, style, true), vertical, 1);
    out.bottomright = part(band_end(endlength, t, band, style, false), vertical);
    out.body = part(band_body(8, t, band, style), vertical);
    // Markers of an odd length: the sprite measures one more, and an even width halves
    // exactly, so the marker stops as far from either end.
    if (kind == SliderKind::level)
        out.marker = part(knob(t | 1, t, style), vertical);
    else
        out.marker = part(thumb((2 * t - 2) | 1, t, style), vertical);
    return out;
}

ScrollbarPictures scrollbar_pictures(bool vertical, int thickness, SkinStyle style) {
    ScrollbarPictures out;
    out.topleft = arrow_pictures(vertical ? Arrow::up : Arrow::left, thickness, style);
    out.bottomright = arrow_pictures(vertical ? Arrow::down : Arrow::right, thickness, style);
    out.slider = slider_pictures(SliderKind::scroll, vertical, thickness, style);
    return out;
}

void add_control_art(std::vector<ArtPiece>& out) {
    static const char* const states[button_states] = {"normal", "dep", "inactive", "over"};
    for (SkinStyle style : {SkinStyle::glossy, SkinStyle::paper}) {
        const std::string group = std::string("Controls (") + (style == SkinStyle::glossy ? "default" : "paper") + ")";
        auto buttons = [&](const std::string& name, ButtonPictures p) {
            for (int i = 0; i < button_states; ++i)
                out.push_back({group, name + "|" + states[i], std::move(p.state[i])});
        };
        auto slider = [&](const std::string& name, SliderPictures p) {
            out.push_back({group, name + "|topleft", std::move(p.topleft)});
            out.push_back({group, name + "|body", std::move(p.body)});
            out.push_back({group, name + "|botright", std::move(p.bottomright)});
            out.push_back({group, name + "|marker", std::move(p.marker)});
        };
        buttons("button 120x24", button_pictures(120, 24, style));
        buttons("check off", checkbox_pictures(false, 16, style));
        buttons("check on", checkbox_pictures(true, 16, style));
        slider("level slider", slider_pictures(SliderKind::level, false, 16, style));
        for (bool vertical : {true, false}) {
            ScrollbarPictures s = scrollbar_pictures(vertical, skin_scrollbar_thickness, style);
            const std::string name = vertical ? "vert scrollbar" : "horz scrollbar";
            buttons(name + " top/left", std::move(s.topleft));
            buttons(name + " bot/right", std::move(s.bottomright));
            slider(name + " slider", std::move(s.slider));
        }
    }
}

} // namespace theme
