/*
 * Joins two step buttons and a slider into one control; the slider holds the position, and the bar
 * keeps only the step and the way of the last move. Commands from the three parts arrive in
 * oncommand, which moves the slider for a button and then tells the parent. Loading a record, a
 * skin or a resource node ends in layout, which derives the parts' places from the bar's size and
 * the buttons' lengths.
 */
#include "gui/gui_fancyscrollbar.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/uti/uti_log.h"

int gui_fancyscrollbar::init() {
    for (gui_fancybutton* b : {&m_topleft, &m_bottomright}) {
        b->init();
        b->setautorepeat(1);
        addchild(b);
    }
    m_slider.init();
    addchild(&m_slider);
    return 0;
}

int gui_fancyscrollbar::load(fio_file* file, bool relative) {
    // The parts are read in the order save writes them; a failure midway keeps what was already
    // read and skips layout.
    if (!file || gui_window::load(file, relative) < 0) return -1;
    // The parts' rects are in the bar's own coordinates; the bar places them itself.
    if (m_bottomright.load(file, false) < 0 || m_topleft.load(file, false) < 0 || m_slider.load(file, false) < 0)
        return -1;
    layout();
    return 0;
}

int gui_fancyscrollbar::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0) return -1;
    if (m_bottomright.save(out, names) < 0 || m_topleft.save(out, names) < 0) return -1;
    return m_slider.save(out, names);
}

int gui_fancyscrollbar::autosize() {
    m_topleft.autosize();
    m_bottomright.autosize();
    // The slider has no say: buttons of 16x16 and 18x14 give 18x16.
    setsize(std::max(m_topleft.getwidth(), m_bottomright.getwidth()),
            std::max(m_topleft.getheight(), m_bottomright.getheight()));
    return 0;
}

int gui_fancyscrollbar::layout() {
    const int w = getwidth(), h = getheight();
    if (m_slider.isvertical()) {
        const int tl = m_topleft.getheight(), br = m_bottomright.getheight();
        m_topleft.setrect(uti_rect(0, 0, w, tl));
        // A bar of 20 with two buttons of 16 gives -12, taken as 0, so the slider's rect is empty
        // rather than reversed.
        const int top = tl + 1, length = std::max(0, h - tl - br);
        m_slider.setrect(uti_rect(0, top, w, top + length));
        m_bottomright.setrect(uti_rect(0, top + length + 1, w, top + length + 1 + br));
    } else {
        const int tl = m_topleft.getwidth(), br = m_bottomright.getwidth();
        m_topleft.setrect(uti_rect(0, 0, tl, h));
        const int left = tl + 1, length = std::max(0, w - tl - br);
        m_slider.setrect(uti_rect(left, 0, left + length, h));
        m_bottomright.setrect(uti_rect(left + length + 1, 0, left + length + 1 + br, h));
    }
    return 0;
}

int gui_fancyscrollbar::oncommand(gui_window* sender, int, int) {
    // Set before the parent is told, so its handler can already ask getlaststep.
    m_laststep = sender == &m_topleft ? -1 : sender == &m_bottomright ? 1 : 0;
    // Summed in 64 bits so a large step cannot overflow before the clamp: position 3, step 5 and
    // minimum 0 give -2, then 0. The slider sets its own position before it reports, so its
    // command is only passed on.
    if (sender == &m_topleft) m_slider.setposition(m_slider.clampposition(int64_t(m_slider.getposition()) - m_step));
    if (sender == &m_bottomright)
        m_slider.setposition(m_slider.clampposition(int64_t(m_slider.getposition()) + m_step));
    if (m_parent) m_parent->oncommand(this, GUI_CMD_MOVED, 0);
    setdirty(gui_repaintframes);
    return 0;
}

int gui_fancyscrollbar::loadskin(fio_file* container) {
    fio_file topleft("tlbtn.brx", container), bottomright("brbtn.brx", container), slider("slider.brx", container);
    m_topleft.loadskin(&topleft);
    m_bottomright.loadskin(&bottomright);
    m_slider.loadskin(&slider);
    layout();
    return 0;
}

int gui_fancyscrollbar::loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache) {
    if (!node) {
        uti_log(3, "\ngui_fancyscrollbar::loadresource: no resource node.");
        return -1;
    }
    // A part that is missing or is a key instead of a node fails with its own result.
    auto child = [node](const char* name) {
        fio_resitem* item = node->findchild(name);
        // The cast relies on the isnode check before it.
        return item && item->isnode() ? static_cast<fio_resnode*>(item) : nullptr;
    };
    if (m_bottomright.loadresource(child("Bot/Right Button"), container, cache) < 0) return -1;
    if (m_topleft.loadresource(child("Top/Left Button"), container, cache) < 0) return -2;
    if (m_slider.loadresource(child("Slider"), container, cache) < 0) return -3;
    layout();
    return 0;
}

void gui_fancyscrollbar::releasesprites() {
    m_topleft.releasesprites();
    m_bottomright.releasesprites();
    // The slider paints nothing from here until its pictures are loaded again.
    m_slider.releasesprites();
}
