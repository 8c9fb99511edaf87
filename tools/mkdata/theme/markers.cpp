/*
 * Builds three small keyed pictures from layered shapes. The main forms are laid down first as a
 * dark version slightly larger than themselves, then in their own colour, which leaves a dark rim
 * between them and the row behind; details come last, on top.
 */
#include "tools/mkdata/theme/markers.h"

#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/shapes.h"

namespace theme {

namespace {

mtools::SpriteWriter markersone(const Canvas& c) {
    mtools::SpriteWriter w;
    w.add(c.keyed());
    return w;
}

} // namespace

mtools::SpriteWriter local_marker() {
    // A little screen on its stand.
    Canvas c(row_marker_size, row_marker_size);
    const auto screen = Canvas::rounded_rect(1.5f, 2, 14.5f, 11, 1.5f);
    c.shape(grown(screen, 0.8f), Colour::of(panel_dark));
    c.shape(screen, Colour::of(accent2));
    c.shape(Canvas::rounded_rect(3.2f, 3.7f, 12.8f, 9.3f, 0.6f), Colour::of(hex(0x163A5C)));
    c.shape(Canvas::segment(4.5f, 5, 7.5f, 5, 0.45f), Colour::of(hex(0xBFE9FA)));
    // Neck and foot are united before they are grown, so the rim runs round both with no dark line
    // across the joint.
    const auto stand =
        unite({Canvas::rounded_rect(7, 11, 9, 13, 0), Canvas::rounded_rect(4.5f, 12.8f, 11.5f, 14.5f, 0.8f)});
    c.shape(grown(stand, 0.8f), Colour::of(panel_dark));
    c.shape(stand, Colour::of(text_muted));
    return markersone(c);
}

mtools::SpriteWriter ready_marker() {
    Canvas c(row_marker_size, row_marker_size);
    c.shape(Canvas::circle(7.5f, 7.5f, 7.3f), Colour::of(panel_dark));
    c.shape(Canvas::circle(7.5f, 7.5f, 6.2f), Colour::of(hex(0x3FCF8E)));
    // Both strokes share the point (6.6, 10.4), the low corner of the tick.
    c.shape(unite({Canvas::segment(4, 7.8f, 6.6f, 10.4f, 1.1f), Canvas::segment(6.6f, 10.4f, 11.2f, 4.8f, 1.1f)}),
            Colour::of(hex(0xFFFFFF)));
    return markersone(c);
}

mtools::SpriteWriter crown_sprite() {
    Canvas c(44, 36);
    const auto crown = Canvas::polygon({{4, 12}, {13, 20}, {22, 5}, {31, 20}, {40, 12}, {37, 30}, {7, 30}});
    c.shape(grown(crown, 1.4f), Colour::of(panel_dark));
    c.shape(crown, [](float x, float y) {
        // Zero at (22, 18). The middle tip at y 5 has a t of -0.5 and is lightened by 0.4; the
        // base at y 30 has about 0.46 and is darkened by 0.23.
        const float t = ((x - 22) * 0.3f + (y - 18)) / 26;
        return t < 0 ? lighten(Colour::of(hex(0xFFD35A)), -t * 0.8f) : darken(Colour::of(hex(0xF0A82A)), t * 0.5f);
    });
    c.shape(Canvas::rounded_rect(7, 25, 37, 30, 1), Colour::of(hex(0xC8801E)));
    for (auto [x, y] : {std::pair{4.f, 11.f}, {22.f, 4.f}, {40.f, 11.f}}) {
        c.shape(Canvas::circle(x, y, 3.4f), Colour::of(panel_dark));
        c.shape(Canvas::circle(x, y, 2.4f), Colour::of(hex(0xFFF2C0)));
    }
    const Rgb jewels[3] = {hex(0xE5534B), hex(0x5BC0EB), hex(0x3FCF8E)};
    for (int i = 0; i < 3; ++i) {
        // Centres at 13, 22 and 31, even about the middle of the 44 pixels.
        const float x = 13 + i * 9.f;
        c.shape(regular(x, 27.5f, 2.6f, 4, 0), Colour::of(jewels[i]));
        c.shape(Canvas::circle(x - 0.6f, 26.8f, 0.7f), Colour{1, 1, 1, 0.9f});
    }
    return markersone(c);
}

} // namespace theme
