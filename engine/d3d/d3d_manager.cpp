/*
 * Makes a 3D device on the display's back buffer, draws quads through it and remakes it when the
 * display rebuilds its buffers. init makes the interface, the device and the viewport in that
 * order, each needing the one before, and then registers a hook that leads to onreinit. Stage 0 of
 * the hook drops everything that holds the old back buffer, and a later stage runs init again with
 * the remembered device. A draw needs beginscene, drawquad and endscene in that order. Failed
 * inits and uninit both end in releaseall, which leaves the object ready for another init.
 */
#include "engine/d3d/d3d_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/d3d/d3d_sprite.h"
#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_string.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/clipper.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"

namespace {

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float length(const float* a) { return std::sqrt(dot(a, a)); }

// Row-vector view matrix looking from eye to at. An up vector along the view direction is
// replaced by the y axis (then the z axis), made perpendicular to the view.
bool lookat(plat::Matrix4& m, const float* eye, const float* at, const float* upin) {
    float view[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float len = length(view);
    // With eye and at in the same place there is no direction to look in. m is not touched on any
    // false return.
    if (len < 1e-6f) return false;
    for (float& v : view) v /= len;
    float up[3];
    // Takes away the part of u that runs along the view and leaves the rest in up. A u parallel to
    // the view leaves almost nothing, which counts as failure.
    auto perpendicular = [&](const float* u) {
        const float d = dot(u, view);
        for (int i = 0; i < 3; ++i) up[i] = u[i] - d * view[i];
        return length(up) >= 1e-6f;
    };
    const float yaxis[3] = {0, 1, 0}, zaxis[3] = {0, 0, 1};
    // The chain stops at the first vector that works, so up holds that one's result afterwards.
    if (!perpendicular(upin) && !perpendicular(yaxis) && !perpendicular(zaxis)) return false;
    const float ul = length(up);
    for (float& v : up) v /= ul;
    // The cross product of two perpendicular unit vectors already has length 1, so right needs no
    // scaling.
    const float right[3] = {up[1] * view[2] - up[2] * view[1], up[2] * view[0] - up[0] * view[2],
                            up[0] * view[1] - up[1] * view[0]};
    m = plat::Matrix4{};
    for (int i = 0; i < 3; ++i) {
        m[i][0] = right[i];
        m[i][1] = up[i];
        m[i][2] = view[i];
    }
    // The last row moves the eye to the origin, measured along the new axes.
    m[3][0] = -dot(eye, right);
    m[3][1] = -dot(eye, up);
    m[3][2] = -dot(eye, view);
    m[3][3] = 1;
    return true;
}

bool projection(plat::Matrix4& m, float fov, float aspect, float nearplane, float farplane) {
    // Both guards keep the divisions below away from zero: equal planes would break q, and a field
    // of view near zero would break c.
    if (std::fabs(farplane - nearplane) < 0.01f) return false;
    if (std::fabs(std::sin(fov / 2)) < 0.01f) return false;
    const float c = std::cos(fov / 2) / std::sin(fov / 2);
    // q maps the near plane to depth 0 and the far plane to 1 after the division by w. With planes
    // 1 and 100, q is 100/99: z = 1 gives (q - q) / 1 = 0, and z = 100 gives (100q - q) / 100 = 1.
    const float q = farplane / (farplane - nearplane);
    m = plat::Matrix4{};
    // aspect multiplies the horizontal scale, so it is height over width.
    m[0][0] = aspect * c;
    m[1][1] = c;
    m[2][2] = q;
    // Copies the view depth into w, which makes distant things smaller when x and y are divided by
    // it.
    m[2][3] = 1;
    m[3][2] = -q * nearplane;
    return true;
}

plat::ViewportDesc viewportdesc(int x, int y, int width, int height) {
    plat::ViewportDesc d;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.clip_x = -1.0f;
    d.clip_y = 1.0f;
    d.clip_width = 2.0f;
    d.clip_height = 2.0f;
    d.min_z = 0.0f;
    d.max_z = 1.0f;
    return d;
}

} // namespace

void d3d_gethaldeviceguid(plat::VideoGuid& out) { out = plat::device3d_hal_guid; }

d3d_manager::d3d_manager() { d3d_sprite::registermaker(); }

// The hook holds this object's address, so it must be gone from the display before the object is.
d3d_manager::~d3d_manager() {
    if (m_initialised) uninit();
    // The display outlives the 3D layer (the frame deletes it afterwards).
    if (m_hooked && m_vga) m_vga->setreinithook(nullptr);
}

int d3d_manager::init(vga_manager* vga, const plat::VideoGuid& device) {
    m_vga = vga;
    if (m_initialised) {
        uti_log(3, "\nd3d_manager::init: we're already initted, wtf?!?");
        return -4;
    }
    // Returns 0 with m_initialised still 0, so a caller learns from isinitialised, not from the
    // result, whether there is 3D.
    if (device == plat::device3d_null_guid) {
        uti_log(3, "\nd3d_manager::init: NULL device selected, aborting init.  3D unavailable.");
        return 0;
    }
    // Starts as a failure so that a missing display or a missing DirectDraw object takes the same
    // way out as a refused query.
    plat::VResult rc = plat::vr::invalid_object;
    plat::VideoDevice* dd = vga ? vga->getdirectdraw() : nullptr;
    if (dd) rc = plat::Direct3D::query(dd->shared_from_this(), m_d3d);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nd3d_manager::init: can't query interface for IID_IDirect3D3..");
        apx_printreason(3, rc);
        releaseall();
        return -1;
    }

