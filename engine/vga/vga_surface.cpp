/*
 * Wraps one platform device surface with its fills, memory copies, tints and colour keys. Both
 * create calls and attach take hold of a device surface, then run readcaps, store the name, enter
 * the program-wide list and fill with colour 0. readcaps has to come before any drawing, since
 * convertcolor and pixeltocolor work from the channel bit counts it stores. memtosurface and tint
 * write pixels between locksurface and unlocksurface, while solidrect leaves the fill to the
 * device.
 */
#include "engine/vga/vga_surface.h"

#include <algorithm>
#include <cstring>

#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/graphicscard.h"

namespace {

// Never destroyed: a surface held by a static elsewhere may go after this list would have.
std::vector<vga_surface*>& list() {
    static auto* surfaces = new std::vector<vga_surface*>;
    return *surfaces;
}

long low16(plat::VResult rc) { return long(uint32_t(rc) & 0xFFFF); }

} // namespace

const std::vector<vga_surface*>& vga_surface::surfacelist() { return list(); }

vga_surface::vga_surface() = default;

vga_surface::vga_surface(plat::VideoDevice* dd, int width, int height, uint8_t flags, const uti_string& name) {
    create(dd, width, height, flags, name);
}

vga_surface::~vga_surface() {
    delist();
    m_thesurface.reset();
}

void vga_surface::enlist() {
    auto& l = list();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void vga_surface::delist() {
    auto& l = list();
    // Changes nothing for a surface that is not listed, so callers need no check; the others keep
    // their order.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// Takes size and format from the device rather than from the request, because a primary surface is
// as large as the display. The caller must already hold a device surface. When the description
// fails, the earlier values stay.
void vga_surface::readcaps() {
    plat::SurfaceDesc d;
    if (m_thesurface->describe(d) != plat::vr::ok) {
        uti_log(3, "vga_surface::getcaps: Can't retrieve surface description.");
        return;
    }
    m_height = d.height;
    m_width = d.width;
    m_bpp = d.format.bpp;
    m_rmask = d.format.r_mask;
    m_gmask = d.format.g_mask;
    m_bmask = d.format.b_mask;
    graphicscard::masktonumbits(m_rmask, m_gmask, m_bmask, m_rbits, m_gbits, m_bbits);
}

int vga_surface::create(plat::VideoDevice* dd, int width, int height, uint8_t flags, const uti_string& name) {
    m_flags = flags;
    if (!dd) {
        uti_log(3, "\nvga_surface::create: vga_dd is NULL... wtf?");
        return -1;
    }
    if (m_thesurface) {
        uti_log(3, "\nvga_surface::create: pointer already exists, releasing...");
        release();
    }
    plat::SurfaceRequest req;
    req.width = width;
    req.height = height;
    if (flags & VGA_SURF_SYSMEM) {
        uti_log(6, "\nvga_surface::create: using system memory for new surface...");
        req.caps |= plat::caps::system_memory;
    }
    if (flags & VGA_SURF_3D) {
        uti_log(6, "\nvga_surface::create: new surface is 3D...");
        req.caps |= plat::caps::render_target;
    }
    // Texture wins over primary, and offscreen is what remains: flags 4 and 8 together ask for a
    // texture, flag 1 alone for offscreen in system memory.
    if (flags & VGA_SURF_TEXTURE) {
        uti_log(6, "\nvga_surface::create: new surface is a 3D texture...");
        req.caps |= plat::caps::texture;
    } else if (flags & VGA_SURF_PRIMARY) {
        req.caps |= plat::caps::primary;
    } else {
        req.caps |= plat::caps::offscreen;
    }

    std::shared_ptr<plat::Surface> s;
    plat::VResult rc = dd->create_surface(req, s);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_surface::create: caught exception, going for system memory...");
        // The second try adds system memory to the same request. m_flags keeps what was asked for,
        // so isingfxmem, which asks the device, tells where the surface ended up.
        req.caps |= plat::caps::system_memory;
        rc = dd->create_surface(req, s);
    }
    if (rc != plat::vr::ok) {
        uti_log(3, "vga_surface::create(w,h): CreateSurface FAILED, rc = %ld", low16(rc));
        return -1;
    }
    m_thesurface = std::move(s);
    m_backbuffercount = 0;
    m_texture = false;
    if (flags & VGA_SURF_TEXTURE) {
        uti_log(6, "vga_surface::create(w,h): getting texture interface...");
        if (m_thesurface->query_texture() != plat::vr::ok) {
            uti_log(3, "vga_surface::create(w,h): couldn't get texture interface!");
            // A failed creation leaves the surface empty.
            m_thesurface.reset();
            return -1;
        }
        m_texture = true;
    }
    readcaps();
    m_keylow = m_keyhigh = 0;
    m_name = name;
    enlist();
    // solidrect takes inclusive edges, hence the - 1: a 64 x 32 surface is filled from 0, 0 to 63,
    // 31. A size of 0 would give an edge of -1 and is left out.
    if (m_width && m_height) solidrect(0, 0, m_width - 1, m_height - 1, 0, nullptr);
    return 0;
}

int vga_surface::create(plat::VideoDevice* dd, const plat::SurfaceRequest& desc, const uti_string& name) {
    if (!dd) {
        uti_log(3, "\nvga_surface::create: vga_dd is NULL... wtf?");
        return -1;
    }
    if (m_thesurface) {
        uti_log(3, "\nvga_surface::create: pointer already exists, releasing...");
        release();
    }
    std::shared_ptr<plat::Surface> s;
    plat::VResult rc = dd->create_surface(desc, s);
    if (rc != plat::vr::ok) {
        uti_log(3, "vga_surface::create(ddsd): CreateSurface FAILED, rc = %ld", low16(rc));
        return -1;
    }
    m_thesurface = std::move(s);
    m_backbuffercount = desc.back_buffers;
    m_texture = false;
    m_flags = 0;
    if (desc.caps & plat::caps::system_memory) m_flags |= VGA_SURF_SYSMEM;
    if (desc.caps & plat::caps::render_target) m_flags |= VGA_SURF_3D;
    if (desc.caps & plat::caps::primary) m_flags |= VGA_SURF_PRIMARY;
    readcaps();
    m_keylow = m_keyhigh = 0;
    m_name = name;
    enlist();
    if (m_width && m_height) solidrect(0, 0, m_width - 1, m_height - 1, 0, nullptr);
    return 0;
}

int vga_surface::createattached(uint32_t caps, vga_surface& target, const uti_string& name) {
    if (!m_thesurface) return -1;
    (void)caps; // a flip chain has one attached surface: its back buffer
    std::shared_ptr<plat::Surface> back;
    plat::VResult rc = m_thesurface->attached_back_buffer(back);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_surface::createattached: GetAttachedSurface fails, reason:");
        apx_printreason(3, rc);
        return -1;
    }
    return target.attach(std::move(back), name);
}

