// gui_fancywindow: painting the frame, hit testing, frame zones and the Escape and Enter keys.
#include "gui/gui_fancywindow.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "gui/gui_module.h"

// Draws a skinned window and works out which part of it the mouse is over and what a key presses.
// getframeborders turns the sizes of the loaded pictures into four bands that placing, painting
// and hit testing share, so a new style changes them together. Painting runs frame, body, caption
// over one box, which drawframe enlarges for the steps after it. Keys go down through the children
// in offerkey and end in pressbutton, both held to the modal window's side of the tree.
gui_fancywindow::gui_fancywindow() = default;

// releaseslide takes the window off the module's sliding list, so that the per-frame slide passes
// do not call into a destroyed window.
gui_fancywindow::~gui_fancywindow() { releaseslide(); }

int gui_fancywindow::deleteowned() {
    m_images.releasesprites();
    m_secondimages.releasesprites();
    return gui_window::deleteowned();
}

int gui_fancywindow::drawtree(int x, int y, int paint) {
    // The counter is nonzero from startanimation until releaseslide clears it; drawing here
    // meanwhile would show the window at rest beside its moving snapshot.
    if (m_slidecounter != 0) return 0;
    return gui_window::drawtree(x, y, paint);
}

// Each band is as wide as the widest of the three pieces that lie in it: corners 12 and 10 wide
// with a side piece of 4 give 12. A negative size counts as 0.
gui_frameborders gui_fancywindow::getframeborders() const {
    const auto w = [this](int piece) { return std::max(m_images.image(piece).getwidth(), 0); };
    const auto h = [this](int piece) { return std::max(m_images.image(piece).getheight(), 0); };
    gui_frameborders b;
    b.left = std::max({w(GUI_PIECE_TOPLEFT), w(GUI_PIECE_BOTTOMLEFT), w(GUI_PIECE_LEFT)});
    b.top = std::max({h(GUI_PIECE_TOPLEFT), h(GUI_PIECE_TOPRIGHT), h(GUI_PIECE_TOP)});
    b.right = std::max({w(GUI_PIECE_TOPRIGHT), w(GUI_PIECE_BOTTOMRIGHT), w(GUI_PIECE_RIGHT)});
    b.bottom = std::max({h(GUI_PIECE_BOTTOMLEFT), h(GUI_PIECE_BOTTOMRIGHT), h(GUI_PIECE_BOTTOM)});
    return b;
}

void gui_fancywindow::setclientrect(const uti_rect& outer) {
    const gui_frameborders b = getframeborders();
    m_rect = uti_rect(outer.left + b.left, outer.top + b.top, outer.right - b.right, outer.bottom - b.bottom);
    layout();
}

