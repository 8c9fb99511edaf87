#include "gui/gui_fancyslider.h"

#include <algorithm>
#include <cmath>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"

namespace {

// The order of the pictures in the window record.
constexpr gui_sliderpart fancysliderrecordorder[] = {GUI_SLIDER_BODY, GUI_SLIDER_BOTTOMRIGHT, GUI_SLIDER_MARKER,
                                                     GUI_SLIDER_TOPLEFT};
// By part: the files of a control skin pack and the keys of a resource node.
const char* const fancysliderpackfiles[GUI_SLIDER_PARTS] = {"body.s16", "topleft.s16", "botright.s16", "marker.s16"};
const char* const fancysliderresourcekeys[GUI_SLIDER_PARTS] = {"Body", "Top or Left", "Bottom or Right", "Marker"};
constexpr gui_sliderpart resourceorder[] = {GUI_SLIDER_BODY, GUI_SLIDER_BOTTOMRIGHT, GUI_SLIDER_TOPLEFT,
                                            GUI_SLIDER_MARKER};

} // namespace

gui_fancyslider::~gui_fancyslider() { releasesprites(); }

void gui_fancyslider::releasesprites() {
    // Through the window system's sprite manager: once the window system is gone, so may be the
    // sprite manager, which deletes its sprites itself.
    gui_module* m = gui_module::get();
    spr_manager* sprites = m ? m->getsprites() : nullptr;
    for (int p = 0; p < GUI_SLIDER_PARTS; ++p) {
        if (m_parts[p] && sprites) sprites->deletesprite(m_parts[p]);
        m_parts[p] = nullptr;
        m_images[p].setsprite(nullptr);
    }
}

int gui_fancyslider::load(fio_file* file, bool relative) {
    if (!file || gui_window::load(file, relative) < 0) return -1;
    fillmanagers();
    fio_file* pack = file->getcontainer();
    for (gui_sliderpart p : fancysliderrecordorder)
        if (m_images[p].load(*file, m_parts[p], pack, false) < 0) return -1;
    gui_recordreader r(*file);
    const int32_t centred = r.readint(), minimum = r.readint(), maximum = r.readint(), position = r.readint();
    const int32_t x = r.readint(), y = r.readint();
    if (!r.ok()) return -1;
    m_centred = centred;
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = position;
    m_extra = uti_point(x, y);
    // A slider from a window file follows the mouse while the button is held.
    m_movable = 1;
    return 0;
}

int gui_fancyslider::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0) return -1;
    for (gui_sliderpart p : fancysliderrecordorder)
        if (m_images[p].save(out, names) < 0) return -1;
    gui_recordwriter w(out);
    for (int32_t v : {m_centred, m_minimum, m_maximum, m_position, m_extra.x, m_extra.y}) w.writeint(v);
    return w.ok() ? 0 : -1;
}

int gui_fancyslider::loadskin(fio_file* pack) {
    for (int p = 0; p < GUI_SLIDER_PARTS; ++p)
        gui_window::loadresource(pack, m_parts[p], fancysliderpackfiles[p], m_images[p]);
    m_images[GUI_SLIDER_BODY].setdrawmode(GUI_IMAGE_TILE);
    return 0;
}

int gui_fancyslider::loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache) {
    if (!node) {
        uti_log(3, "\ngui_fancyslider::loadresource: no resource node.");
        return -1;
    }
    for (gui_sliderpart p : resourceorder)
        if (fio_resitem* key = node->findchild(fancysliderresourcekeys[p]))
            gui_window::loadresource(key, container, cache, m_parts[p], m_images[p]);
    m_images[GUI_SLIDER_BODY].setdrawmode(GUI_IMAGE_TILE);
    return 0;
}

void gui_fancyslider::setrange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    setdirty(gui_repaintframes);
}

void gui_fancyslider::setposition(int p) {
    m_position = p;
    setdirty(gui_repaintframes);
}

