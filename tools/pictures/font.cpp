// The default font and the widget sprite over a plain and a busy panel: sample lines, bold,
// centring, a print limit, and every widget frame with its hot spot.
#include <algorithm>

#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

constexpr int kw = screen_width, kh = screen_height;

uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A busy panel of ball colours: the shadow keeps light text readable on it.
void checker(vga_manager& vga, int left, int top, int right, int bottom) {
    const uint32_t colours[] = {rgb(200, 60, 60),  rgb(60, 150, 70),  rgb(70, 90, 200),
                                rgb(210, 180, 40), rgb(160, 70, 170), rgb(50, 160, 170)};
    for (int y = top; y < bottom; y += 20)
        for (int x = left; x < right; x += 20)
            vga.solidrect(x, y, std::min(x + 19, right), std::min(y + 19, bottom),
                          colours[((x - left) / 20 + 2 * ((y - top) / 20)) % 6]);
    vga.box(left, top, right, bottom, rgb(120, 110, 90));
}

// Vertical gradient over the screen, then a dark panel and a busy one.
void background(vga_manager& vga) {
    for (int y = 0; y < kh; ++y) {
        const int t = y * 255 / (kh - 1);
        vga.hline(0, kw - 1, y, rgb(20 + t / 8, 40 + t / 5, 70 + t / 4));
    }
    vga.filledbox(10, 40, 400, 330, rgb(28, 30, 40), rgb(90, 100, 120));
    checker(vga, 410, 40, 790, 330);
}

void samples(vga_manager& vga, spr_font& f, int x, int y) {
    const char* lines[] = {
        "The quick brown fox jumps over the lazy dog.",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
        "abcdefghijklmnopqrstuvwxyz",
        "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
        "Caf\xE9 \xC6r\xF8sk\xF8"
        "bing \xABGr\xFC\xDF"
        "e\xBB \xBFQu\xE9? \x80 25 \x96 \xA9 \xB1\xBD \x85",
    };
    for (const char* l : lines) {
        f.print(x, y, l);
        y += f.getlineheight() + 2;
    }
    f.print(x, y, "Bold: Score 12,500  Chain x3", -1, 1);
    y += f.getlineheight() + 6;

    // Centring between two marks, with the measured width.
    const int left = x, right = x + 360;
    vga.box(left, y - 2, right, y + f.getlineheight() + 1, rgb(200, 80, 80));
    f.print(left, y, "Centred between the red marks", right, 0, 1);
    y += f.getlineheight() + 8;
    f.printf(x, y, "gettextwidth(\"Centred between the red marks\") = %d",
             f.gettextwidth("Centred between the red marks"));
    y += f.getlineheight() + 8;

    // A limit: printing stops before the glyph that would pass the green line.
    const int limit = x + 200;
    vga.vline(y - 2, y + f.getlineheight() + 1, limit, rgb(60, 200, 60));
    const int stop = f.print(x, y, "This line is cut at the green line by the limit", limit);
    y += f.getlineheight() + 4;
    f.printf(x, y, "print returned %d (limit %d)", stop, limit);
    y += f.getlineheight() + 8;
    f.print(x, y, "Two lines:\nthe pen returns to the left.");
}

// Every widget frame, its index under it; cursors show their hot spot as a small red cross.
void widgets(vga_manager& vga, spr_sprite& w, spr_font& f, int x, int y) {
    for (int i = 0; i < w.getframecount(); ++i) {
        const bool cursor = i == 0 || i == 1 || (i >= 4 && i <= 7);
        const int px = x + i * 44 + (cursor ? 16 : 4), py = y + (cursor ? 16 : 4);
        w.setcurframe(i);
        w.setdrawmode(DRAWMODE_UPPERLEFT);
        w.setrect(uti_rect(px, py, px + w.getwidth(), py + w.getheight()));
        w.draw(0);
        if (cursor) {
            vga.hline(px - 3, px - 2, py, rgb(255, 0, 0));
            vga.hline(px + 2, px + 3, py, rgb(255, 0, 0));
            vga.vline(py - 3, py - 2, px, rgb(255, 0, 0));
            vga.vline(py + 2, py + 3, px, rgb(255, 0, 0));
        }
        f.printf(x + i * 44 + 14, y + 44, "%d", i);
    }
}

} // namespace

int font(Stage& stage, const Args& args) {
    vga_manager& vga = stage.vga();
    spr_manager& sprites = stage.sprites();
    spr_sprite* w = sprites.loadsprite("widgets.s16", 0, nullptr);
    spr_font* f = sprites.getdefaultfont();
    if (!sprites.isdefaultfontloaded() || !w) {
        say("system.fnt or widgets.s16 does not load from %s", stage.gamedir().c_str());
        return 1;
    }

    background(vga);
    f->print(10, 12, "system.fnt and widgets.s16 on the headless display, 800 x 600 x 16");
    samples(vga, *f, 20, 52);
    samples(vga, *f, 420, 52);
    f->print(20, 352,
             "widgets.s16 frames: 0 arrow, 1 text, 2 message icon, 3 warning icon, 4-7 resize, 8 focus marker");
    vga.filledbox(10, 372, 400, 440, rgb(28, 30, 40), rgb(90, 100, 120));
    checker(vga, 410, 372, 790, 440);
    widgets(vga, *w, *f, 14, 376);
    widgets(vga, *w, *f, 414, 376);

    // The focus marker as the window system places it: right edge at the control's left edge,
    // vertically centred on it.
    const uti_rect control(200, 480, 360, 504);
    vga.filledbox(control.left, control.top, control.right, control.bottom, rgb(60, 70, 90), rgb(150, 160, 190));
    f->print(control.left + 8, control.top + 6, "A focused control");
    w->setcurframe(8);
    const spr_spriteframe* marker = w->getframe(8);
    const int mx = control.left - marker->getwidth(), my = (control.top + control.bottom) / 2 - marker->getheight() / 2;
    w->setrect(uti_rect(mx, my, mx + w->getwidth(), my + w->getheight()));
    w->draw(0);

    vga.flip();
    return stage.write(args[0]);
}

} // namespace pictures
