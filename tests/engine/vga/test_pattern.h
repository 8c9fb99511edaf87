#pragma once
#include <cstdio>

#include "engine/vga/vga_manager.h"

// Draws a frame that uses every primitive: colour bars, a grey ramp, a grid of lines, keyed,
// opaque and stretched blits of a small picture, a clipped hole, boxes and text. Returns 0
// when every call succeeded.
inline int draw_test_pattern(vga_manager& vga) {
    const int w = vga.getscreenrect().right, h = vga.getscreenrect().bottom;
    int failed = 0;
    failed |= vga.solidrect(0, 0, w - 1, h - 1, 0x00202020) < 0;
    const uint32_t bars[8] = {0x00FFFFFF, 0x0000FFFF, 0x00FFFF00, 0x0000FF00,
                              0x00FF00FF, 0x000000FF, 0x00FF0000, 0x00080808};
    for (int i = 0; i < 8; ++i) failed |= vga.solidrect(i * w / 8, 0, (i + 1) * w / 8 - 1, h / 3, bars[i]) < 0;
    for (int x = 0; x < w; ++x) {
        uint32_t g = uint32_t(x * 255 / (w - 1));
        failed |= vga.vline(h / 3 + 1, h / 3 + h / 12, x, g | g << 8 | g << 16) < 0;
    }
    for (int x = 0; x < w; x += 16) failed |= vga.vline(h / 2, h - 1, x, 0x00606060) < 0;
    for (int y = h / 2; y < h; y += 16) failed |= vga.hline(0, w - 1, y, 0x00606060) < 0;

    // A 16 x 16 picture: a red disc on the key colour black with a white rim.
    vga_surface pic;
    if (pic.create(vga.getdirectdraw(), 16, 16, 0, "test pattern") < 0) return -1;
    uint32_t px[256];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
            px[y * 16 + x] = d < 36 ? 0x002020E0 : d < 56 ? 0x00FFFFFF : 0;
        }
    failed |= pic.memtosurface(px, 16, 16, 0xFFFFFFFF) < 0;
    failed |= pic.setcolorkey(0, 0) < 0;
    const int y0 = h / 2 + 8;
    for (int i = 0; i < 6; ++i)
        failed |= vga.blt(&pic, uti_rect(0, 0, 16, 16), uti_rect(8 + i * 20, y0, 24 + i * 20, y0 + 16), i % 2) < 0;
    failed |= vga.blt(&pic, uti_rect(0, 0, 16, 16), uti_rect(w / 2, y0, w / 2 + 64, y0 + 48), 0) < 0;

    // A hole cut by the clip stack, then a box around it.
    vga_clipper& clip = vga.getbackclipper();
    failed |= clip.push(uti_rect(w - 60, h - 50, w - 20, h - 20), vga_clipper::CLIP_EXCLUDE, 1) < 0;
    failed |= vga.solidrect(w - 80, h - 70, w - 1, h - 1, 0x0000C0C0) < 0;
    clip.pop(1);
    failed |= vga.box(w - 61, h - 51, w - 20, h - 20, 0x00FFFFFF) < 0;
    failed |= vga.filledbox(8, h - 28, 70, h - 8, 0x00004000, 0x0000FF00) < 0;
    char text[64];
    std::snprintf(text, sizeof text, "Marbletide %dx%dx%d", w, h, vga.getfrontbuffer()->getbpp());
    failed |= vga.vgaprint(text, 12, h / 3 + h / 12 + 6, 0x00FFFFFF) < 0;
    failed |= vga.vgaprint("The quick brown fox jumps over the lazy dog. 0123456789 !?%&", 12, h / 3 + h / 12 + 18,
                           0x0000FFFF) < 0;
    failed |= vga_flip() < 0;
    return failed ? -1 : 0;
}
