#include "gui/gui_window_desktop.h"

#include "engine/vga/vga_manager.h"

int gui_window_desktop::wm_paint(int x, int y) {
    // Black, whatever the colour sets hold.
    if (m_display) m_display->solidrect(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y, 0);
    return 0;
}