    // vga cannot be null from here on: a null one left rc at invalid_object and returned above.
    const std::shared_ptr<plat::Surface>& back = vga->getbackbuffer()->getsharedsurface();
    rc = m_d3d->create_device(device, back, m_device);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nd3d_manager::init: can't create IDirect3DHALDevice... no 3D hardware?... ");
        apx_printreason(3, rc);
        uti_log(3, "trying for software RGB renderer...");
        // The second and last try. If this fails too, the half-made state is released before the
        // throw, so a caller that catches it can go on without 3D.
        rc = m_d3d->create_device(plat::device3d_rgb_guid, back, m_device);
        if (rc != plat::vr::ok) {
            uti_log(3, "\nd3d_manager::init: can't create RGB device, no 3D will be used.");
            apx_printreason(3, rc);
            releaseall();
            throw uti_string("d3d_manager::init: can't create rasterizer!");
        }
    }

    // Each step runs only if the one before it succeeded. As in Direct3D, the viewport has to
    // belong to the device before it can be made the current one.
    rc = m_d3d->create_viewport(m_viewport3d);
    if (rc == plat::vr::ok) rc = m_device->add_viewport(m_viewport3d);
    const uti_rect& screen = vga->getscreenrect();
    if (rc == plat::vr::ok)
        rc = m_viewport3d->set(viewportdesc(0, 0, screen.right - screen.left, screen.bottom - screen.top));
    if (rc == plat::vr::ok) rc = m_device->set_current_viewport(m_viewport3d);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nd3d_manager::init: can't create viewport, no 3D will be used.");
        releaseall();
        return -3;
    }

    // Remembers the device asked for, even when the RGB one was made in its place, so a re-init
    // tries the requested one first again.
    m_guid = device;
    if (!m_hooked) {
        // Once: the hook must not be replaced while the display is running it.
        vga->setreinithook([this](int stage) { onreinit(stage); });
        m_hooked = true;
    }
    uti_log(3, "\nd3d_manager::init: init was successful!");
    // Must come before initdeviceobjects, which refuses to work while this is 0.
    m_initialised = 1;
    if (initdeviceobjects() < 0) uninit();
    print3dcaps();
    return 0;
}

