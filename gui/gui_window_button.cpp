/*
 * Implements a push button whose state is two flags: m_pressed drives the sunken look and
 * auto-repeat, and m_releasedoutside suppresses the click. A press sets them, pointer moves update
 * them, and the parent learns of a click through oncommand. A normal button reports from click, an
 * auto-repeating one from update while it is held.
 */
#include "gui/gui_window_button.h"

#include <algorithm>

#include "engine/snd/snd_soundeffect.h"
#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"

gui_window_button::gui_window_button() {
    m_movable = 0;
    m_tabstop = 1;
}

// Both edges count, so a width of 80 accepts x from 0 to 80, matching wm_paint, which draws the
// right edge at r.right itself.
bool gui_window_button::inside(int x, int y) const { return x >= 0 && x <= getwidth() && y >= 0 && y <= getheight(); }

int gui_window_button::lbuttondown(int x, int y) {
    gui_window::lbuttondown(x, y);
    if (gui_module* m = gui_module::get(); m && m->getclicksound()) m->getclicksound()->play();
    m_pressed = 1;
    // Cleared on every press, or an earlier drag off the button would cancel this click too.
    m_releasedoutside = 0;
    return 0;
}

int gui_window_button::mousemove(int x, int y) {
    const bool in = inside(x, y);
    m_pressed = in ? 1 : 0;
    m_releasedoutside = in ? 0 : 1;
    setdirty(gui_repaintframes);
    return 0;
}

int gui_window_button::lbuttonup(int, int) {
    m_pressed = 0;
    setdirty(gui_repaintframes);
    return 0;
}

int gui_window_button::click(int x, int y) {
    // Released away from the button: no click, whether or not the button followed the pointer.
    if (m_releasedoutside || !inside(x, y)) return 0;
    // An auto-repeating button has its commands sent by update, so a click here would add an extra
    // one.
    if (m_parent && m_autorepeat == 0) m_parent->oncommand(this, GUI_CMD_CLICK, 0);
    return 0;
}

int gui_window_button::update() {
    // One command goes out per update call. Dragging off clears m_pressed and pauses the repeat;
    // dragging back resumes it.
    if (m_pressed && m_autorepeat) {
        if (m_parent) m_parent->oncommand(this, GUI_CMD_CLICK, 0);
        invalidatewindow(gui_repaintframes);
    }
    return 0;
}

int gui_window_button::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    const gui_colorset& c = getpaintcolors();
    m_display->solidrect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, c.get(GUI_COLOR_FACE));
    const uint32_t e1 = c.get(m_pressed ? GUI_COLOR_DARK : GUI_COLOR_LIGHT);
    const uint32_t e2 = c.get(m_pressed ? GUI_COLOR_LIGHT : GUI_COLOR_DARK);
    m_display->vline(r.top + 1, r.bottom - 1, r.left, e1);
    m_display->hline(r.left + 1, r.right - 1, r.top, e1);
    m_display->vline(r.top + 1, r.bottom - 1, r.right, e2);
    m_display->hline(r.left + 1, r.right - 1, r.bottom, e2);
    if (!m_parent || (m_parent->isfrontmost() && m_parent->getchildren().back() == this)) {
        const uti_rect o = r.inflate(1);
        m_display->box(o.left, o.top, o.right, o.bottom, c.get(GUI_COLOR_BORDER));
    }
    spr_font* f = getfont();
    if (!f) return 0;
    // A 40 pixel text in a 100 pixel button starts at (100 - 40 - 2) / 2 = 29; text wider than the
    // button starts at its left edge.
    const int tx = std::max(0, (getwidth() - f->gettextwidth(m_text.c_str()) - 2) / 2);
    const int ty = std::max(0, (getheight() - f->getlineheight()) / 2);
    const int shift = m_pressed ? pressshift : 0;
    f->print(r.left + tx + shift, r.top + ty + shift, m_text.c_str());
    return 0;
}
