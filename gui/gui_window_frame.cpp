#include "gui/gui_window_frame.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"

namespace {

constexpr int leadlength = 5;     // the top edge before the text
constexpr int frametextinset = 7; // where the text starts
constexpr int frametextgap = 2;   // blank space after the text
constexpr int endroom = 5;        // the gap stops this far before the right edge

} // namespace

int gui_window_frame::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    const uint32_t c = m_activecolors.get(GUI_COLOR_BORDER);
    spr_font* f = getfont();
    const int h = f ? f->getlineheight() : 0;
    m_display->hline(r.left, r.left + leadlength, r.top, c);
    m_display->vline(r.top, r.bottom, r.left, c);
    m_display->vline(r.top, r.bottom, r.right, c);
    m_display->hline(r.left, r.right, r.bottom, c);
    const bool text = m_text.getlength() > 0 && f;
    int gap = text ? r.left + frametextinset + f->gettextwidth(m_text.c_str()) : r.left - frametextgap;
    gap = std::min(gap, r.right - endroom);
    if (text) f->print(r.left + frametextinset, r.top - h / 2, m_text.c_str(), gap);
    m_display->hline(gap + frametextgap, r.right, r.top, c);
    return 0;
}