int d3d_manager::initdeviceobjects() {
    if (!m_initialised || !m_d3d || !m_device) return -1;
    if (m_d3d->create_material(m_material) != plat::vr::ok) {
        uti_log(3, "d3d_manager::initdeviceobjects: CreateMaterial failed!");
        return -1;
    }
    plat::MaterialDesc md;
    md.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    md.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    md.power = 40.0f;
    md.ramp_size = 16;
    m_material->set(md);
    m_device->set_light_material(m_material);

    // Here up runs along the view direction (0,0,1), so lookat falls back to the y axis: up
    // becomes (0,1,0), right (1,0,0), and the origin lies at depth 20.
    const float eye[3] = {0, 0, -20}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    plat::Matrix4 view{}, proj{};
    if (lookat(view, eye, at, up)) m_device->set_transform(plat::TransformKind::view, view);
    // 1.57 radians is about a quarter turn, which makes c about 1.
    if (projection(proj, 1.57f, 1.0f, 1.0f, 100.0f)) m_device->set_transform(plat::TransformKind::projection, proj);
    return 0;
}

// May be called on a half-built object, as resetting an empty pointer does nothing. m_vga, m_guid
// and the hook flags are kept, because onreinit needs them to build the device again.
void d3d_manager::releaseall() {
    m_material.reset();
    m_viewport3d.reset();
    m_d3d.reset();
    // A count above 1 means that someone else still shares the device. The reset drops only this
    // reference, so the device then lives on.
    if (m_device && m_device.use_count() > 1)
        uti_log(3, "\nd3d_manager::uninit: warning, refcount for device is not zero!");
    m_device.reset();
    m_initialised = 0;
    m_inscene = 0;
    // A new device starts with the whole screen: the next setviewport must reach it.
    m_viewport = uti_rect();
}

int d3d_manager::uninit() {
    if (!m_initialised) return 0;
    releaseall();
    return 0;
}

int d3d_manager::setviewport(int left, int top, int right, int bottom) {
    if (!m_initialised || !m_viewport3d) return -1;
    // The comparison is with the last rectangle accepted here. The full-screen viewport made by
    // init is not recorded in m_viewport.
    if (m_viewport.left == left && m_viewport.top == top && m_viewport.right == right && m_viewport.bottom == bottom)
        return 0;
    // The differences are taken in 64 bits because they can leave the int range: left -1 and right
    // 2147483647 give 2147483648, which is refused. rc already holds the error for that case.
    const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    plat::VResult rc = plat::vr::invalid_params;
    if (w >= 0 && h >= 0 && w <= INT32_MAX && h <= INT32_MAX)
        rc = m_viewport3d->set(viewportdesc(left, top, int(w), int(h)));
    if (rc != plat::vr::ok) {
        uti_log(3, "\nd3d_manager::setviewport: can't set (%d,%d)->(%d,%d), ", left, top, right, bottom);
        apx_printreason(3, rc);
        return -1;
    }
    // Stored only after the device has accepted it, so a refused rectangle is tried again next
    // time.
    m_viewport = uti_rect(left, top, right, bottom);
    return 0;
}

int d3d_manager::beginscene() {
    if (!m_device) return -1;
    // Scenes are not counted: however many begins came before, the first successful endscene
    // closes the scene.
    if (m_inscene) return 0;
    if (m_device->begin_scene() != plat::vr::ok) return -1;
    m_inscene = 1;
    return 0;
}

int d3d_manager::endscene() {
    if (!m_device) return -1;
    // When the device refuses, m_inscene stays set and the scene still counts as open.
    if (m_device->end_scene() != plat::vr::ok) return -1;
    m_inscene = 0;
    return 0;
}