int64_t gui_fancyslider::range() const { return int64_t(m_maximum) - m_minimum + (m_centred ? 0 : 2); }

int gui_fancyslider::clampposition(int64_t p) const {
    // A range that ends before it starts holds only its minimum.
    if (m_maximum < m_minimum) return m_minimum;
    return int(std::clamp<int64_t>(p, m_minimum, m_maximum));
}

int gui_fancyslider::positionat(int at) const {
    const int64_t span = range();
    const int mw = along(m_images[GUI_SLIDER_MARKER]);
    const int tw = (isvertical() ? getheight() : getwidth()) - mw;
    // No room for the marker to travel: the minimum.
    if (tw <= 0) return clampposition(m_minimum);
    // Half a position's width, in pixels, but no more than half a pixel: with more positions
    // than pixels a larger allowance would pull the value away from the marker under the
    // pointer, so that a drag crept and the far end could not be reached.
    const double half = std::min(double(span) / tw * 0.5, 0.5);
    const double v = double(span) * (at - mw / 2 - half) / tw;
    return clampposition(int64_t(m_minimum) + int64_t(std::trunc(v)));
}

int gui_fancyslider::mousemove(int x, int y) {
    m_position = positionat(isvertical() ? y : x);
    if (m_parent) m_parent->oncommand(this, GUI_CMD_MOVED, 0);
    // What lies under the marker's old place repaints too.
    invalidatewindow(gui_repaintframes);
    return 0;
}

int gui_fancyslider::lbuttondown(int x, int y) {
    gui_window::lbuttondown(x, y);
    return mousemove(x, y);
}

int gui_fancyslider::click(int, int) {
    if (m_parent) m_parent->oncommand(this, GUI_CMD_MOVED, 0);
    return 0;
}

void gui_fancyslider::drawpart(gui_sliderpart p, const uti_rect& r) {
    m_images[p].setrect(r);
    m_images[p].draw(r.left, r.top, -1, false, nullptr);
}

int gui_fancyslider::wm_paint(int x, int y) {
    for (spr_sprite* s : m_parts)
        if (!s) return -1;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    const int a0 = isvertical() ? r.top : r.left, a1 = isvertical() ? r.bottom : r.right;
    const int c0 = isvertical() ? r.left : r.top, c1 = isvertical() ? r.right : r.bottom;
    const gui_image& tl = m_images[GUI_SLIDER_TOPLEFT];
    const gui_image& br = m_images[GUI_SLIDER_BOTTOMRIGHT];
    const int f = std::max({across(m_images[GUI_SLIDER_BODY]), across(tl), across(br)});
    const int t = c0 + (c1 - c0 - f) / 2;

    drawpart(GUI_SLIDER_TOPLEFT, torect(a0, t, a0 + along(tl), t + f));
    drawpart(GUI_SLIDER_BOTTOMRIGHT, torect(a1 - along(br), t, a1, t + f));
    // A slider shorter than its two ends has no body to show.
    const int b0 = a0 + along(tl), b1 = a1 - along(br);
    if (b1 > b0) drawpart(GUI_SLIDER_BODY, torect(b0, t, b1, t + f));

    const int mw = along(m_images[GUI_SLIDER_MARKER]);
    const int k0 = a0 + mw / 2, k1 = a1 - mw / 2;
    m_track = torect(k0, c0, k1, c1);
    if (a1 - a0 < mw) return 0;
    const int64_t span = range();
    // An empty range keeps the marker at the start of its travel.
    int64_t m = k0 + (span > 0 ? int64_t(k1 - k0) * (int64_t(m_position) - m_minimum) / span : 0);
    if (m_centred)
        m -= mw / 2;
    else
        m = std::clamp<int64_t>(m, a0, int64_t(a1) - mw);
    const int mx = gui_clampcoordinate(m);
    drawpart(GUI_SLIDER_MARKER, torect(mx, c0, mx + mw, c1));
    return 0;
}
