#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"

// Create flags of a surface.
enum vga_surfaceflags : uint8_t {
    VGA_SURF_SYSMEM = 1,  // system memory instead of video memory
    VGA_SURF_3D = 2,      // a 3D render target
    VGA_SURF_TEXTURE = 4, // a 3D texture
    VGA_SURF_PRIMARY = 8, // the primary surface; its size is the display's
};

// One display surface: its device surface, size, pixel format, colour key and name. Every
// surface that holds a device surface is in the program-wide surface list.
class vga_surface {
public:
    vga_surface();
    vga_surface(plat::VideoDevice* dd, int width, int height, uint8_t flags, const uti_string& name);
    ~vga_surface();
    vga_surface(const vga_surface&) = delete;
    vga_surface& operator=(const vga_surface&) = delete;

    int create(plat::VideoDevice* dd, int width, int height, uint8_t flags, const uti_string& name);
    // From a description (the primary surfaces).
    int create(plat::VideoDevice* dd, const plat::SurfaceRequest& desc, const uti_string& name);
    // Takes this surface's attached surface (the flip chain's back buffer) into target.
    int createattached(uint32_t caps, vga_surface& target, const uti_string& name);
    int attach(std::shared_ptr<plat::Surface> surface, const uti_string& name);
    int release();
    int restore();
    bool islost() const;
    int isingfxmem() const;
    int setcolorkey(uint32_t low, uint32_t high);
    int memtosurface(const uint32_t* pixels, int width, int height, uint32_t key);
    void tint(uint32_t colour, float percentage);
    // Inclusive rectangle; the clip rectangle (right and bottom exclusive) is optional.
    int solidrect(int left, int top, int right, int bottom, uint32_t colour, const uti_rect* clip);
    // Whole-surface lock with wait; null on failure (logged).
    uint8_t* locksurface(int32_t* pitch);
    int unlocksurface(void* p);

    // 0x00BBGGRR to this surface's pixel format and back.
    uint32_t convertcolor(uint32_t colour) const;
    uint32_t pixeltocolor(uint32_t pixel) const;

    plat::Surface* getsurface() const { return m_thesurface.get(); }
    const std::shared_ptr<plat::Surface>& getsharedsurface() const { return m_thesurface; }
    int getbackbuffercount() const { return m_backbuffercount; }
    int32_t getwidth() const { return m_width; }
    int32_t getheight() const { return m_height; }
    uint32_t getredmask() const { return m_rmask; }
    uint32_t getgreenmask() const { return m_gmask; }
    uint32_t getbluemask() const { return m_bmask; }
    int32_t getbpp() const { return m_bpp; }
    uint8_t getredbits() const { return m_rbits; }
    uint8_t getgreenbits() const { return m_gbits; }
    uint8_t getbluebits() const { return m_bbits; }
    uint32_t getcolorkeylow() const { return m_keylow; }
    uint32_t getcolorkeyhigh() const { return m_keyhigh; }
    bool hastexture() const { return m_texture; }
    const uti_string& getname() const { return m_name; }
    uint8_t getflags() const { return m_flags; }

    // The surfaces that hold a device surface, in registration order.
    static const std::vector<vga_surface*>& surfacelist();

private:
    void readcaps();
    void enlist();
    void delist();

    std::shared_ptr<plat::Surface> m_thesurface;
    int m_backbuffercount = 0;
    int32_t m_height = 0, m_width = 0;
    uint32_t m_rmask = 0, m_gmask = 0, m_bmask = 0;
    int32_t m_bpp = 0;
    uint8_t m_rbits = 0, m_gbits = 0, m_bbits = 0;
    uint32_t m_keylow = 0, m_keyhigh = 0;
    bool m_texture = false;
    uti_string m_name;
    uint8_t m_flags = 0;
};
