#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/uti/uti_rect.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_displaydriver.h"
#include "engine/vga/vga_gammamanager.h"
#include "engine/vga/vga_gfxcaps.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/video_device.h"
#include "platform/video/window.h"

// Init flags.
enum vga_initflags : int {
    VGA_FULLSCREEN = 1, // exclusive, with a flip chain; clear = window
    VGA_BESTDEPTH = 2,  // full screen: the deepest of 32, 24, 16, 8 not below the request
    VGA_KEEPWINDOW = 4, // window: leave the window's size and position alone
    VGA_3DBUFFERS = 8,  // front and back buffers are 3D render targets
};

// Thrown by the constructor when the display cannot be set up: there is no display to run on.
class vga_initerror : public std::runtime_error {
public:
    explicit vga_initerror(int code) : std::runtime_error("display init failed"), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// The one display of the program: device, front and back buffers, clip stacks, gamma, and
// the drawing primitives every other layer uses.
class vga_manager {
public:
    // Called with 0 before the buffers are released for a re-init and with 1 after it (with
    // the new buffers in place), so that the 3D layer can let go of the old back buffer.
    using reinithook = std::function<void(int stage)>;

    vga_manager(int width, int height, int depth, int flags, plat::Window* window);
    ~vga_manager();
    vga_manager(const vga_manager&) = delete;
    vga_manager& operator=(const vga_manager&) = delete;

    int init(int width, int height, int depth, int flags, plat::Window* window);

    int setactivesurface(vga_surface* surf);
    vga_surface* getactivesurface() const { return m_active; }
    vga_surface* getbackbuffer() { return &m_back; }
    vga_surface* getfrontbuffer() { return &m_front; }
    plat::VideoDevice* getdirectdraw() const { return m_dd.get(); }

    // Text on the active surface: 0; -1 the surface could not be had for text (nothing drawn);
    // -2 it could not be handed back after drawing.
    int vgaprint(const char* text, int x, int y, uint32_t colour);
    int vgaprintf(int x, int y, uint32_t colour, const char* fmt, ...) __attribute__((format(printf, 5, 6)));
    int hline(int x1, int x2, int y, uint32_t colour);
    int vline(int y1, int y2, int x, uint32_t colour);
    int box(int left, int top, int right, int bottom, uint32_t colour);
    int filledbox(int left, int top, int right, int bottom, uint32_t fillcolour, uint32_t bordercolour);
    int solidrect(int left, int top, int right, int bottom, uint32_t colour);

    int flip();
    int clearscreen(uint32_t colour);
    int restore();
    int fliptogdi();
    int blt(vga_surface* src, const uti_rect& srcrect, const uti_rect& dstrect, int flags);
    int setmode(int width, int height, int depth);
    int togglefullscreen();
    void printsurfacestats(int first, int last);

    const uti_rect& getscreenrect() const { return m_screenrect; }
    int getdepth() const { return m_depth; }
    int getflags() const { return m_flags; }
    bool isfullscreen() const { return m_fullscreen != 0; }
    // The client area's position on the front buffer. The front buffer here is the client
    // area itself, so the window's move handler should keep (0, 0).
    void setwindoworigin(int x, int y) { m_originx = x, m_originy = y; }
    int getwindoworiginx() const { return m_originx; }
    int getwindoworiginy() const { return m_originy; }
    vga_clipper& getfrontclipper() { return m_frontclipper; }
    vga_clipper& getbackclipper() { return m_backclipper; }
    vga_gammamanager& getgammamanager() { return m_gamma; }
    vga_gfxcaps& getgfxcaps() { return m_caps; }
    const vga_displaydriverarray& getdrivers() const { return m_drivers; }
    plat::Window* getwindow() const { return m_window; }
    void setreinithook(reinithook hook) { m_reinithook = std::move(hook); }

private:
    void releaseall();
    int reinit(int width, int height, int depth, int flags, const char* who);

    vga_displaydriverarray m_drivers;
    plat::Window* m_window = nullptr;
    std::shared_ptr<plat::VideoDevice> m_dd;
    vga_surface* m_active = nullptr;
    vga_surface m_front, m_back;
    vga_clipper m_frontclipper, m_backclipper;
    int m_depth = 0;
    int m_flags = 0;
    int m_originx = 0, m_originy = 0;
    uti_rect m_screenrect;
    vga_gfxcaps m_caps;
    uint8_t m_fullscreen = 0;
    vga_gammamanager m_gamma;
    reinithook m_reinithook;
};

// Presents the back buffer of the display that exists; -1 when there is none.
int vga_flip();