int vga_surface::attach(std::shared_ptr<plat::Surface> surface, const uti_string& name) {
    if (!surface) return -1;
    // A different surface held before is let go first; the same one stays held and listed, and is
    // then read and cleared again.
    if (m_thesurface && m_thesurface != surface) release();
    m_thesurface = std::move(surface);
    m_backbuffercount = 0;
    m_flags = (m_thesurface->caps() & plat::caps::render_target) ? VGA_SURF_3D : 0;
    readcaps();
    m_name = name;
    enlist();
    solidrect(0, 0, m_width - 1, m_height - 1, 0, nullptr);
    return 0;
}

int vga_surface::release() {
    // Runs before the test, so the object is off the list even when it holds nothing. Size, format
    // and name stay as they were.
    delist();
    if (!m_thesurface) return -1;
    m_thesurface.reset();
    m_texture = false;
    m_backbuffercount = 0;
    return 0;
}

int vga_surface::restore() {
    if (!m_thesurface) return -1;
    plat::VResult rc = m_thesurface->restore();
    if (rc != plat::vr::ok) {
        uti_log(3, "vga_surface::restore(): Can't restore, reason: ");
        apx_printreason(3, rc);
        return -1;
    }
    return 0;
}

bool vga_surface::islost() const { return m_thesurface && m_thesurface->is_lost(); }

