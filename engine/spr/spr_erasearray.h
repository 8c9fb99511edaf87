#pragma once
#include <memory>
#include <vector>

#include "engine/spr/spr_eraser.h"

class spr_sprite;

// A set of erasers used in turn (round robin), so that an object drawn every frame can put
// back the backgrounds of its last few positions across page flips.
class spr_erasearray {
public:
    spr_erasearray() = default;
    ~spr_erasearray() = default;
    spr_erasearray(const spr_erasearray&) = delete;
    spr_erasearray& operator=(const spr_erasearray&) = delete;

    // Replaces the erasers by n new ones of width x height; 0, or -1 when one could not be made.
    int createarray(int n, int width, int height, vga_manager* vga, const uti_string& name);
    int createforsprite(int n, const spr_sprite* sprite, vga_manager* vga, const uti_string& name);
    void clear();
    void setvga(vga_manager* vga);
    void restoreall(const spr_erasersource* source = nullptr);
    // 0 saves again under every eraser's saved rectangle; any other flag does nothing.
    void saveall(int flag);
    void resetindex() { m_next = 0; }
    // The eraser at the next index, which then advances (wrapping); null when empty.
    spr_eraser* next();
    // Becomes a copy of the other array: its next index and erasers of the same size and
    // saved rectangle, each with a surface of its own.
    int copy(const spr_erasearray& other);

    int getcount() const { return static_cast<int>(m_erasers.size()); }
    spr_eraser* get(int i) const {
        return i >= 0 && i < getcount() ? m_erasers[static_cast<size_t>(i)].get() : nullptr;
    }
    int getnextindex() const { return m_next; }

private:
    int m_next = 0;
    std::vector<std::unique_ptr<spr_eraser>> m_erasers;
};
