/*
 * Sizes a text label to its line and paints it, over a box if it is boxed. The box reaches past
 * the label's rect, so the size from autosize covers the text alone.
 */
#include "gui/gui_window_labeltext.h"

#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"

namespace {

constexpr uint32_t boxborder = 0xffffff;

} // namespace

int gui_window_labeltext::autosize() {
    spr_font* f = getfont();
    if (!f) return 0;
    setsize(f->gettextwidth(m_text.c_str()), f->getlineheight());
    return 0;
}

int gui_window_labeltext::wm_paint(int x, int y) {
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    if (m_boxed && m_display) {
        // A black box with a white border: the tooltip's look.
        const uti_rect b = r.inflate(boxmargin);
        m_display->filledbox(b.left, b.top, b.right, b.bottom, 0, boxborder);
    }
    // After the box, which would otherwise cover the text.
    if (spr_font* f = getfont()) f->print(r.left, r.top, m_text.c_str(), r.right);
    return 0;
}
