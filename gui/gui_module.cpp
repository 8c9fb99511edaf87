/*
 * Holds the pointers that windows share and clears them as windows go away. Construction makes the
 * module current and loads its sprites; destruction releases them through the same sprite manager,
 * which must therefore still exist. Without a sprite manager the sprite pointers start null and
 * only the pointer bookkeeping works.
 */
#include "gui/gui_module.h"

#include <algorithm>

#include "engine/spr/spr_manager.h"
#include "gui/gui_window.h"

namespace {

gui_module* g_current = nullptr;

const char* const widgetsfile = "widgets.s16";

} // namespace

gui_module::gui_module(spr_manager* sprites, kjm_manager* input, cns_console* console)
    : m_sprites(sprites), m_input(input), m_console(console), m_previous(g_current) {
    g_current = this;
    if (!m_sprites) return;
    m_widgets = m_sprites->loadsprite(widgetsfile, 0, nullptr);
    m_cursor = m_sprites->loadsprite(widgetsfile, 0, nullptr);
    if (m_cursor) m_cursorerasers.createforsprite(cursorerasercount, m_cursor, getdisplay(), "mouse cursor eraser");
    m_tint = m_sprites->newsprite();
}

gui_module::~gui_module() {
    m_drag.reset();
    m_cursorerasers.clear();
    releasesprite(m_widgets);
    releasesprite(m_cursor);
    releasesprite(m_tint);
    // m_previous was current when this module was made; if a newer module is current now, it stays
    // so.
    if (g_current == this) g_current = m_previous;
}

gui_module* gui_module::get() { return g_current; }

vga_manager* gui_module::getdisplay() const { return m_sprites ? m_sprites->getvgamanager() : nullptr; }

void gui_module::releasesprite(spr_sprite*& s) {
    if (s && m_sprites) m_sprites->deletesprite(s);
    s = nullptr;
}

void gui_module::settint(spr_sprite* sprite) {
    // Without this test, passing the held sprite again would delete it and then keep the dangling
    // pointer.
    if (sprite == m_tint) return;
    releasesprite(m_tint);
    m_tint = sprite;
}

void gui_module::forget(gui_window* w) {
    if (!w) return;
    if (m_modal == w) m_modal = nullptr;
    if (m_captured == w) m_captured = nullptr;
    if (m_clicktarget == w) m_clicktarget = nullptr;
    if (m_tooltipowner == w) m_tooltipowner = nullptr;
    if (m_caret.owner == w) m_caret.owner = nullptr;
    if (m_drag && m_drag->source == w) m_drag.reset();
    removesliding(w);
    // A saved place loses only the pointer to the window that goes; its other one stays.
    for (inputplace* p : m_kept) {
        if (p->modal == w) p->modal = nullptr;
        if (p->caretowner == w) p->caretowner = nullptr;
    }
}

void gui_module::keep(inputplace* place) {
    if (place) m_kept.push_back(place);
}

void gui_module::unkeep(inputplace* place) { std::erase(m_kept, place); }

void gui_module::detached(gui_window* root) {
    if (m_modal && root && root->isancestorof(m_modal)) m_modal = nullptr;
}

void gui_module::addsliding(gui_window* w) {
    if (w && std::find(m_sliding.begin(), m_sliding.end(), w) == m_sliding.end()) m_sliding.push_back(w);
}

void gui_module::removesliding(gui_window* w) { std::erase(m_sliding, w); }

void gui_module::advanceframecounter() {
    // From 4000000 the step makes 4000001, which exceeds the maximum, so the counter becomes 0.
    if (++m_framecounter > framecountermax) m_framecounter = 0;
}
