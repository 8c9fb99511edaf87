#pragma once
#include <cstdint>
#include <memory>

#include "engine/uti/uti_rect.h"

class vga_manager;
class vga_surface;

// Sprite load flags, kept in the sprite and in each frame.
enum spr_loadflags : int {
    SPR_LOAD_PATH = 1,   // the name opens through the archive layer by itself
    SPR_LOAD_SYSMEM = 2, // frame surfaces in system memory
    SPR_LOAD_APPEND = 8, // append the frames to those already in the sprite
    SPR_LOAD_3D = 0x10,  // drawn through the 3D layer: power-of-two texture surfaces
};

// Sprite draw modes; every value not listed draws as DRAWMODE_UPPERLEFT.
enum spr_drawmode : int {
    DRAWMODE_UPPERLEFT = 1,
    DRAWMODE_CENTER = 2,
    DRAWMODE_TILE = 4,
    DRAWMODE_STRETCH = 8,
    DRAWMODE_CENTERFIT = 16,
};

// Blend modes of the 3D draw; every value not listed blends normally.
enum spr_blendmode : int {
    BLENDMODE_ADD = 1,    // adds light
    BLENDMODE_DARKEN = 2, // darkens what is below
    BLENDMODE_NORMAL = 3,
};

// The smallest power of two not below n, at least 2 (n is bounded by the loader).
int spr_nextpow2(int n);

// One picture of a sprite on a surface of its own, with its offset, delay and stretch.
class spr_spriteframe {
public:
    spr_spriteframe();
    ~spr_spriteframe();
    spr_spriteframe(const spr_spriteframe&) = delete;
    spr_spriteframe& operator=(const spr_spriteframe&) = delete;

    // Resets the frame around a new, empty surface. Negative surface sizes mean W x H.
    void init(int width, int height, int loadflags, uint32_t colourkey, int surfacewidth, int surfaceheight);
    int createappropriatesurface(vga_surface& target, int width, int height, int surfacewidth, int surfaceheight,
                                 int loadflags, vga_manager* vga, uint32_t colourkey);
    // A new surface for the frame (its pixels are the caller's business), stretched again
    // when a stretch size is recorded.
    int createsurface(vga_manager* vga);
    int resize(int newwidth, int newheight, vga_manager* vga);
    int tint(uint32_t colour, float percentage);
    int copyfrom(const spr_spriteframe& other, vga_manager* vga);
    // Places the frame by the draw mode around its destination rectangle and blits it onto
    // the active surface: 0, or -1 without a display.
    int draw(vga_manager* vga, int drawmode, int opaque);

    const uti_rect& getrect() const { return m_destrect; }
    void setrect(const uti_rect& r) { m_destrect = r; }
    vga_surface* getsurface() const { return m_surface.get(); }
    bool islost() const;

    int getwidth() const { return m_width; }
    int getheight() const { return m_height; }
    int getxoffset() const { return m_xoffset; }
    int getyoffset() const { return m_yoffset; }
    int getdelay() const { return m_delay; }
    int getloadflags() const { return m_loadflags; }
    const int32_t* getfilerect() const { return m_filerect; }
    int gettransparency() const { return m_transparency; }
    int getstretchwidth() const { return m_stretchwidth; }
    int getstretchheight() const { return m_stretchheight; }
    int getsurfacewidth() const { return m_surfacewidth; }
    int getsurfaceheight() const { return m_surfaceheight; }
    uint32_t getcolourkey() const { return m_colourkey; }

    void setoffsets(int x, int y) { m_xoffset = x, m_yoffset = y; }
    void setdelay(int d) { m_delay = d; }
    // The key the frame records for a later stretch or copy; the surface's own key stays.
    void setcolourkey(uint32_t key) { m_colourkey = key; }
    void settransparency(int t) { m_transparency = t < 0 ? 0 : t > 100 ? 100 : t; }
    void setfilerect(const int32_t r[4]) {
        for (int i = 0; i < 4; ++i) m_filerect[i] = r[i];
    }

private:
    std::unique_ptr<vga_surface> m_surface;
    uti_rect m_destrect;
    int32_t m_width = 0, m_height = 0;
    int32_t m_xoffset = 0, m_yoffset = 0, m_delay = 0;
    int32_t m_loadflags = 0;
    int32_t m_filerect[4] = {};
    int32_t m_transparency = 100;
    int32_t m_stretchwidth = -1, m_stretchheight = -1;
    int32_t m_surfacewidth = 0, m_surfaceheight = 0;
    uint32_t m_colourkey = 0;
};