plat::VResult d3d_manager::drawquad(const plat::Vertex3D* v, int count) {
    if (!m_device || !m_viewport3d) return plat::vr::invalid_params;
    const std::shared_ptr<plat::Surface>& target = m_device->target();
    const plat::Clipper* clipper = target ? target->clipper().get() : nullptr;
    m_cliprects.clear();
    // Without a clip list to go by, whether there is no clipper, it is bound to a window or the
    // list can't be had, the strip is drawn once in the current viewport.
    if (!clipper || clipper->window_bound() ||
        clipper->effective(target->width(), target->height(), m_cliprects) != plat::vr::ok)
        return m_device->draw_quad_strip(v, count);
    const plat::ViewportDesc whole =
        m_viewport3d->is_set() ? m_viewport3d->desc() : viewportdesc(0, 0, target->width(), target->height());
    // The far edges are added in 64 bits and capped, so x 10 with width 2147483647 does not wrap
    // to a negative edge.
    const plat::Rect area{whole.x, whole.y, int32_t(std::min<int64_t>(int64_t(whole.x) + whole.width, INT32_MAX)),
                          int32_t(std::min<int64_t>(int64_t(whole.y) + whole.height, INT32_MAX))};
    plat::VResult rc = plat::vr::ok;
    bool narrowed = false;
    // The whole strip is drawn once for each rectangle that meets the viewport, so the rectangles
    // must not overlap: a shared part would be blended twice. If none meets it, nothing is drawn
    // and the result is ok.
    for (const plat::Rect& c : m_cliprects) {
        const plat::Rect r = plat::Rect::intersect(area, c);
        if (r.empty()) continue;
        if (r == area) {
            // An earlier rectangle may have left the viewport narrowed, so it has to be widened
            // again before this full draw.
            if (narrowed && m_viewport3d->set(whole) != plat::vr::ok) continue;
            narrowed = false;
        } else {
            // Only place and size change. With a viewport of (0,0)-(640,480), a clip rectangle of
            // (600,400)-(800,600) gives a part at (600,400), 40 wide and 80 high.
            plat::ViewportDesc part = whole;
            part.x = r.left;
            part.y = r.top;
            part.width = int32_t(r.width());
            part.height = int32_t(r.height());
            if (m_viewport3d->set(part) != plat::vr::ok) continue;
            narrowed = true;
        }
        // A failure does not stop the remaining rectangles; the last error is the one returned.
        if (plat::VResult one = m_device->draw_quad_strip(v, count); one != plat::vr::ok) rc = one;
    }
    // Without this, m_viewport would no longer match the device, and the next draw would take the
    // narrow part for the whole.
    if (narrowed) m_viewport3d->set(whole);
    return rc;
}

void d3d_manager::onreinit(int stage) {
    if (stage == 0) {
        // Let go of the back buffer that is about to be replaced.
        m_rebind = m_initialised != 0;
        // m_rebind had to be noted first, since uninit clears m_initialised.
        uninit();
        return;
    }
    if (!m_rebind) return;
    // Cleared before init so that a failed or throwing init is not repeated at a later stage.
    m_rebind = false;
    try {
        // init receives m_guid by reference, so it must not change m_guid before it has finished
        // with its device parameter.
        init(m_vga, m_guid);
    } catch (const uti_string&) {
        // Logged by init; the program goes on in 2D.
    }
}

