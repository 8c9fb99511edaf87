/*
 * Lets the mouse fall through a container to what lies behind it, and hands repaint requests up to
 * the parent.
 */
#include "gui/gui_window_invisible.h"

gui_window* gui_window_invisible::getwindowat(int x, int y, int flags) {
    gui_window* w = gui_window::getwindowat(x, y, flags);
    return w == this && !(flags & hitself) ? nullptr : w;
}

int gui_window_invisible::setdirty(int n) {
    gui_window::setdirty(n);
    // The parent's setdirty comes back here through its children; it has stored n by then, so this
    // test ends the recursion.
    if (m_parent && m_parent->getdirty() < n) m_parent->setdirty(n);
    return 0;
}
