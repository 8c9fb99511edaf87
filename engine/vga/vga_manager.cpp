/*
 * Owns the display: the device, its front and back surfaces, their clippers and the gamma control.
 * init() builds these in order and releaseall() takes the device and surfaces down; setmode() and
 * togglefullscreen() run both through reinit(). Drawing goes to the active surface, which is the
 * back buffer after each successful init(), and flip() brings the back buffer to the screen. The
 * screen rectangle, depth and flags describe the current mode and are what reinit() returns to
 * when a new mode fails.
 */
#include "engine/vga/vga_manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "platform/video/video_system.h"

namespace {

// The manager that vga_flip() uses. It is set only once a constructor has succeeded, and is not
// owned here.
vga_manager* g_display = nullptr;

// Text for the negative results of init(); a code not listed gives an empty string, so it can
// always be printed.
const char* init_text(int code) {
    switch (code) {
    case -1: return "\nDirectDrawCreate failed";
    case -2: return "\nvga_dd->SetCooperativeLevel failed";
    case -3: return "\nSetDisplayMode doesn't return DD_OK - bad x/y size or color depth";
    case -4: return "\ncouldn't create front surface";
    case -5: return "\ncouldn't get pointer to back surface";
    case -8: return "\nvga_dd isn't NULL (vga_init has already been called)";
    case -12: return "\ncouldn't get surface capabilities";
    default: return "";
    }
}

} // namespace

int vga_flip() {
    if (!g_display) return -1;
    return g_display->flip();
}

vga_manager::vga_manager(int width, int height, int depth, int flags, plat::Window* window) {
    m_frontclipper.setmanager(this);
    m_backclipper.setmanager(this);
    m_frontclipper.clear();
    m_backclipper.clear();
    m_caps.clear();
    std::vector<plat::DriverInfo> drivers;
    if (plat::video().enumerate(drivers) == plat::vr::ok)
        for (const plat::DriverInfo& d : drivers) vga_displaydriverarray_enumerate(d, m_drivers);
    // The 3D flag is added here once; init() stores it in m_flags, so later mode changes through
    // setmode() and togglefullscreen() keep it.
    int rc = init(width, height, depth, flags | VGA_3DBUFFERS, window);
    if (rc < 0) {
        uti_log(3, "Unable to set graphics mode %dx%dx%d, error code %d!", width, height, depth, rc);
        uti_log(3, "%s", init_text(rc));
        // The destructor does not run when a constructor throws, so the device and display mode
        // must be given back here.
        releaseall();
        // Without a display the program cannot run; the frame reports it and ends.
        throw vga_initerror(rc);
    }
    g_display = this;
}

vga_manager::~vga_manager() {
    // A manager built later may have taken the pointer over; it must then stay.
    if (g_display == this) g_display = nullptr;
    m_frontclipper.getclipper().reset();
    m_backclipper.getclipper().reset();
    releaseall();
    m_drivers.clear();
}

// Also cleans up after an init() that stopped halfway. The gamma control and back buffer go before
// the front surface they may come from, and the device goes last. Clearing m_dd is what allows
// init() to run again.
void vga_manager::releaseall() {
    m_active = nullptr;
    m_back.release();
    m_gamma.uninit();
    m_front.release();
    if (m_dd) {
        m_dd->restore_display_mode();
        m_dd->set_cooperative_level(m_window, false);
        m_dd.reset();
    }
}