namespace {

struct flagname {
    uint32_t bit;
    const char* name;
};

// Bits without an entry in the table get no name, but logword has already printed the whole word
// in hex.
void logflags(uint32_t word, const flagname* names, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (word & names[i].bit) uti_log(3, "\n    %s ", names[i].name);
}

template <size_t N>
void logword(const char* format, const char* label, uint32_t word, const flagname (&names)[N]) {
    // The format has to match: "%s" and then "%x" with a label, "%x" alone without one.
    if (label)
        uti_log(3, format, label, word);
    else
        uti_log(3, format, word);
    logflags(word, names, N);
}

namespace c = plat::caps3d;

const flagname devnames[] = {{c::float_tl_vertex, "D3DDEVCAPS_FLOATTLVERTEX"},
                             {c::tl_vertex_system_memory, "D3DDEVCAPS_TLVERTEXSYSTEMMEMORY"},
                             {c::texture_system_memory, "D3DDEVCAPS_TEXTURESYSTEMMEMORY"},
                             {c::draw_primitive_tl_vertex, "D3DDEVCAPS_DRAWPRIMTLVERTEX"}};
// An array needs at least one element. The bit 0 matches no word, so this entry is never logged.
const flagname miscnames[] = {{0, ""}};
const flagname rasternames[] = {{c::raster_subpixel, "D3DPRASTERCAPS_SUBPIXEL"}};
// Used for both the depth and the alpha comparisons, as the blend table below is for source and
// destination.
const flagname cmpnames[] = {{c::cmp_always, "D3DPCMPCAPS_ALWAYS"}};
const flagname blendnames[] = {{c::blend_zero, "D3DPBLENDCAPS_ZERO"},
                               {c::blend_one, "D3DPBLENDCAPS_ONE"},
                               {c::blend_src_alpha, "D3DPBLENDCAPS_SRCALPHA"},
                               {c::blend_inv_src_alpha, "D3DPBLENDCAPS_INVSRCALPHA"}};
const flagname shadenames[] = {{c::shade_color_flat_rgb, "D3DPSHADECAPS_COLORFLATRGB"},
                               {c::shade_alpha_flat_blend, "D3DPSHADECAPS_ALPHAFLATBLEND"}};
const flagname texturenames[] = {{c::texture_pow2, "D3DPTEXTURECAPS_POW2"},
                                 {c::texture_transparency, "D3DPTEXTURECAPS_TRANSPARENCY"}};
const flagname filternames[] = {{c::filter_nearest, "D3DPTFILTERCAPS_NEAREST"},
                                {c::filter_linear, "D3DPTFILTERCAPS_LINEAR"}};
const flagname texblendnames[] = {{c::op_select_arg1, "D3DPTBLENDCAPS_DECAL"},
                                  {c::op_select_arg2, "D3DPTBLENDCAPS_COPY"},
                                  {c::op_modulate, "D3DPTBLENDCAPS_MODULATE"},
                                  {c::op_add, "D3DPTBLENDCAPS_ADD"}};
const flagname addressnames[] = {{c::address_clamp, "D3DPTADDRESSCAPS_CLAMP"}};

// which appears only in the first two lines; the others belong to it by their order in the log.
void logprimcaps(const char* which, const plat::PrimCaps& p) {
    logword("\n%s D3DPRIMCAPS, dwMiscCaps: 0x%x", which, p.misc, miscnames);
    logword("\n%s D3DPRIMCAPS, dwRasterCaps: 0x%x", which, p.raster, rasternames);
    logword("\n%s: 0x%x", "dwZCmpCaps", p.z_cmp, cmpnames);
    logword("\n%s: 0x%x", "dwSrcBlendCaps", p.src_blend, blendnames);
    logword("\n%s: 0x%x", "dwDestBlendCaps", p.dst_blend, blendnames);
    logword("\n%s: 0x%x", "dwAlphaCmpCaps", p.alpha_cmp, cmpnames);
    logword("\n%s: 0x%x", "dwShadeCaps", p.shade, shadenames);
    logword("\n%s: 0x%x", "dwTextureCaps", p.texture, texturenames);
    logword("\n%s: 0x%x", "dwTextureFilterCaps", p.texture_filter, filternames);
    logword("\n%s: 0x%x", "dwTextureBlendCaps", p.texture_blend, texblendnames);
    logword("\n%s: 0x%x", "dwTextureAddressCaps", p.texture_address, addressnames);
}

} // namespace

void d3d_manager::print3dcaps() {
    plat::Caps3D caps;
    // init also comes here after giving the device up, and then the missing device is logged as a
    // failure.
    plat::VResult rc = m_device ? m_device->get_caps(caps) : plat::vr::invalid_object;
    if (rc != plat::vr::ok) {
        uti_log(3, "\nprint3dcaps: GetCaps(..) failed.");
        apx_printreason(3, rc);
        return;
    }
    uti_log(3, "\nprint3dcaps:");
    uti_log(3, "\n===========:");
    uti_log(3, "\ndcmColorModel, D3DCOLOR_MONO: %s", caps.color_mono ? "yes" : "no");
    uti_log(3, "\ndcmColorModel, D3DCOLOR_RGB : %s", caps.color_rgb ? "yes" : "no");
    logword("\n--dwDevCaps: 0x%x", nullptr, caps.dev_caps, devnames);
    logprimcaps("dpcTriCaps", caps.tri);
    logprimcaps("dpcLineCaps", caps.line);
}
