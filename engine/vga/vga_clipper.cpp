/*
 * Keeps an ordered stack of rectangles and turns it into the clip list of a platform clipper.
 * push() and pop() change the stack and rebuild the list only when asked, so several changes can
 * share one rebuild. reset() starts again from the manager's screen rectangle, so the manager must
 * be set first.
 */
#include "engine/vga/vga_clipper.h"

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/region.h"

// A full stack is left unchanged and gives -1; the matching pop() would then remove an older
// entry.
int vga_clipper::push(const uti_rect& r, int mode, int apply) {
    if (m_count >= MAX_RECTS) {
        uti_log(3, "vga_clipper: Clip stack exceeded! Increase MAX_RECTS value.");
        return -1;
    }
    m_entries[m_count] = entry{r.left, r.top, r.right, r.bottom, mode};
    ++m_count;
    if (apply) this->apply();
    return 0;
}

uti_rect vga_clipper::pop(int apply) {
    // The base entry stays: popping it would let the next push replace the base itself.
    if (m_count > 1) {
        // The caller gets the rectangle just removed, not the one now on top.
        const entry e = m_entries[--m_count];
        if (apply) this->apply();
        return uti_rect(e.left, e.top, e.right, e.bottom);
    }
    uti_log(3, "vga_clipper: over-popped clip stack!");
    if (apply) this->apply();
    const entry& b = m_entries[0];
    return uti_rect(b.left, b.top, b.right, b.bottom);
}

int vga_clipper::reset(int apply) {
    if (m_clipper) m_clipper->bind_window(false);
    m_count = 0;
    this->apply();
    if (m_manager) push(m_manager->getscreenrect(), CLIP_UNION, 1);
    if (apply) this->apply();
    return 0;
}

int vga_clipper::apply() {
    if (!m_clipper || !m_manager) return -1;
    const entry& base = m_entries[0];
    plat::Region& region = m_region;
    region.reset(plat::Rect{base.left, base.top, base.right, base.bottom});
    // The base's mode is never looked at. Order matters: a union after an exclude brings the
    // excluded area back.
    for (int i = 1; i < m_count; ++i) {
        const entry& e = m_entries[i];
        const plat::Rect r{e.left, e.top, e.right, e.bottom};
        switch (e.mode) {
        case CLIP_UNION: region.unite(r); break;
        case CLIP_EXCLUDE: region.subtract(r); break;
        case CLIP_INTERSECT: region.intersect(r); break;
        default:
            uti_log(3, "\nvga_clipper::apply: unknown CLIP MODE flag: %d", e.mode);
            region.unite(r);
            break;
        }
    }
    return m_clipper->set_clip_list(region.rects()) == plat::vr::ok ? 0 : -1;
}