// 1 for video memory, 0 for system memory or no surface, -1 when the device gives no description,
// which a plain truth test would take for video memory.
int vga_surface::isingfxmem() const {
    if (!m_thesurface) return 0;
    plat::SurfaceDesc d;
    if (m_thesurface->describe(d) != plat::vr::ok) {
        uti_log(3, "vga_surface::isingfxmem: getsurfacedesc failed!");
        return -1;
    }
    return (d.caps & plat::caps::system_memory) ? 0 : 1;
}

// Cuts each 8-bit channel to the surface's bit count by dropping its low bits, then packs red on
// top, green in the middle and blue at the bottom. In 5-6-5, 0x00FF8040 has red 0x40, green 0x80
// and blue 0xFF, which become 8, 32 and 31 and pack to 0x441F.
uint32_t vga_surface::convertcolor(uint32_t colour) const {
    const uint32_t R = colour & 0xFF, G = (colour >> 8) & 0xFF, B = (colour >> 16) & 0xFF;
    const int r = m_rbits, g = m_gbits, b = m_bbits;
    if (r < 1 || r > 8 || g < 1 || g > 8 || b < 1 || b > 8) return 0;
    return ((R >> (8 - r)) << (g + b)) | ((G >> (8 - g)) << b) | (B >> (8 - b));
}

// Undoes convertcolor except for the dropped low bits, which come back as 0: the 5-6-5 pixel
// 0x441F gives 0x00F88040, blue 0xF8 instead of 0xFF.
uint32_t vga_surface::pixeltocolor(uint32_t pixel) const {
    const int r = m_rbits, g = m_gbits, b = m_bbits;
    if (r < 1 || r > 8 || g < 1 || g > 8 || b < 1 || b > 8) return 0;
    const uint32_t bf = pixel & ((1u << b) - 1);
    const uint32_t gf = (pixel >> b) & ((1u << g) - 1);
    const uint32_t rf = (pixel >> (g + b)) & ((1u << r) - 1);
    return (bf << (8 - b)) << 16 | (gf << (8 - g)) << 8 | (rf << (8 - r));
}

int vga_surface::setcolorkey(uint32_t low, uint32_t high) {
    if (!m_thesurface) return -1;
    m_thesurface->clear_color_keys();
    plat::VResult rc = m_thesurface->set_color_key(convertcolor(low), convertcolor(high));
    if (rc != plat::vr::ok) {
        uti_log(3, "vga_surface::setcolorkey: couldn't create color key, rc = %ld", low16(rc));
        return -2;
    }
    // Kept as 0x00BBGGRR colours, not as the converted pixels handed to the device, and stored
    // only once the device has taken them.
    m_keylow = low;
    m_keyhigh = high;
    return 0;
}

uint8_t* vga_surface::locksurface(int32_t* pitch) {
    if (!m_thesurface) return nullptr;
    uint8_t* bits = nullptr;
    if (m_thesurface->lock(&bits, pitch) != plat::vr::ok) {
        uti_log(3, "\nvga_surface::locksurface: s->Lock(...) failed.");
        return nullptr;
    }
    return bits;
}

// p serves only as a sign that the lock succeeded; the device unlock takes no pointer. Each
// non-null result of locksurface needs one call here.
int vga_surface::unlocksurface(void* p) {
    if (!p) return -1;
    if (!m_thesurface) {
        uti_log(3, "\nvga_surface::unlocksurface: NULL pointer in m_thesurface");
        return -2;
    }
    if (m_thesurface->unlock() != plat::vr::ok) {
        uti_log(3, "\nvga_surface::unlocksurface: s->Unlock() fails.");
        return -1;
    }
    return 0;
}

