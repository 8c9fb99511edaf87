#pragma once
#include <cstdint>
#include "engine/spr/spr_erasearray.h"

class vga_manager;
class vga_surface;

// The eraser array of an effect or a message line, used round robin, which knows which of its
// erasers hold a background saved since it was last told to forget: a pooled effect that comes
// back, or a save that found nothing on the screen, never puts back a stale picture.
class game_erasers {
public:
    // n erasers of width x height named "eraser:<name>"; 0, or -1 when they cannot be made.
    int create(int n, int width, int height, vga_manager* vga, const char* name);
    // The next eraser saves the rectangle from the surface; one too small for it is made larger
    // first (and the others forget what they held). 0, or -1 when nothing was saved.
    int save(vga_surface* from, const uti_rect& rect);
    // Every eraser that holds a background puts it back.
    void restore();
    // Every eraser that holds a background saves again at its rectangle.
    void refresh();
    // Nothing is held any more; the next save uses the first eraser.
    void forget();

    bool holdsany() const { return valid_ != 0; }
    int getcount() const { return array_.getcount(); }
    spr_erasearray& array() { return array_; }

private:
    spr_erasearray array_;
    uint32_t valid_ = 0; // bit i: eraser i holds a background
    vga_manager* vga_ = nullptr;
    const char* name_ = "";
};