// Returns 1, or a negative code. A failure leaves what was built so far in place, so the caller
// must run releaseall() before trying again.
int vga_manager::init(int width, int height, int depth, int flags, plat::Window* window) {
    if (m_dd) {
        uti_log(3, "\nvga_manager:  I've already been inited. wtf?");
        return -8;
    }
    // Without a window of its own the manager uses the platform's; reinit() later passes the same
    // one back in.
    m_window = window ? window : &plat::video().window();
    plat::VResult rc = plat::video().create_device(nullptr, m_dd);
    if (rc != plat::vr::ok) {
        m_dd.reset();
        uti_log(3, "\nvga_manager::init: can't create DirectDraw COM object, result code: %d!", int(rc));
        return -1;
    }
    const bool full = (flags & VGA_FULLSCREEN) != 0;
    rc = m_dd->set_cooperative_level(m_window, full);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_manager::init: vga_dd->SetCooperativeLevel fails, error code: %d!", int(rc));
        return -2;
    }
    m_fullscreen = full;

    int newdepth = depth;
    if (full) {
        bool set = false;
        if (flags & VGA_BESTDEPTH) {
            // Takes the deepest mode that works but never one below the request: for 16 it tries
            // 32, 24 and 16, and 8 is not tried.
            for (int d : {32, 24, 16, 8}) {
                if (d < depth) break;
                if (m_dd->set_display_mode(width, height, d) == plat::vr::ok) {
                    newdepth = d;
                    set = true;
                    break;
                }
            }
        } else {
            set = m_dd->set_display_mode(width, height, depth) == plat::vr::ok;
        }
        if (!set) return -3;
        m_originx = m_originy = 0;
    } else {
        if (!(flags & VGA_KEEPWINDOW)) {
            m_window->set_client_size(width, height);
            const plat::Rect area = m_window->usable_area();
            // Moves the window only if it starts left of or above the usable area; the right and
            // bottom edges are not checked.
            m_window->set_position(std::max(m_window->x(), area.left), std::max(m_window->y(), area.top));
        }
        // The front buffer is the client area, so the back buffer lands at its origin.
        m_originx = m_originy = 0;
    }

    plat::DeviceCaps caps;
    rc = m_dd->get_caps(caps);
    // Missing capabilities do not stop the start: they only feed the log, and m_caps keeps its
    // earlier values.
    if (rc != plat::vr::ok) {
        uti_log(3, "\nerror getting device capabilities, reason: %d", int(rc));
        apx_printreason(3, rc);
    } else {
        m_caps.fill(caps);
    }

    const uint32_t target = (flags & VGA_3DBUFFERS) ? plat::caps::render_target : 0;
    if (full) {
        plat::SurfaceRequest req{plat::caps::primary | target, 0, 0, 1};
        if (m_front.create(m_dd.get(), req, "Full-screen front buffer") < 0) {
            uti_log(3, "m_front.create FAILED!");
            return -4;
        }
        // Full screen, the back buffer is attached to the front surface, so flip() can exchange
        // them. A window gets a separate back surface instead, which flip() copies.
        if (m_front.createattached(plat::caps::back_buffer, m_back, "Full-screen back buffer") < 0) {
            uti_log(3, "vga_manager::init: createattached failed!");
            return -5;
        }
    } else {
        plat::SurfaceRequest req{plat::caps::primary | target, 0, 0, 0};
        if (m_front.create(m_dd.get(), req, "Window front buffer") < 0) {
            uti_log(3, "vga_manager::init: create failed!");
            return -4;
        }
        if (m_back.create(m_dd.get(), width, height, (flags & VGA_3DBUFFERS) ? VGA_SURF_3D : 0, "Window back buffer") <
            0) {
            uti_log(3, "Can't create the backbuffer!");
            return -5;
        }
    }

    // Front clipper: the window's visible area.
    m_frontclipper.clear();
    m_frontclipper.push(m_screenrect, vga_clipper::CLIP_UNION, 0);
    m_frontclipper.getclipper().reset();
    if (m_dd->create_clipper(m_frontclipper.getclipper()) == plat::vr::ok) {
        m_frontclipper.getclipper()->bind_window(true);
        m_front.getsurface()->set_clipper(m_frontclipper.getclipper());
    }

    // Must be set before the back clipper's reset and clearscreen(), which both work from the
    // screen rectangle. Right and bottom are one past the last pixel, so they equal the width and
    // height.
    m_screenrect = uti_rect(0, 0, width, height);
    m_gamma.init(&m_front);

    // Back clipper: the clip list built from its stack.
    m_backclipper.getclipper().reset();
    if (m_dd->create_clipper(m_backclipper.getclipper()) == plat::vr::ok) {
        m_back.getsurface()->set_clipper(m_backclipper.getclipper());
        m_backclipper.getclipper()->bind_window(false);
    }
    // Drops any rectangles pushed under the previous mode and starts again from the whole screen.
    m_backclipper.reset(1);

    plat::PixelFormat pf;
    if (m_front.getsurface()->pixel_format(pf) != plat::vr::ok) {
        uti_log(3, "\nCouldn't get pixel format... wtf?");
        return -12;
    }

    // Has to come before clearscreen(), because solidrect() refuses to draw without an active
    // surface.
    m_active = &m_back;
    clearscreen(0);

    uti_log(6, "\nvga_manager::init: success!");
    m_caps.printall();
    uti_log(6, "\nResolution: %dx%dx%d bpp", m_front.getwidth(), m_front.getheight(), m_front.getbpp());
    uti_log(6, "\nRed - Mask: %d, Bits: %d", int(m_front.getredmask()), int(m_front.getredbits()));
    uti_log(6, "\nGrn - Mask: %d, Bits: %d", int(m_front.getgreenmask()), int(m_front.getgreenbits()));
    uti_log(6, "\nBlu - Mask: %d, Bits: %d", int(m_front.getbluemask()), int(m_front.getbluebits()));

    // The depth really set, which can be above the one asked for; setmode() compares with it and
    // restore() sets it again.
    m_depth = newdepth;
    m_flags = flags;
    m_dd->flip_to_gdi();
    return 1;
}

