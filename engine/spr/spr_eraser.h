#pragma once
#include <cstdint>
#include <memory>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class vga_manager;
class vga_surface;

// Save flags of an eraser.
enum spr_eraserflags : int {
    SPR_ERASER_RECTONLY = 1, // record the rectangle only; the background comes from a source later
};

// Where a restore takes its picture from instead of the eraser's own surface: a surface whose
// (0, 0) lies at (x, y) of the screen.
struct spr_erasersource {
    vga_surface* surface = nullptr;
    int x = 0;
    int y = 0;
};

// One saved rectangle of the screen in a surface of its own, put back later.
class spr_eraser {
public:
    spr_eraser();
    ~spr_eraser();
    spr_eraser(const spr_eraser&) = delete;
    spr_eraser& operator=(const spr_eraser&) = delete;

    int createsurface(int width, int height, const uti_string& name);
    int save(vga_surface* source, const uti_rect& rect, int flags);
    int restore(const spr_erasersource* source = nullptr);
    // A fresh surface after loss; the saved picture is gone.
    int recreate();
    void setvga(vga_manager* vga) { m_vga = vga; }
    // Takes size, flags, manager and saved rectangle of another eraser, with a surface of its own.
    int copyfrom(const spr_eraser& other);

    int getwidth() const { return m_width; }
    int getheight() const { return m_height; }
    int getsaveflags() const { return m_saveflags; }
    vga_surface* getsource() const { return m_source; }
    vga_manager* getvga() const { return m_vga; }
    const uti_rect& getrect() const { return m_rect; }
    vga_surface* getsurface() const { return m_surface.get(); }

private:
    int32_t m_width = -1, m_height = -1;
    int32_t m_saveflags = 0;
    vga_surface* m_source = nullptr;
    vga_manager* m_vga = nullptr;
    uti_rect m_rect;
    std::unique_ptr<vga_surface> m_surface;
};
