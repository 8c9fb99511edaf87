// gui_window: painting on demand, the cursor image and the focus marker.
#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_window.h"

namespace {

// The cursor frame shown over each frame zone.
int cursorframe(int zone) {
    // Opposite corners share a cursor, as they are dragged along the same diagonal.
    switch (zone) {
    case GUI_ZONE_LEFT:
    case GUI_ZONE_RIGHT: return GUI_WIDGET_SIZE_HORZ;
    case GUI_ZONE_TOP:
    case GUI_ZONE_BOTTOM: return GUI_WIDGET_SIZE_VERT;
    case GUI_ZONE_TOPLEFT:
    case GUI_ZONE_BOTTOMRIGHT: return GUI_WIDGET_SIZE_DIAGDOWN;
    case GUI_ZONE_TOPRIGHT:
    case GUI_ZONE_BOTTOMLEFT: return GUI_WIDGET_SIZE_DIAGUP;
    default: return GUI_WIDGET_ARROW;
    }
}

} // namespace

// The order is the stacking: the window itself, its children over it, the focus marker on top. The
// dirty count drops by one per call, so setdirty(2) lasts for two frames. Children are drawn even
// when this window skips its own painting; each checks its own count.
int gui_window::drawtree(int x, int y, int paint) {
    fillmanagers();
    if (paint && (!m_paintonlywhendirty || m_dirty > 0)) wm_paint(x, y);
    drawchildren(x, y);
    if (m_focusmarker) drawfocusmarker(x, y);
    postdraw();
    if (m_dirty > 0) --m_dirty;
    return 0;
}

void gui_window::drawchildren(int x, int y) {
    if (m_children.empty()) return;
    const uti_point offset = getclientoffset();
    // Children draw inside this window: its rect and the band of its margins.
    vga_clipper* clip = m_display ? &m_display->getbackclipper() : nullptr;
    const uti_rect area(x + m_rect.left - m_marginleft, y + m_rect.top - m_margintop,
                        x + m_rect.right + 1 + m_marginright, y + m_rect.bottom + 1 + m_marginbottom);
    // Remembered so that pop runs only after a push that succeeded, which keeps the clipper's
    // stack balanced.
    const bool pushed = clip && clip->push(area, vga_clipper::CLIP_INTERSECT, 1) == 0;
    const int cx = x + m_rect.left + offset.x, cy = y + m_rect.top + offset.y;
    // By index: a child's drawing may add or remove windows.
    for (size_t i = 0; i < m_children.size(); ++i) {
        gui_window* c = m_children[i];
        // A hidden child skips drawtree, so its dirty count is not used up here while it is out of
        // sight.
        if (c->m_hidden)
            c->postdraw();
        else
            c->drawtree(cx, cy, 1);
    }
    if (pushed) clip->pop(1);
}

int gui_window::titleheight() const {
    const spr_font* f = getfont();
    // The caption with a pixel above and below it.
    return (f ? f->getlineheight() : 0) + 2;
}

// A window without a parent is active. Another is active only as the last child, the one painted
// on top, of a parent that is itself frontmost.
const gui_colorset& gui_window::getpaintcolors() const {
    const bool active = !m_parent || (m_parent->isfrontmost() && m_parent->m_children.back() == this);
    return active ? m_activecolors : m_inactivecolors;
}

int gui_window::wm_paint(int x, int y) {
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    spr_font* f = getfont();
    // Set before the display check, so the offset follows the font even when nothing is painted.
    // With a line height of 12 the offset is 16 and titleheight gives 14: the line under the title
    // is at 14, above where the children start.
    m_clientoffsety = (f ? f->getlineheight() : 0) + 4;
    m_clientoffsetx = 0;
    if (!m_display) return 0;
    const gui_colorset& c = getpaintcolors();
    const int th = titleheight();
    m_display->filledbox(r.left, r.top, r.right, r.bottom, c.get(GUI_COLOR_BODY), c.get(GUI_COLOR_BORDER));
    m_display->solidrect(r.left + 1, r.top + 1, r.right - 1, r.top + th + 1, c.get(GUI_COLOR_TITLE));
    if (f) f->print(r.left + 2, r.top + 2, m_text.c_str());
    m_display->hline(r.left, r.right, r.top + th, c.get(GUI_COLOR_BORDER));
    return 0;
}

// Takes x and y in the coordinates of m_rect, as getframezone does. First and last frame are the
// same, so the cursor shows a single picture.
int gui_window::updatecursor(int x, int y) {
    const int frame = cursorframe(getframezone(x, y));
    m_cursorimage.setframes(frame, frame);
    gui_module* m = gui_module::get();
    m_cursorimage.draw(x, y, -1, true, m ? &m->getcursorerasers() : nullptr);
    return 0;
}

int gui_window::drawfocusmarker(int x, int y) {
    // The index can be out of range, for instance when the window has no children.
    if (m_focused < 0 || m_focused >= int(m_children.size())) return 0;
    gui_module* m = gui_module::get();
    spr_sprite* widgets = m ? m->getwidgets() : nullptr;
    const spr_spriteframe* marker = widgets ? widgets->getframe(GUI_WIDGET_FOCUSMARKER) : nullptr;
    if (!marker) return 0;
    const uti_rect& c = m_children[size_t(m_focused)]->m_rect;
    const int right = x + m_rect.left + c.left;
    // The marker ends at the child's left edge, centred on its height: a child from 20 to 40 has
    // its middle at 30, and a marker 10 high starts at 25.
    const int middle = y + m_rect.top + (c.top + c.bottom) / 2;
    const int left = right - marker->getwidth(), top = middle - marker->getheight() / 2;
    // The widget sprite is shared with other users, such as the message box icon, so place, frame
    // and draw mode are set anew before drawing.
    widgets->setrect(uti_rect(left, top, left + widgets->getwidth(), top + widgets->getheight()));
    widgets->setcurframe(GUI_WIDGET_FOCUSMARKER);
    widgets->setdrawmode(DRAWMODE_UPPERLEFT);
    widgets->draw(0);
    return 0;
}

// Stores the count before going down to the children: gui_window_invisible reads its parent's
// count to decide whether to pass the request up, and would recurse without end if it were stored
// last.
int gui_window::setdirty(int n) {
    m_dirty = n;
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->setdirty(n);
    return 0;
}

// Types below GUI_TYPE_WINDOW hand the request up, so the window they sit in is repainted with all
// its children. Without a parent they mark only themselves and their own children.
int gui_window::invalidatewindow(int n) {
    if (gettype() < GUI_TYPE_WINDOW && m_parent) return m_parent->invalidatewindow(n);
    return setdirty(n);
}