// Null is refused and the current target stays. The surface is not owned, so it must outlive its
// use here. A mode change puts the back buffer in its place, and the caller has to select its
// surface again.
int vga_manager::setactivesurface(vga_surface* surf) {
    if (!surf) {
        uti_log(3, "vga_manager::setactivesurface: surf = NULL, wtf?");
        return -1;
    }
    m_active = surf;
    return 0;
}

int vga_manager::vgaprint(const char* text, int x, int y, uint32_t colour) {
    if (!text) return 0;
    // These starting values make a missing surface end in the same -1 branch as a failed acquire.
    plat::VResult rc = plat::vr::invalid_object;
    auto failed = plat::Surface::TextStep::acquire;
    if (m_active && m_active->getsurface()) {
        // Only text drawn straight to a window's front surface needs the origin added; flip() adds
        // it for everything in the back buffer.
        if (!m_fullscreen && m_active == &m_front) {
            x += m_originx;
            y += m_originy;
        }
        rc = m_active->getsurface()->draw_text(x, y, text, m_active->convertcolor(colour), &failed);
    }
    if (rc == plat::vr::ok) return 0;
    // Here the drawing context was obtained but not given back, which callers can tell from -1 by
    // the -2.
    if (failed == plat::Surface::TextStep::release) {
        uti_log(3, "\nvga_manager::vgaprint: ReleaseDC fails for vga_back, err: %ld", long(uint32_t(rc) & 0xFFFF));
        return -2;
    }
    uti_log(3, "\nvga_manager::vgaprint: GetDC fails for vga_back, reason:");
    apx_printreason(3, rc);
    return -1;
}

int vga_manager::vgaprintf(int x, int y, uint32_t colour, const char* fmt, ...) {
    // The limit is on the format itself; the buffer holds 512 characters and the zero byte.
    if (!fmt || std::strlen(fmt) > 512) return -1;
    char text[513];
    va_list args;
    va_start(args, fmt);
    // Long arguments are cut at 512 bytes, never written past the buffer.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return vgaprint(text, x, y, colour);
}

// Right and bottom name the last pixel, not one past it: hline() passes the same y twice to get a
// line one pixel high. The screen rectangle is handed on whichever surface is active.
int vga_manager::solidrect(int left, int top, int right, int bottom, uint32_t colour) {
    if (!m_active) return -1;
    return m_active->solidrect(left, top, right, bottom, colour, &m_screenrect);
}

int vga_manager::hline(int x1, int x2, int y, uint32_t colour) { return solidrect(x1, y, x2, y, colour); }

int vga_manager::vline(int y1, int y2, int x, uint32_t colour) { return solidrect(x, y1, x, y2, colour); }

int vga_manager::box(int left, int top, int right, int bottom, uint32_t colour) {
    int failed = 0;
    // Collecting the results with |= draws all four edges even if one fails; a single failure
    // still gives -1.
    failed |= solidrect(left, top, left, bottom, colour) < 0;
    failed |= solidrect(right, top, right, bottom, colour) < 0;
    failed |= solidrect(left, top, right, top, colour) < 0;
    failed |= solidrect(left, bottom, right, bottom, colour) < 0;
    return failed ? -1 : 0;
}

int vga_manager::filledbox(int left, int top, int right, int bottom, uint32_t fillcolour, uint32_t bordercolour) {
    // The fill stays one pixel inside the border: a box from 10 to 20 is filled from 11 to 19.
    // Failures of either step are not reported.
    solidrect(left + 1, top + 1, right - 1, bottom - 1, fillcolour);
    box(left, top, right, bottom, bordercolour);
    return 0;
}

