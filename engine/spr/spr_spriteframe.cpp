/*
 * Gives a sprite frame a surface of its own, rebuilds that surface at another size and blits it
 * onto the active surface of the vga_manager. init records sizes, flags and key around an empty
 * surface, createsurface allocates from those records, and draw places the result by the
 * destination rectangle. resize and copyfrom render by making their new surface the manager's
 * active one and then putting back the previous one if there was one, so they touch state shared
 * with other users of the manager.
 */
#include "engine/spr/spr_spriteframe.h"

#include <algorithm>

#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"

// p starts at 2 and doubles until it reaches n: 1 gives 2, 64 gives 64, 65 gives 128. The limit of
// 1 << 30 stops the shift before it overflows an int.
int spr_nextpow2(int n) {
    int p = 2;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

spr_spriteframe::spr_spriteframe() : m_surface(std::make_unique<vga_surface>()) {}

spr_spriteframe::~spr_spriteframe() {
    if (m_surface) m_surface->release();
}

bool spr_spriteframe::islost() const { return m_surface && m_surface->islost(); }

void spr_spriteframe::init(int width, int height, int loadflags, uint32_t colourkey, int surfacewidth,
                           int surfaceheight) {
    // -1 means no stretch is recorded, so a createsurface that follows init does not go on to
    // resize.
    m_stretchwidth = m_stretchheight = -1;
    if (m_surface) m_surface->release();
    m_surface = std::make_unique<vga_surface>();
    m_surfacewidth = surfacewidth < 0 ? width : surfacewidth;
    m_surfaceheight = surfaceheight < 0 ? height : surfaceheight;
    m_width = width;
    m_height = height;
    m_destrect = uti_rect();
    m_xoffset = m_yoffset = m_delay = 0;
    for (int32_t& v : m_filerect) v = 0;
    m_loadflags = loadflags;
    m_transparency = 100;
    m_colourkey = colourkey;
}

int spr_spriteframe::createappropriatesurface(vga_surface& target, int width, int height, int surfacewidth,
                                              int surfaceheight, int loadflags, vga_manager* vga, uint32_t colourkey) {
    uint8_t flags = 0;
    if (loadflags & SPR_LOAD_SYSMEM) flags |= VGA_SURF_SYSMEM;
    if (loadflags & SPR_LOAD_3D) flags |= VGA_SURF_TEXTURE;
    const bool texture = (loadflags & SPR_LOAD_3D) != 0;
    // Only a texture takes the separate surface size. A 100 x 60 picture with a 128 x 64 surface
    // size gets 128 x 64 under SPR_LOAD_3D and 100 x 60 otherwise.
    const int w = texture ? surfacewidth : width;
    const int h = texture ? surfaceheight : height;
    if (!vga || target.create(vga->getdirectdraw(), w, h, flags, spr_getloadcontext()) < 0) {
        uti_log(3, "\nspr_spriteframe::createappropriatesurface: m_surface.create failed!");
        return -1;
    }
    target.setcolorkey(colourkey, colourkey);
    target.restore();
    return 0;
}

int spr_spriteframe::createsurface(vga_manager* vga) {
    if (!m_surface) m_surface = std::make_unique<vga_surface>();
    m_surface->release();
    if (createappropriatesurface(*m_surface, m_width, m_height, m_surfacewidth, m_surfaceheight, m_loadflags, vga,
                                 m_colourkey) < 0)
        return -1;
    // resize replaces the surface just made with one of the recorded stretch size.
    if (m_stretchwidth >= 0 && m_stretchheight >= 0) resize(m_stretchwidth, m_stretchheight, vga);
    return 0;
}

// The new surface is created before the old one is touched, so a return of -1 or -2 leaves the
// frame as it was. Going from 100 x 60 to 200 x 120 makes the recorded surface size 256 x 128.
int spr_spriteframe::resize(int newwidth, int newheight, vga_manager* vga) {
    if (!vga) return -1;
    if (newwidth <= 0 || newheight <= 0 || newwidth > spr_maxframeside || newheight > spr_maxframeside) return -2;
    auto fresh = std::make_unique<vga_surface>();
    const int sw = spr_nextpow2(newwidth), sh = spr_nextpow2(newheight);
    if (createappropriatesurface(*fresh, newwidth, newheight, sw, sh, m_loadflags, vga, m_colourkey) < 0) return -2;
    vga_surface* previous = vga->getactivesurface();
    vga->setactivesurface(fresh.get());
    // Fills the whole surface with the key before the blit, so a texture's padding beyond the new
    // picture holds the key colour.
    fresh->solidrect(0, 0, fresh->getwidth() - 1, fresh->getheight() - 1, m_colourkey, nullptr);
    // The picture is the top-left W x H of the old surface; a texture's padding stays out.
    if (m_surface && m_surface->getsurface())
        vga->blt(m_surface.get(), uti_rect(0, 0, m_width, m_height), uti_rect(0, 0, newwidth, newheight), 0);
    if (previous) vga->setactivesurface(previous);
    if (m_surface) m_surface->release();
    m_surface = std::move(fresh);
    m_surfacewidth = sw;
    m_surfaceheight = sh;
    // Recording the stretch along with the size lets a later createsurface arrive at this size
    // again.
    m_width = m_stretchwidth = newwidth;
    m_height = m_stretchheight = newheight;
    return 0;
}

int spr_spriteframe::tint(uint32_t colour, float percentage) {
    if (m_surface) m_surface->tint(colour, percentage);
    return 0;
}

// Takes over sizes, flags, key and picture. Offsets, delay, file rectangle, transparency and
// destination rectangle go back to init's defaults, so a caller that needs them must set them
// afterwards.
int spr_spriteframe::copyfrom(const spr_spriteframe& other, vga_manager* vga) {
    if (m_surface) m_surface->release();
    init(other.m_width, other.m_height, other.m_loadflags, other.m_colourkey, other.m_surfacewidth,
         other.m_surfaceheight);
    if (createsurface(vga) < 0) return -1;
    vga_surface* previous = vga->getactivesurface();
    vga->setactivesurface(m_surface.get());
    const uti_rect whole(0, 0, m_width, m_height);
    if (other.m_surface && other.m_surface->getsurface()) vga->blt(other.m_surface.get(), whole, whole, 1);
    if (previous) vga->setactivesurface(previous);
    return 0;
}

namespace {

// Frame offsets come from files and rectangles from callers: placements are worked out in 64
// bits, and a picture that lands this far out cannot be seen on any surface, so it is skipped.
constexpr int64_t kfar = int64_t(1) << 30;

int blitat(vga_manager* vga, vga_surface* s, const uti_rect& src, int64_t l, int64_t t, int64_t r, int64_t b,
           int flags) {
    // With every edge inside this range the casts below lose nothing, and right minus left still
    // fits an int.
    for (int64_t v : {l, t, r, b})
        if (v <= -kfar || v >= kfar) return 0;
    return vga->blt(s, src, uti_rect(int(l), int(t), int(r), int(b)), flags);
}

} // namespace

int spr_spriteframe::draw(vga_manager* vga, int drawmode, int opaque) {
    if (!vga) return -1;
    const uti_rect& r = m_destrect;
    const int64_t rl = r.left, rt = r.top, rr = r.right, rb = r.bottom;
    const int64_t rw = rr - rl, rh = rb - rt;
    // An empty rectangle draws nothing, even in the modes that use only its corner.
    if (rw == 0 || rh == 0) return 0;
    if (!m_surface || !m_surface->getsurface() || m_width <= 0 || m_height <= 0) return 0;
    const int W = m_width, H = m_height;
    const int64_t ox = m_xoffset, oy = m_yoffset;
    const int keyflag = opaque ? 1 : 0;
    vga_surface* s = m_surface.get();
    const uti_rect whole(0, 0, W, H);

    switch (drawmode) {
    case DRAWMODE_CENTER: {
        // Half the spare room goes on each side: a rectangle from 10 to 110 and W = 40 give 10 +
        // 30 = 40. A larger picture sticks out on both sides.
        const int64_t left = rl + (rw - W) / 2 + ox, top = rt + (rh - H) / 2 + oy;
        blitat(vga, s, whole, left, top, left + W, top + H, keyflag);
        break;
    }
    case DRAWMODE_TILE:
        // Columns outer, rows inner; the last column and row are cut at the rectangle's edge.
        for (int64_t x = rl; x < rr; x += W) {
            // A rectangle from 10 to 100 with W = 40 puts columns at 10, 50 and 90, the last one
            // 10 wide.
            const int cw = int(std::min<int64_t>(W, rr - x));
            for (int64_t y = rt; y < rb; y += H) {
                const int ch = int(std::min<int64_t>(H, rb - y));
                // The offset is added after the cut, so it shifts the whole tiled block. The flag
                // is fixed at 0, so opaque has no effect in this mode.
                blitat(vga, s, uti_rect(0, 0, cw, ch), x + ox, y + oy, x + ox + cw, y + oy + ch, 0);
            }
        }
        break;
    case DRAWMODE_STRETCH: {
        // The last column of the picture is left out of a stretched draw.
        if (W - 1 <= 0) break;
        // Offsets grow by the whole-number stretch factor: rw = 200 and W = 51 give kx = 4, so an
        // offset of 3 moves the picture by 12. A rectangle narrower than W - 1 gives 0 and drops
        // the horizontal offset.
        const int64_t kx = rw / (W - 1), ky = rh / H;
        blitat(vga, s, uti_rect(0, 0, W - 1, H), rl + kx * ox, rt + ky * oy, rr + kx * ox, rb + ky * oy, keyflag);
        break;
    }
    case DRAWMODE_CENTERFIT: {
        // On an axis where the picture does not fit, it starts at the rectangle's edge and the
        // offset is ignored.
        const int64_t left = rw >= W ? rl + (rw - W) / 2 + ox : rl;
        const int64_t top = rh >= H ? rt + (rh - H) / 2 + oy : rt;
        blitat(vga, s, whole, left, top, left + W, top + H, keyflag);
        break;
    }
    default: blitat(vga, s, whole, rl + ox, rt + oy, rl + ox + W, rt + oy + H, keyflag); break;
    }
    return 0;
}
