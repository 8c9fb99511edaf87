/*
 * Keeps a list of erasers and hands them out in rotation through next(). createarray() and copy()
 * rebuild the list from empty, while the other calls pass one operation on to each eraser. m_next
 * is the shared position in the rotation.
 */
#include "engine/spr/spr_erasearray.h"

#include <new>

#include "engine/spr/spr_sprite.h"

int spr_erasearray::createarray(int n, int width, int height, vga_manager* vga, const uti_string& name) {
    clear();
    try {
        for (int i = 0; i < n; ++i) {
            auto e = std::make_unique<spr_eraser>();
            e->setvga(vga);
            // An eraser whose surface cannot be made stays in the array without one.
            e->createsurface(width, height, name);
            m_erasers.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves an empty array, not a shorter one.
        clear();
        return -1;
    }
    m_next = 0;
    return 0;
}

int spr_erasearray::createforsprite(int n, const spr_sprite* sprite, vga_manager* vga, const uti_string& name) {
    if (!sprite) return -1;
    return createarray(n, sprite->getwidth(), sprite->getheight(), vga, name);
}

void spr_erasearray::clear() {
    m_erasers.clear();
    m_next = 0;
}

void spr_erasearray::setvga(vga_manager* vga) {
    for (auto& e : m_erasers) e->setvga(vga);
}

void spr_erasearray::restoreall(const spr_erasersource* source) {
    for (auto& e : m_erasers) e->restore(source);
}

void spr_erasearray::saveall(int flag) {
    if (flag) return;
    // Erasers without a source have nothing to read from and are skipped. The flag 0 makes each
    // save copy pixels, even where the earlier save recorded only the rectangle.
    for (auto& e : m_erasers)
        if (e->getsource()) e->save(e->getsource(), e->getrect(), 0);
}

spr_eraser* spr_erasearray::next() {
    if (m_erasers.empty()) return nullptr;
    if (m_next < 0 || m_next >= getcount()) m_next = 0;
    spr_eraser* e = m_erasers[static_cast<size_t>(m_next)].get();
    // With 3 erasers the index runs 0, 1, 2, 0.
    m_next = m_next + 1 >= getcount() ? 0 : m_next + 1;
    return e;
}

int spr_erasearray::copy(const spr_erasearray& other) {
    // Without this test, clear() would destroy the erasers about to be copied.
    if (&other == this) return 0;
    clear();
    try {
        for (const auto& o : other.m_erasers) {
            auto e = std::make_unique<spr_eraser>();
            e->copyfrom(*o);
            m_erasers.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        clear();
        return -1;
    }
    m_next = other.m_next;
    return 0;
}
