/*
 * Saves a rectangle of a surface into an eraser's own surface and later draws it back at the same
 * place. createsurface() needs the manager from setvga() and fixes the largest size a save can
 * hold. save() records the rectangle, source and flags that restore() then relies on. restore()
 * draws from the own surface or, when the caller gives one, from another surface that holds the
 * background.
 */
#include "engine/spr/spr_eraser.h"

#include <algorithm>
#include <cstring>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"

spr_eraser::spr_eraser() : m_surface(std::make_unique<vga_surface>()) {}

spr_eraser::~spr_eraser() {
    m_surface->release();
    m_width = m_height = -1;
}

int spr_eraser::createsurface(int width, int height, const uti_string& name) {
    if (!m_vga) return -1;
    uti_string surfacename;
    surfacename.format("eraser:%s", name.c_str());
    if (m_surface->create(m_vga->getdirectdraw(), width, height, 0, surfacename) < 0) {
        uti_log(3, "\nspr_eraser::createsurface: m_surface.create failed!");
        return -1;
    }
    m_surface->setcolorkey(255, 255);
    // Set only after the surface exists, so a width and height of -1 mean that there is none.
    m_width = width;
    m_height = height;
    m_surface->restore();
    return 0;
}

int spr_eraser::recreate() {
    uti_string name;
    name.format("R:%s", m_surface->getname().c_str());
    // Size and name are taken before the release, since the next lines reset the size and
    // createsurface() needs the old values.
    const int w = m_width, h = m_height;
    m_surface->release();
    m_width = m_height = -1;
    createsurface(w, h, name);
    return 0;
}

int spr_eraser::save(vga_surface* source, const uti_rect& rect, int flags) {
    if (!m_vga) return -1;
    // A copy, because the caller may pass this eraser's own m_rect, as saveall() does.
    uti_rect r = rect;
    // A reversed rectangle is put the right way round before it is cut, so that a rectangle
    // wholly off the screen stays empty instead of turning into one with negative corners.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (!(flags & SPR_ERASER_RECTONLY)) {
        // The size limit comes before the screen cut and counts from the left edge, on screen or
        // not. With a width of 50, a rectangle from -10 to 60 becomes -10 to 40, then 0 to 40
        // after the cut.
        if (r.right - r.left > m_width) r.right = r.left + m_width;
        if (r.bottom - r.top > m_height) r.bottom = r.top + m_height;
    }
    const uti_rect& screen = m_vga->getscreenrect();
    r.left = std::max(r.left, screen.left);
    r.top = std::max(r.top, screen.top);
    r.right = std::min(r.right, screen.right);
    r.bottom = std::min(r.bottom, screen.bottom);
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return -1;
    if (!(flags & SPR_ERASER_RECTONLY) && !source) return -1;
    // Nothing is recorded before this point, so a refused save keeps the previous rectangle and
    // source.
    m_rect = r;
    m_source = source;
    m_saveflags = flags;
    if (!(flags & SPR_ERASER_RECTONLY)) {
        vga_surface* previous = m_vga->getactivesurface();
        // The blit draws into the active surface, so the eraser's own is made active for the copy
        // and the previous one is put back afterwards.
        m_vga->setactivesurface(m_surface.get());
        m_vga->blt(source, r, uti_rect(0, 0, r.right - r.left, r.bottom - r.top), 1);
        if (previous) m_vga->setactivesurface(previous);
    }
    return 0;
}

int spr_eraser::restore(const spr_erasersource* source) {
    // m_source also serves as the mark that a save took place, even when the picture comes from
    // the source given here.
    if (!m_source || !m_vga) return -1;
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (w == 0 && h == 0) return -1;
    uti_rect src;
    vga_surface* from = nullptr;
    if (source && source->surface) {
        // Screen coordinates become coordinates of the given surface: with x at 100, a saved span
        // of 120 to 150 is read from 20 to 50.
        from = source->surface;
        src = uti_rect(m_rect.left - source->x, m_rect.top - source->y, m_rect.right - source->x,
                       m_rect.bottom - source->y);
        src.right = std::min(src.right, from->getwidth());
        src.bottom = std::min(src.bottom, from->getheight());
    } else {
        from = m_surface.get();
        // The part of the own surface that the save filled.
        src = uti_rect(0, 0, w, h);
    }
    if (src.right - src.left == 0 || src.bottom - src.top == 0) return -1;
    // On -4 the eraser gets a fresh surface without the old picture, and the call still returns 0.
    if (m_vga->blt(from, src, m_rect, 1) == -4) recreate();
    return 0;
}

int spr_eraser::copyfrom(const spr_eraser& other) {
    m_vga = other.m_vga;
    m_saveflags = other.m_saveflags;
    m_rect = other.m_rect;
    // The new surface holds no picture yet, so restore() refuses until this eraser has made a save
    // with a source.
    m_source = nullptr;
    m_surface->release();
    m_width = m_height = -1;
    if (other.m_width < 0 || other.m_height < 0) return 0;
    // Named as the other's surface, without its "eraser:" prefix (createsurface adds it back).
    uti_string name = other.m_surface->getname();
    if (name.find("eraser:") == 0) name = name.mid(7);
    return createsurface(other.m_width, other.m_height, name);
}