namespace {

void put(uint8_t* p, int bpp, uint32_t v) {
    switch (bpp) {
    case 8: p[0] = uint8_t(v); break;
    case 16: {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
        break;
    }
    case 24: {
        // Three bytes in two steps, because a four-byte write would spill into the next pixel:
        // 0x112233 goes out as the word 0x2233 and then the byte 0x11.
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
        p[2] = uint8_t(v >> 16);
        break;
    }
    default: std::memcpy(p, &v, 4); break;
    }
}

uint32_t get(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 8: return p[0];
    case 16: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    case 24: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return uint32_t(w) | uint32_t(p[2]) << 16;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

} // namespace

int vga_surface::memtosurface(const uint32_t* pixels, int width, int height, uint32_t key) {
    if (!m_thesurface || !pixels) return -1;
    int32_t pitch = 0;
    uint8_t* bits = locksurface(&pitch);
    if (!bits) {
        uti_log(3, "\nvga_manager::memtosurface: Error locking surface.");
        return -2;
    }
    plat::SurfaceDesc d;
    if (m_thesurface->describe(d) != plat::vr::ok)
        uti_log(3, "\nvga_manager::memtosurface: error getting surface description.");
    // The copy never runs past the surface, whatever size it is given.
    const int w = std::clamp(width, 0, int(m_thesurface->width()));
    const int h = std::clamp(height, 0, int(m_thesurface->height()));
    const int bytes = m_bpp / 8;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + int64_t(y) * pitch;
        // Steps by the full source width, not the clamped w: with 100 pixels a row and a surface
        // 64 wide, row 1 still starts at pixel 100.
        const uint32_t* src = pixels + int64_t(y) * width;
        // The key is compared with the unconverted source value, so a pixel matches only when all
        // 32 bits agree; a match is stored as pixel 0.
        for (int x = 0; x < w; ++x) put(row + x * bytes, m_bpp, src[x] == key ? 0 : convertcolor(src[x]));
    }
    unlocksurface(bits);
    return 0;
}

void vga_surface::tint(uint32_t colour, float percentage) {
    if (!m_thesurface) return;
    int32_t pitch = 0;
    uint8_t* bits = locksurface(&pitch);
    if (!bits) {
        uti_log(3, "\nvga_manager::tint: Error locking surface.");
        return;
    }
    // 8-bit surfaces are left untouched, but the lock is already held and has to be given back.
    if (m_bpp == 8) {
        unlocksurface(bits);
        return;
    }
    const float p = percentage * 0.01f;
    const int bytes = m_bpp / 8;
    const int w = m_thesurface->width(), h = m_thesurface->height();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + int64_t(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixeltocolor(get(row + x * bytes, m_bpp));
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // Linear mix towards the tint colour: at 25 percent a channel of 100 tinted with
                // 200 becomes 75 + 50 = 125. Percentages outside 0 to 100 can overshoot, and the
                // clamp below keeps the result in a byte.
                float v = (1.0f - p) * float((c >> shift) & 0xFF) + p * float((colour >> shift) & 0xFF);
                int iv = int(v);
                out |= uint32_t(std::clamp(iv, 0, 255)) << shift;
            }
            put(row + x * bytes, m_bpp, convertcolor(out));
        }
    }
    unlocksurface(bits);
}

int vga_surface::solidrect(int left, int top, int right, int bottom, uint32_t colour, const uti_rect* clip) {
    if (!m_thesurface) return -1;
    // The clip's right and bottom are exclusive but tested here as if inclusive, so a rectangle
    // that starts on clip->right passes and is caught by the empty test below.
    if (clip && (clip->right < left || clip->bottom < top || right < clip->left || bottom < clip->top)) return 0;
    const uint32_t pixel = convertcolor(colour);
    // Turns inclusive edges into exclusive ones: 10 to 19 becomes 10 to 20, ten pixels. The sum is
    // tested in 64 bits because INT32_MAX + 1 would overflow; that edge stays put.
    plat::Rect r{left, top, int32_t(int64_t(right) + 1 > INT32_MAX ? INT32_MAX : right + 1),
                 int32_t(int64_t(bottom) + 1 > INT32_MAX ? INT32_MAX : bottom + 1)};
    bool whole = false;
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
        // Touching the clip's edge from outside leaves nothing to fill, which is no failure.
        if (r.empty()) return 0;
        whole = r.left == clip->left && r.top == clip->top && r.right == clip->right && r.bottom == clip->bottom;
    }
    plat::VResult rc =
        m_thesurface->blt(whole ? nullptr : &r, nullptr, nullptr, plat::blt::color_fill | plat::blt::wait, pixel);
    if (rc != plat::vr::ok) {
        uti_log(3, "vga_manager::solidrect: Blt failed, reason:");
        apx_printreason(3, rc);
        return -1;
    }
    return 0;
}