// Full screen exchanges the surfaces, while a window copies the back buffer and so leaves its
// contents as they were.
int vga_manager::flip() {
    if (!m_front.getsurface() || !m_back.getsurface()) {
        uti_log(3, "\nPointer error... wtf?... front=%x, back=%x", unsigned(uintptr_t(m_front.getsurface())),
                unsigned(uintptr_t(m_back.getsurface())));
        return -1;
    }
    if (m_fullscreen) {
        // A front surface with no back buffer has nothing to exchange, which counts as success.
        if (m_front.getbackbuffercount() == 0) return 0;
        plat::VResult rc = m_front.getsurface()->flip();
        if (rc != plat::vr::ok) {
            uti_log(3, "\nvga_flip: fullscreen vga_front->Flip FAILED, rc=%08lx", long(uint32_t(rc)));
            return -1;
        }
        return 0;
    }
    const plat::Rect src{m_screenrect.left, m_screenrect.top, m_screenrect.right, m_screenrect.bottom};
    // The source starts at the back buffer's own corner; only the target is moved by the origin.
    const plat::Rect dst{src.left + m_originx, src.top + m_originy, src.right + m_originx, src.bottom + m_originy};
    plat::VResult rc = m_front.getsurface()->blt(&dst, m_back.getsurface(), &src, plat::blt::wait);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_flip: windowed vga_front->Blt FAILED, rc=%08lx", long(uint32_t(rc)));
        return -1;
    }
    return 0;
}

int vga_manager::clearscreen(uint32_t colour) {
    uti_log(6, "vga_manager::clearscreen: entered function...");
    // Each flip can bring up a page with old contents, so one back buffer still needs two rounds
    // to clear both pages.
    const int pages = std::max(m_front.getbackbuffercount(), 2);
    for (int page = 0; page < pages; ++page) {
        uti_log(6, "vga_manager::clearscreen: solid rect on page %d, color %d", page, int(colour));
        // The rectangle's right and bottom are one past the end while solidrect() takes the last
        // pixel: a width of 640 gives 639.
        solidrect(m_screenrect.left, m_screenrect.top, m_screenrect.right - 1, m_screenrect.bottom - 1, colour);
        flip();
    }
    uti_log(6, "vga_manager::clearscreen: exited function...");
    return 0;
}

// Returns -1 without a front surface, 0 if nothing was lost and 1 after a restore. After 1 the old
// picture is gone and the caller must draw it again.
int vga_manager::restore() {
    if (!m_front.getsurface()) return -1;
    // A window's back buffer is a surface of its own and is lost with the front.
    const bool backlost = !m_fullscreen && m_back.islost();
    if (!m_front.islost() && !backlost) return 0;
    // The display mode comes back first, since the full-screen surfaces belong to it.
    if (m_fullscreen) m_dd->set_display_mode(m_screenrect.right, m_screenrect.bottom, m_depth);
    if (m_front.islost()) m_front.restore();
    if (backlost) m_back.restore();
    clearscreen(0);
    return 1;
}

int vga_manager::fliptogdi() {
    if (m_fullscreen && m_dd) m_dd->flip_to_gdi();
    return 0;
}

// Copies to the active surface. Returns -3 without a target, -1 without a source, -4 if a surface
// was lost, so that the caller can try restore(), and -2 for other failures.
int vga_manager::blt(vga_surface* src, const uti_rect& srcrect, const uti_rect& dstrect, int flags) {
    if (!m_active || !m_active->getsurface()) return -3;
    if (!src || !src->getsurface()) {
        uti_log(3, "\nvga_blt: passing NULL as surf.");
        return -1;
    }
    const plat::Rect s{srcrect.left, srcrect.top, srcrect.right, srcrect.bottom};
    const plat::Rect d{dstrect.left, dstrect.top, dstrect.right, dstrect.bottom};
    uint32_t f = plat::blt::wait | plat::blt::async;
    // The source's colour key applies unless bit 0 of flags is set, so 0 means a transparent copy.
    if (!(flags & 1)) f |= plat::blt::key_src;
    plat::VResult rc = m_active->getsurface()->blt(&d, src->getsurface(), &s, f);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_manager::blt: vga_back->Blt failed SRC: (%d,%d)->(%d,%d), ", s.left, s.top, s.right,
                s.bottom);
        uti_log(3, "DEST: (%d,%d)->(%d,%d).", d.left, d.top, d.right, d.bottom);
        apx_printreason(3, rc);
        return rc == plat::vr::surface_lost ? -4 : -2;
    }
    return 0;
}