int gui_fancywindow::wm_paint(int x, int y) {
    uti_rect box(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    // Must come first: it pushes the right and bottom of box out by one border, and drawbody fills
    // that larger box. Left and top stay, so the caption offset still counts from the window's own
    // corner.
    drawframe(box);
    drawbody(box);
    if (m_captionshown) drawcaption(uti_point(box.left + m_captionoffset.x, box.top + m_captionoffset.y));
    return 0;
}

int gui_fancywindow::drawframe(uti_rect& box) {
    const gui_frameborders b = getframeborders();
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    const int bl = b.left, bt = b.top, br = b.right, bb = b.bottom;
    // Places come from the bands, not from each picture's own size. With a rect of 10, 10, 110, 60
    // and borders of 4, the right piece covers x 114 to 118 and the box handed back is 10, 10,
    // 114, 64.
    const struct {
        int piece;
        uti_rect rect;
    } pieces[] = {
        {GUI_PIECE_TOPLEFT, uti_rect(L - bl, T - bt, L, T)},
        {GUI_PIECE_LEFT, uti_rect(L - bl, T, L, B + bb)},
        {GUI_PIECE_BOTTOMLEFT, uti_rect(L - bl, B + bb, L, B + 2 * bb)},
        {GUI_PIECE_TOP, uti_rect(L, T - bt, R + br, T)},
        {GUI_PIECE_BOTTOM, uti_rect(L, B + bb, R + br, B + 2 * bb)},
        {GUI_PIECE_RIGHT, uti_rect(R + br, T, R + 2 * br, B + bb)},
        {GUI_PIECE_TOPRIGHT, uti_rect(R + br, T - bt, R + 2 * br, T)},
        {GUI_PIECE_BOTTOMRIGHT, uti_rect(R + br, B + bb, R + 2 * br, B + 2 * bb)},
    };
    for (const auto& p : pieces) {
        gui_image& image = m_images.image(p.piece);
        image.setrect(p.rect);
        image.draw(p.rect.left, p.rect.top, -1, false, nullptr);
    }
    box = uti_rect(L, T, R + br, B + bb);
    return 0;
}

int gui_fancywindow::drawbody(const uti_rect& box) {
    vga_clipper* clip = m_display ? &m_display->getbackclipper() : nullptr;
    // Remembered because the pop below must match a push that succeeded; otherwise it would take
    // off a clip that belongs to a caller.
    const bool pushed = clip && clip->push(box, vga_clipper::CLIP_INTERSECT, 1) == 0;
    gui_image& body = m_images.image(GUI_PIECE_BODY);
    body.setrect(box);
    body.draw(box.left, box.top, -1, false, nullptr);
    for (int piece : {GUI_PIECE_ORNAMENT1, GUI_PIECE_ORNAMENT2, GUI_PIECE_ORNAMENT3})
        drawaligned(box, m_images.image(piece));
    if (pushed) clip->pop(1);
    return 0;
}

int gui_fancywindow::drawaligned(const uti_rect& box, gui_image& image) {
    const int w = image.getwidth(), h = image.getheight();
    // In a box from 100 to 200, a size of 30 starts at 135 when centred and at 170 at the end. An
    // image larger than the box then starts before it, and the clip set by drawbody cuts off the
    // overhang.
    const auto place = [](uint8_t align, int start, int end, int size) {
        switch (align) {
        case GUI_ALIGN_CENTRE: return start + (end - start - size) / 2;
        case GUI_ALIGN_END: return end - size;
        default: return start;
        }
    };
    const int x = place(image.gethalign(), box.left, box.right, w);
    const int y = place(image.getvalign(), box.top, box.bottom, h);
    image.setrect(uti_rect(x, y, x + w, y + h));
    image.draw(x, y, -1, false, nullptr);
    return 0;
}

int gui_fancywindow::drawcaption(const uti_point& at) {
    if (spr_font* f = getfont()) f->print(at.x, at.y, m_text.c_str());
    return 0;
}

gui_window* gui_fancywindow::getwindowat(int x, int y, int flags) {
    // A hidden dialog must not swallow the clicks meant for what lies under it.
    if (m_hidden) return nullptr;
    const uti_point offset = getclientoffset();
    const int cx = x - m_rect.left - offset.x, cy = y - m_rect.top - offset.y;
    // Backwards, so that the later child gets the hit where children overlap.
    for (size_t i = m_children.size(); i-- > 0;)
        if (gui_window* w = m_children[i]->getwindowat(cx, cy, flags)) return w;
    const gui_frameborders b = getframeborders();
    if (x >= m_rect.left && x <= m_rect.right + b.right && y >= m_rect.top && y <= m_rect.bottom + b.bottom)
        return this;
    return nullptr;
}

int gui_fancywindow::getframezone(int x, int y) {
    if (m_framegrab == 0) return GUI_ZONE_NONE;
    const gui_frameborders b = getframeborders();
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    const bool top = y >= T && y <= T + b.top, bottom = y >= B && y <= B + b.bottom;
    // Corners go before sides, because most of their points would pass the side tests below as
    // well.
    if (x >= L && x <= L + b.left) {
        if (top) return GUI_ZONE_TOPLEFT;
        if (bottom) return GUI_ZONE_BOTTOMLEFT;
    }
    if (x >= R - b.right && x <= R + b.right) {
        if (top) return GUI_ZONE_TOPRIGHT;
        if (bottom) return GUI_ZONE_BOTTOMRIGHT;
    }
    if (y >= T && y <= B + b.bottom) {
        // The side bands also reach outward from the rect, while the left corners start at its
        // edge: with L and T at 10 and borders of 4, (8, 12) is left but (12, 12) is top-left.
        if (x >= L - b.left && x <= L + b.left) return GUI_ZONE_LEFT;
        if (x >= R - b.right && x <= R + b.right) return GUI_ZONE_RIGHT;
    }
    // top and bottom look at y alone, so without this a point far to the side but level with the
    // top band would count as top.
    if (x < L || x > R + b.right) return GUI_ZONE_NONE;
    if (top) return GUI_ZONE_TOP;
    if (bottom) return GUI_ZONE_BOTTOM;
    return GUI_ZONE_NONE;
}

bool gui_fancywindow::oncancel() { return offerkey(&gui_window::oncancel, "IDC_CANCEL"); }

bool gui_fancywindow::onok() { return offerkey(&gui_window::onok, "IDC_OK"); }

bool gui_fancywindow::offerkey(bool (gui_window::*handler)(), const char* idname) {
    // The mouse reaches nothing outside the modal window; neither do the keys. Its ancestors
    // pass the key on toward it, and inside it everything takes part.
    gui_module* module = gui_module::get();
    const gui_window* modal = module ? module->getmodal() : nullptr;
    const auto takespart = [modal](const gui_window* w) {
        return !modal || w->isancestorof(modal) || modal->isancestorof(w);
    };
    // By index: a handler may add or remove windows.
    for (size_t i = 0; i < m_children.size(); ++i) {
        gui_window* c = m_children[i];
        if (c->ishidden() || !takespart(c)) continue;
        // The call is virtual: a nested window of this class searches its own children and button
        // in turn, and the first taker ends the search.
        if ((c->*handler)()) return true;
    }
    return pressbutton(idname);
}

bool gui_fancywindow::pressbutton(const char* idname) {
    gui_module* module = gui_module::get();
    const gui_window* modal = module ? module->getmodal() : nullptr;
    // Stricter than the test in offerkey: an ancestor of the modal window hands the key down but
    // does not press its own button.
    if (modal && !modal->isancestorof(this)) return false;
    gui_window* button = getchild(idname);
    if (!button || button->ishidden()) return false;
    // The sequence of a real mouse click. No member is used after it, as a click handler may close
    // this window.
    button->lbuttondown(1, 1);
    button->lbuttonup(1, 1);
    button->click(1, 1);
    return true;
}
