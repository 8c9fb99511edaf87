/*
 * Paints a bordered body in the active or inactive colours, as getpaintcolors chooses; without a
 * display it paints nothing.
 */
#include "gui/gui_window_notitle.h"

#include "engine/vga/vga_manager.h"

int gui_window_notitle::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const gui_colorset& c = getpaintcolors();
    m_display->filledbox(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y, c.get(GUI_COLOR_BODY),
                         c.get(GUI_COLOR_BORDER));
    return 0;
}