int vga_manager::reinit(int width, int height, int depth, int flags, const char* who) {
    // Saved now because a successful init() overwrites them, and going back needs the old mode.
    const int oldw = m_screenrect.right, oldh = m_screenrect.bottom, olddepth = m_depth, oldflags = m_flags;
    // The hook gets 0 while the old surfaces still exist and 1 at the end, on failure as well, so
    // its two calls always pair up.
    if (m_reinithook) m_reinithook(0);
    releaseall();
    int rc = init(width, height, depth, flags, m_window);
    if (rc < 0) {
        // Never leave the program without a display: go back to what worked.
        uti_log(3, "\n%s: init failed with %d, going back to %dx%dx%d", who, rc, oldw, oldh, olddepth);
        releaseall();
        if (init(oldw, oldh, olddepth, oldflags, m_window) < 0) uti_log(3, "\n%s: no display left!", who);
    }
    if (!m_fullscreen && m_window) m_window->post({plat::WindowEventType::move, m_window->x(), m_window->y()});
    if (m_reinithook) m_reinithook(1);
    // This is the result of the first attempt: negative even when the old mode was brought back.
    return rc;
}

// Returns 0 if the mode is already set, 1 after a change and a negative code if the new mode
// failed.
int vga_manager::setmode(int width, int height, int depth) {
    if (width == m_screenrect.right && height == m_screenrect.bottom && depth == m_depth) return 0;
    return reinit(width, height, depth, m_flags, "vga_manager::setmode");
}

int vga_manager::togglefullscreen() {
    uti_log(6, "\nvga_manager::togglefullscreen: entered function.");
    // The exclusive or turns over only the full-screen bit; size, depth and the other flags carry
    // over.
    int rc = reinit(m_screenrect.right, m_screenrect.bottom, m_depth, m_flags ^ VGA_FULLSCREEN,
                    "vga_manager::togglefullscreen");
    uti_log(6, "\nvga_manager::togglefullscreen: exiting function.");
    // Turns the 1 of a successful reinit() into 0, so here success is 0.
    return rc < 0 ? rc : 0;
}

// The totals cover every surface on the list, while first and last, both inclusive, only limit the
// table.
void vga_manager::printsurfacestats(int first, int last) {
    const auto& list = vga_surface::surfacelist();
    const int n = int(list.size());
    int total = 0, video = 0;
    for (const vga_surface* s : list) {
        const int bytes = s->getwidth() * s->getheight() * s->getbpp() / 8;
        // A 64x64 surface at 16 bits has 8192 bytes of pixels and counts as 8248 here; the video
        // sum takes the pixels alone.
        total += bytes + 56;
        if (s->isingfxmem() == 1) video += bytes;
    }
    uti_log(6, "\nvga_manager::printsurfacestats:");
    uti_log(6, "\n# of surfaces under management: %d", n);
    uti_log(6, "\nTotal memory used by surfaces: %d", total);
    uti_log(6, "\nVideo memory used by surfaces: %d", video);
    uti_log(6, "\n#    pointer  memory     xdim ydim cdepth gfxmem bb 3D tx comment");
    uti_log(
        6,
        "\n==== ======== ========== ==== ==== ====== ====== == == == ================================================");
    if (first < 0) first = 0;
    // A negative or too large last means the end of the list: with 10 surfaces, 3 to 20 prints 3
    // to 9. An empty list gives -1 and no rows.
    const int end = (last < 0 || last >= n) ? n - 1 : last;
    for (int i = first; i <= end; ++i) {
        const vga_surface* s = list[size_t(i)];
        const int bytes = s->getwidth() * s->getheight() * s->getbpp() / 8 + 56;
        uti_log(6, "\n#%3d %x %10d %04d %04d %d,%d,%d  %s %02d %c  %c  \"%s\"", i, unsigned(uintptr_t(s->getsurface())),
                bytes, s->getwidth(), s->getheight(), int(s->getredbits()), int(s->getgreenbits()),
                int(s->getbluebits()), s->isingfxmem() == 1 ? "YES   " : "NO    ", s->getbackbuffercount(),
                (s->getflags() & VGA_SURF_3D) ? 'Y' : 'N', (s->getflags() & VGA_SURF_TEXTURE) ? 'Y' : 'N',
                s->getname().c_str());
    }
}
