#include "gui/gui_window_progbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"

int gui_window_progbar::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    const gui_colorset& c = getpaintcolors();
    // A black well, whatever the colour sets hold.
    m_display->filledbox(r.left, r.top, r.right, r.bottom, 0, c.get(GUI_COLOR_BORDER));
    if (m_maximum == m_minimum) return 0;
    const double f = (double(m_value) - m_minimum) / (double(m_maximum) - m_minimum);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%c", f * 100.0, '%');
    // A value outside the range is shown as it is, but its bar stays inside the control.
    const int width = getwidth();
    const int bar = int(std::clamp(std::trunc(width * f), 0.0, double(std::max(width, 0))));
    if (bar >= 2) m_display->solidrect(r.left + 1, r.top + 1, r.left + bar - 1, r.bottom - 1, c.get(GUI_COLOR_LIGHT));
    spr_font* font = getfont();
    if (!font) return 0;
    const int tw = font->gettextwidth(text);
    if (tw > bar) return 0;
    font->print(r.left + (width - tw) / 2, r.top + (getheight() - font->getlineheight()) / 2, text);
    return 0;
}
