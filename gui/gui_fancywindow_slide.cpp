// gui_fancywindow: sliding in from a screen edge or out to one, drawn as a snapshot.
#include <algorithm>

#include "engine/snd/snd_soundeffect.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "platform/video/clipper.h"
#include "platform/video/surface.h"

namespace {

// Way-points of a slide are approached like plain ones and keep their mode.
constexpr int slidepointmode = 3;
constexpr int sides = 4;

// A surface without a clipper refuses blits that reach past its edges; the snapshot clips them
// to itself instead, so that a child hanging over the frame still draws its visible part.
void cliptoitself(vga_manager& display, vga_surface& surface) {
    std::shared_ptr<plat::Clipper> clipper;
    if (!display.getdirectdraw() || display.getdirectdraw()->create_clipper(clipper) != plat::vr::ok) return;
    clipper->set_clip_list({plat::Rect{0, 0, surface.getwidth(), surface.getheight()}});
    surface.getsurface()->set_clipper(clipper);
}

} // namespace

int gui_fancywindow::startanimation(int mode) {
    fillmanagers();
    if (m_slidecounter != 0) cancelslide();
    if (mode == GUI_SLIDE_IN_ANY) mode = GUI_SLIDE_IN_LEFT + uti_random(sides);
    if (mode == GUI_SLIDE_OUT_ANY) mode = GUI_SLIDE_OUT_LEFT + uti_random(sides);
    if (!m_display) return -1;

    const gui_frameborders b = getframeborders();
    const int64_t w = int64_t(getwidth()) + b.left + 2 * b.right, h = int64_t(getheight()) + b.top + 2 * b.bottom;
    if (w <= 0 || h <= 0 || w > maxsnapshotside || h > maxsnapshotside) {
        uti_log(3, "\ngui_fancywindow::startanimation: no snapshot of %lld x %lld pixels.", (long long)w, (long long)h);
        return -1;
    }
    auto snapshot = std::make_unique<vga_surface>();
    if (snapshot->create(m_display->getdirectdraw(), int(w), int(h), 0, "gui_fancywindow::startanimation") < 0)
        return -1;
    snapshot->setcolorkey(snapshotkey, snapshotkey);
    cliptoitself(*m_display, *snapshot);
    snapshot->solidrect(0, 0, int(w) - 1, int(h) - 1, 0, nullptr);

    // The window's rect lands at (left border, top border) of the snapshot. The plain drawing
    // is used, which draws also while a slide runs.
    setdirty(gui_repaintframes);
    vga_surface* previous = m_display->getactivesurface();
    m_display->setactivesurface(snapshot.get());
    gui_window::drawtree(b.left - m_rect.left, b.top - m_rect.top, 1);
    if (previous) m_display->setactivesurface(previous);

    const uti_rect& screen = m_display->getscreenrect();
    const uti_point rest(m_rect.left - b.left + 1, m_rect.top - b.top);
    const uti_point offscreen[sides] = {
        uti_point(int(-w - offscreengap), rest.y),
        uti_point(screen.right - screen.left + offscreengap, rest.y),
        uti_point(rest.x, int(-h - offscreengap)),
        uti_point(rest.x, screen.bottom - screen.top + offscreengap),
    };
    uti_point start, end;
    m_slideout = 0;
    if (mode >= GUI_SLIDE_IN_LEFT && mode <= GUI_SLIDE_IN_BOTTOM) {
        start = offscreen[mode - GUI_SLIDE_IN_LEFT];
        end = rest;
    } else if (mode >= GUI_SLIDE_OUT_LEFT && mode <= GUI_SLIDE_OUT_BOTTOM) {
        start = rest;
        end = offscreen[mode - GUI_SLIDE_OUT_LEFT];
        m_slideout = 1;
    }
    m_mover.clear();
    m_mover.m_x = start.x;
    m_mover.m_y = start.y;
    m_mover.addpoint(start.x, start.y, slidespeed, slidepointmode);
    m_mover.addpoint(end.x, end.y, slidespeed, slidepointmode);

    if (m_slideerasers.createarray(slideerasers, int(w), int(h), m_display, "window animation") < 0) {
        m_slideerasers.clear();
        m_slideout = 0;
        return -1;
    }
    m_snapshot = std::move(snapshot);
    m_slidecounter = slidecountdown;
    gui_module* module = gui_module::get();
    if (module) module->addsliding(this);
    if (snd_soundeffect* sound = module ? module->getslidesound() : nullptr) sound->play();
    return 0;
}

void gui_fancywindow::cancelslide() {
    m_slideerasers.restoreall();
    releaseslide();
    m_slideout = 0;
}

void gui_fancywindow::releaseslide() {
    m_snapshot.reset();
    m_slideerasers.clear();
    m_slidecounter = 0;
    if (gui_module* module = gui_module::get()) module->removesliding(this);
}

void gui_fancywindow::sliderestore() {
    if (m_slidecounter != 0) m_slideerasers.restoreall();
}

void gui_fancywindow::slideadvance() {
    if (!m_snapshot) return;
    // The frame that reaches the last way-point still moves; the count down starts on the next.
    if (m_slidecounter >= slidecountdown && m_mover.getpointcount() > 0) {
        m_mover.step(0);
        m_sliderect = uti_rect(m_mover.m_x, m_mover.m_y, m_mover.m_x + m_snapshot->getwidth(),
                               m_mover.m_y + m_snapshot->getheight());
        return;
    }
    m_slidecounter = std::max(m_slidecounter - 1, 0);
    if (m_slidecounter > 0) return;
    slidedraw();
    invalidatewindow(gui_repaintframes);
    // The snapshot rests one pixel right of the window and has corners the window leaves
    // uncovered: the parent repaints what it last covered.
    if (m_parent) m_parent->setdirty(gui_repaintframes);
    const bool out = m_slideout != 0;
    releaseslide();
    m_slideout = 0;
    // Detached, not deleted: the window's owner decides what becomes of it.
    if (out && m_parent) m_parent->removechild(this);
}

void gui_fancywindow::slidesave() {
    if (m_slidecounter < slidecountdown || !m_display) return;
    if (spr_eraser* e = m_slideerasers.next()) e->save(m_display->getbackbuffer(), m_sliderect, 0);
}

void gui_fancywindow::slidedraw() {
    if (!m_snapshot || !m_display) return;
    m_display->blt(m_snapshot.get(), uti_rect(0, 0, m_snapshot->getwidth(), m_snapshot->getheight()), m_sliderect, 0);
}
