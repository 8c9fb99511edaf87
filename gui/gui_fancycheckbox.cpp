/*
 * Keeps a two-state value in step with two picture buttons, one of which is in the window tree at
 * a time. A press reaches oncommand with the pressed button as sender; the state flips, layout
 * swaps the child and the parent is told. Loading, setstate, copyimages and loadskin also end in
 * layout, so the child matches m_state afterwards.
 */
#include "gui/gui_fancycheckbox.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_font.h"
#include "gui/gui_recordreader.h"

gui_fancycheckbox::gui_fancycheckbox() {
    setmargins(margin, margin, margin, margin);
    m_tabstop = 1;
}

int gui_fancycheckbox::load(fio_file* file, bool relative) {
    if (!file || gui_window::load(file, relative) < 0) return -1;
    // The buttons' rects are in the box's own coordinates; the box places them itself.
    if (m_off.load(file, false) < 0 || m_on.load(file, false) < 0) return -1;
    // The state follows both button records, so it can be read only after they have loaded.
    gui_recordreader r(*file);
    const int32_t state = r.readint();
    if (!r.ok()) return -1;
    m_state = state;
    // The picture shown is the loaded state's.
    layout();
    return 0;
}

int gui_fancycheckbox::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0 || m_off.save(out, names) < 0 || m_on.save(out, names) < 0) return -1;
    gui_recordwriter w(out);
    w.writeint(m_state);
    return w.ok() ? 0 : -1;
}

int gui_fancycheckbox::init() {
    addchild(&m_off);
    return 0;
}

// Both buttons are taken out before one is added, so they never show together. Only state 1 shows
// the "on" button; a loaded 2 would show "off".
int gui_fancycheckbox::layout() {
    removeallchildren();
    addchild(m_state == 1 ? &m_on : &m_off);
    for (gui_fancybutton* b : {&m_on, &m_off}) b->moveto(0, 0);
    return 0;
}

// The parent is not notified here, unlike after a click.
void gui_fancycheckbox::setstate(int on) {
    m_state = on;
    layout();
}

int gui_fancycheckbox::oncommand(gui_window* sender, int, int) {
    // The sender tells the old state: a press on the "on" button means off now.
    if (sender == &m_on) m_state = 0;
    if (sender == &m_off) m_state = 1;
    layout();
    if (m_parent) {
        // The test keeps a higher repaint count the parent may already have.
        if (m_parent->getdirty() < 2) m_parent->setdirty(2);
        m_parent->oncommand(this, GUI_CMD_CLICK, 0);
    }
    return 0;
}

int gui_fancycheckbox::click(int, int) { return oncommand(&getshownbutton(), GUI_CMD_CLICK, 0); }

int gui_fancycheckbox::autosize() {
    fillmanagers();
    spr_font* f = getfont();
    const int text = f ? f->gettextwidth(m_text.c_str()) : 0;
    const int line = f ? f->getlineheight() : 0;
    m_on.autosize();
    m_off.autosize();
    // A 16 pixel button with 50 pixels of text gives 16 + 3 + 50 = 69.
    setsize(getshownbutton().getwidth() + textgap + text, std::max(m_on.getheight(), line));
    return 0;
}

int gui_fancycheckbox::wm_paint(int x, int y) {
    m_on.autosize();
    m_off.autosize();
    spr_font* f = getfont();
    if (!f) return 0;
    const gui_fancybutton& shown = getshownbutton();
    const int b = shown.getwidth(), bh = shown.getheight();
    const int left = m_rect.left + x, top = m_rect.top + y;
    // The text is centred on the button: height 20 and line height 12 start it 4 lower. A line
    // taller than the button starts at the top instead of above it.
    f->print(left + b + textgap, std::max(top, top + (bh - f->getlineheight()) / 2), m_text.c_str(), m_rect.right + x);
    return 0;
}

int gui_fancycheckbox::copyimages(gui_fancycheckbox& other) {
    m_on.copyimages(other.m_on);
    m_off.copyimages(other.m_off);
    layout();
    return 0;
}

int gui_fancycheckbox::loadskin(fio_file* container) {
    fio_file on("on.brx", container), off("off.brx", container);
    m_on.loadskin(&on);
    m_off.loadskin(&off);
    layout();
    return 0;
}
