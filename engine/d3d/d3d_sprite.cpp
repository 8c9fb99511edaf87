/*
 * Draws a sprite's current frame as one textured quad through d3d_manager, or leaves the draw to
 * spr_sprite when no 3D device is running. The sprite manager makes these sprites through the
 * function that registermaker hands it. draw sets the blend states, places the frame in the
 * sprite's rectangle, works out colour and texture coordinates, and sends the strip within a scene
 * that it opens and closes itself.
 */
#include "engine/d3d/d3d_sprite.h"

#include <algorithm>
#include <new>

#include "engine/d3d/d3d_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/device3d.h"

namespace {

// Gives null when there is no memory for the sprite; otherwise the sprite passes to the caller.
spr_sprite* makesprite(d3d_manager* d3d, vga_manager* vga) { return new (std::nothrow) d3d_sprite(d3d, vga); }

// The states of a blend mode, set in full on every draw so that no draw depends on the one
// before it.
plat::DeviceStates blendstates(int mode) {
    using plat::BlendFactor;
    using plat::StageArg;
    using plat::StageOp;
    plat::DeviceStates st;
    // Depth is not compared, so the order of the draws decides what lies on top.
    st.z_func = plat::ZCompare::always;
    st.ambient = 0xFFFFFFFF;
    st.dither = false;
    st.specular = false;
    plat::RasterState& r = st.raster;
    r.alpha_blend = true;
    r.color_key = true;
    r.color_arg1 = r.alpha_arg1 = StageArg::texture;
    r.color_arg2 = r.alpha_arg2 = StageArg::diffuse;
    // The quad's alpha is the texel's times the vertex's in every mode, additive included.
    r.alpha_op = StageOp::modulate;
    switch (mode) {
    case BLENDMODE_ADD:
        r.src_blend = BlendFactor::src_alpha;
        r.dst_blend = BlendFactor::one;
        // Adds the vertex colour to the texel. draw makes that colour black in this mode, so the
        // texel stays as it is; white would turn it all white.
        r.color_op = StageOp::add;
        r.min_filter = r.mag_filter = plat::TexFilter::linear;
        break;
    case BLENDMODE_DARKEN:
        // The picture's own colour counts for nothing: the target is multiplied by 1 - alpha, so a
        // fully opaque texel gives black.
        r.src_blend = BlendFactor::zero;
        r.dst_blend = BlendFactor::inv_src_alpha;
        r.color_op = StageOp::modulate;
        r.min_filter = r.mag_filter = plat::TexFilter::point;
        break;
    default:
        r.src_blend = BlendFactor::src_alpha;
        r.dst_blend = BlendFactor::inv_src_alpha;
        r.color_op = StageOp::modulate;
        r.min_filter = r.mag_filter = plat::TexFilter::point;
        break;
    }
    return st;
}

// One axis of the quad: [lo, hi) of the rectangle, the frame's extent n.
void centre(int64_t& lo, int64_t& hi, int n) {
    // For [10, 110) and n = 40, lo moves by (110 - 40 - 10) / 2 = 30, giving [40, 80). A frame
    // larger than the rectangle sticks out on both sides.
    lo += (hi - n - lo) / 2;
    hi = lo + n;
}

} // namespace

d3d_sprite::d3d_sprite(d3d_manager* d3d, vga_manager* vga) : m_d3d(d3d) { setvga(vga); }

d3d_sprite::~d3d_sprite() = default;

void d3d_sprite::registermaker() { spr_setd3dspritemaker(&makesprite); }

int d3d_sprite::draw(int opaque) {
    plat::Device3D* dev = m_d3d && m_d3d->isinitialised() ? m_d3d->getdevice() : nullptr;
    if (!dev) return spr_sprite::draw(opaque);

    dev->set_states(blendstates(m_blendmode));
    spr_spriteframe* f = getframe(m_curframe);
    if (!f || !f->getsurface()) return 0;
    const int W = f->getwidth(), H = f->getheight();

    // 100 % must give 255 exactly, which 2.55 in floating point does not.
    const uint32_t alpha = uint32_t(std::clamp(m_transparency, 0, 100)) * 255 / 100;
    // 50 % gives alpha 127, so this is 0x7F000000 when adding and 0x7FFFFFFF otherwise. White
    // leaves the texel's colour unchanged when multiplied.
    m_diffuse = m_blendmode == BLENDMODE_ADD ? alpha << 24 : (alpha << 24 | 0x00FFFFFF);
    m_specular = 0;

    // 64 bits, so that adding the frame's size to an edge cannot overflow.
    int64_t l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    switch (m_drawmode) {
    case DRAWMODE_UPPERLEFT:
        r = l + W;
        b = t + H;
        break;
    case DRAWMODE_CENTER:
        centre(l, r, W);
        centre(t, b, H);
        break;
    case DRAWMODE_CENTERFIT:
        // Each axis is decided by itself: in a 100 by 100 rectangle, a 60 by 200 frame is centred
        // across at 20 to 80 and squeezed to 100 in height.
        if (W < r - l) centre(l, r, W);
        if (H < b - t) centre(t, b, H);
        break;
    default: break; // stretched over the whole rectangle
    }

    // Only the picture part of the power-of-two texture.
    const int sw = f->getsurfacewidth(), sh = f->getsurfaceheight();
    m_leftu = m_topv = 0;
    // A picture 100 wide in a texture 128 wide ends at 0.78125. A texture size of 0 gives 0
    // instead of a division by zero.
    m_rightu = sw > 0 ? float(W) / float(sw) : 0.0f;
    m_bottomv = sh > 0 ? float(H) / float(sh) : 0.0f;

    const float fl = float(l), ft = float(t), fr = float(r), fb = float(b);
    // Strip order, upper pair and then lower pair: the two triangles share the middle two corners.
    const plat::Vertex3D v[4] = {{fl, ft, 0, 1, m_diffuse, m_specular, m_leftu, m_topv},
                                 {fr, ft, 0, 1, m_diffuse, m_specular, m_rightu, m_topv},
                                 {fl, fb, 0, 1, m_diffuse, m_specular, m_leftu, m_bottomv},
                                 {fr, fb, 0, 1, m_diffuse, m_specular, m_rightu, m_bottomv}};

    if (m_d3d->beginscene() < 0) {
        uti_log(3, "\nd3d_sprite::draw: BeginScene failed.");
        return 0;
    }
    plat::VResult rc = dev->set_texture(0, f->getsurface()->getsharedsurface());
    if (rc == plat::vr::ok) rc = m_d3d->drawquad(v, 4);
    if (rc != plat::vr::ok) {
        uti_log(3, "\nd3d_sprite::draw: drawing frame %d of %s failed, ", m_curframe, m_filename.c_str());
        apx_printreason(3, rc);
    }
    // Reached after a failed draw too, or the scene would stay open.
    m_d3d->endscene();
    return 0;
}
