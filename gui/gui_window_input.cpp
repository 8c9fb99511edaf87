// gui_window: hit testing, moving and resizing by the frame, focus.
#include "gui/gui_window.h"

// Takes x and y in the coordinates m_rect is in. Children are asked before this window's own rect
// is tested, so a child lying partly outside its parent can still be hit there.
gui_window* gui_window::getwindowat(int x, int y, int flags) {
    // A hidden window is not there for the mouse, and neither is anything inside it.
    if (m_hidden) return nullptr;
    const uti_point offset = getclientoffset();
    // Moves the point into the children's coordinates: with left 100 and offset 0, x 130 becomes
    // 30.
    const int cx = x - m_rect.left - offset.x, cy = y - m_rect.top - offset.y;
    // Backwards, because drawchildren paints in list order: the last child lies on top and must
    // get the mouse first.
    for (size_t i = m_children.size(); i-- > 0;)
        if (gui_window* w = m_children[i]->getwindowat(cx, cy, flags)) return w;
    if (x >= m_rect.left && x <= m_rect.right && y >= m_rect.top && y <= m_rect.bottom) return this;
    return nullptr;
}

// Only remembers the press point; mousemove measures its drag from it.
int gui_window::lbuttondown(int x, int y) {
    m_pressx = x;
    m_pressy = y;
    return 0;
}

// The press point is not advanced, so this works for coordinates relative to the window itself.
// Pressed at 10 and now at 15, the window moves by 5, which puts the mouse at 10 in it again and
// the next dx at 0.
int gui_window::mousemove(int x, int y) {
    const int dx = x - m_pressx, dy = y - m_pressy;
    m_rect.left += dx;
    m_rect.right += dx;
    m_rect.top += dy;
    m_rect.bottom += dy;
    return 0;
}

// Corners are tested before sides, since a corner point lies in two side bands as well. With a
// rect of 0 to 100 both ways and a grab width of 4, (2, 3) is the top left, (2, 50) the left and
// (50, 98) the bottom. A grab width of 0 turns the frame off.
int gui_window::getframezone(int x, int y) {
    const int g = m_framegrab;
    if (g == 0) return GUI_ZONE_NONE;
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const bool top = y >= T && y <= T + g, bottom = y >= B - g && y <= B;
    if (x >= L && x <= L + g) {
        if (top) return GUI_ZONE_TOPLEFT;
        if (bottom) return GUI_ZONE_BOTTOMLEFT;
    }
    if (x >= R - g && x <= R) {
        if (top) return GUI_ZONE_TOPRIGHT;
        if (bottom) return GUI_ZONE_BOTTOMRIGHT;
    }
    if (y >= T && y <= B) {
        if (x >= L && x <= L + g) return GUI_ZONE_LEFT;
        if (x >= R - g && x <= R) return GUI_ZONE_RIGHT;
    }
    if (x < L || x > R) return GUI_ZONE_NONE;
    if (top) return GUI_ZONE_TOP;
    if (bottom) return GUI_ZONE_BOTTOM;
    return GUI_ZONE_NONE;
}

int gui_window::dragframe(int x, int y, int zone) {
    const uti_rect saved = m_rect;
    switch (zone) {
    case GUI_ZONE_LEFT: m_rect.left = x; break;
    case GUI_ZONE_RIGHT: m_rect.right = x; break;
    case GUI_ZONE_TOP: m_rect.top = y; break;
    case GUI_ZONE_BOTTOM: m_rect.bottom = y; break;
    case GUI_ZONE_TOPLEFT: m_rect.left = x, m_rect.top = y; break;
    case GUI_ZONE_TOPRIGHT: m_rect.right = x, m_rect.top = y; break;
    case GUI_ZONE_BOTTOMLEFT: m_rect.left = x, m_rect.bottom = y; break;
    case GUI_ZONE_BOTTOMRIGHT: m_rect.right = x, m_rect.bottom = y; break;
    default: break;
    }
    // A drag that turns the rect inside out or goes below the minimum size is dropped whole: a
    // corner drag that fails in one direction changes neither.
    if (getwidth() < m_minwidth || m_rect.right < m_rect.left || m_rect.bottom < m_rect.top ||
        getheight() < m_minheight)
        m_rect = saved;
    layout();
    // The parent has to repaint what the old rect covered. A higher count it already holds is not
    // lowered.
    if (m_parent && m_parent->m_dirty < 2) m_parent->setdirty(2);
    return 0;
}

int gui_window::focusnext() {
    const int n = int(m_children.size());
    if (n == 0) {
        m_focused = 0;
        return 0;
    }
    // The index may come from a window file.
    if (m_focused < 0 || m_focused >= n) m_focused = 0;
    // The search goes round once and stops at the start at the latest: from 2 of 3 children it
    // tries 0, then 1, and stays at 2 if neither takes the focus.
    const int start = m_focused;
    int i = start;
    do {
        i = (i + 1) % n;
    } while (i != start && !m_children[size_t(i)]->canfocus());
    m_focused = i;
    setdirty(gui_repaintframes);
    return 0;
}

int gui_window::focusprevious() {
    const int n = int(m_children.size());
    if (n == 0) {
        m_focused = 0;
        return 0;
    }
    if (m_focused < 0 || m_focused >= n) m_focused = 0;
    const int start = m_focused;
    int i = start;
    do {
        // Adding n - 1 steps back without going negative: from 0 of 3 children it gives 2.
        i = (i + n - 1) % n;
    } while (i != start && !m_children[size_t(i)]->canfocus());
    m_focused = i;
    setdirty(gui_repaintframes);
    return 0;
}
