/*
 * Implements a small 3D layer whose only drawing is one upright rectangle per call, passed on to a
 * rasteriser. Direct3D makes the devices, viewports and materials for one video device; a Device3D
 * then gathers state, and draw_quad_strip reads the texture, current viewport and raster states as
 * they stand at the call. Drawing works only between begin_scene and end_scene, and a viewport
 * must be added before it can be made current. Where a method asks the video system's check first,
 * an error from it returns before anything changes.
 */
#include "platform/video/device3d.h"

#include <algorithm>
#include <cmath>

#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace plat {

// A refused description leaves the previous one in force. The counter moves on every accepted
// call, even one that repeats the same values.
VResult Viewport3D::set(const ViewportDesc& d) {
    if (VResult rc = video().check(VideoOp::set_viewport3d)) return rc;
    if (d.width < 0 || d.height < 0) return vr::invalid_params;
    desc_ = d;
    set_ = true;
    ++sets_;
    return vr::ok;
}

VResult Material3D::set(const MaterialDesc& d) {
    desc_ = d;
    return vr::ok;
}

Device3D::Device3D(std::shared_ptr<Surface> target, const VideoGuid& guid) : target_(std::move(target)), guid_(guid) {}

// Adding the same viewport twice succeeds and keeps one entry.
VResult Device3D::add_viewport(const std::shared_ptr<Viewport3D>& vp) {
    if (!vp) return vr::invalid_params;
    if (std::find(viewports_.begin(), viewports_.end(), vp) == viewports_.end()) viewports_.push_back(vp);
    return vr::ok;
}

// Null is refused, so a current viewport can be replaced here but not cleared.
VResult Device3D::set_current_viewport(const std::shared_ptr<Viewport3D>& vp) {
    if (!vp || std::find(viewports_.begin(), viewports_.end(), vp) == viewports_.end()) return vr::invalid_params;
    current_ = vp;
    return vr::ok;
}

VResult Device3D::set_texture(int stage, const std::shared_ptr<Surface>& tex) {
    if (VResult rc = video().check(VideoOp::set_texture3d)) return rc;
    if (stage != 0) return vr::invalid_params;
    // Null passes and unbinds the texture; any other surface must have the texture capability and
    // belong to the target's video device.
    if (tex && (!(tex->caps() & caps::texture) || tex->device() != target_->device())) return vr::invalid_params;
    texture_ = tex;
    return vr::ok;
}

VResult Device3D::set_transform(TransformKind kind, const Matrix4& m) {
    // A negative kind turns into a huge size_t, so the one comparison below rejects both ends of
    // the range.
    const size_t i = size_t(kind);
    if (i >= transforms_.size()) return vr::invalid_params;
    transforms_[i] = m;
    return vr::ok;
}

VResult Device3D::set_light_material(const std::shared_ptr<Material3D>& m) {
    if (!m) return vr::invalid_params;
    material_ = m;
    return vr::ok;
}

VResult Device3D::begin_scene() {
    if (VResult rc = video().check(VideoOp::begin_scene)) return rc;
    // Scenes do not nest: a second begin fails and leaves the open scene open.
    if (in_scene_) return vr::generic;
    in_scene_ = true;
    return vr::ok;
}

VResult Device3D::end_scene() {
    if (VResult rc = video().check(VideoOp::end_scene)) return rc;
    if (!in_scene_) return vr::generic;
    in_scene_ = false;
    return vr::ok;
}

// Vertices come in strip order: 0 and 1 share one horizontal edge, 2 and 3 the other, while 0 and
// 2 share a vertical edge, as do 1 and 3.
VResult Device3D::draw_quad_strip(const Vertex3D* v, int count) {
    if (VResult rc = video().check(VideoOp::draw_primitive)) return rc;
    if (!v || count != 4) return vr::invalid_params;
    if (!in_scene_) return vr::generic;
    // Only what a sprite sends: the corners of one rectangle, one colour throughout.
    if (v[0].y != v[1].y || v[2].y != v[3].y || v[0].x != v[2].x || v[1].x != v[3].x) return vr::unsupported;
    // Texture coordinates must follow the corners in the same way, so that two values per axis
    // describe the whole mapping; a rotated texture is refused.
    if (v[0].v != v[1].v || v[2].v != v[3].v || v[0].u != v[2].u || v[1].u != v[3].u) return vr::unsupported;
    for (int i = 1; i < 4; ++i)
        if (v[i].diffuse != v[0].diffuse) return vr::unsupported;

    RasterQuad q;
    q.diffuse = v[0].diffuse;
    q.left = v[0].x, q.right = v[1].x, q.u0 = v[0].u, q.u1 = v[1].u;
    // Edges are sorted together with their texture coordinates, which keeps a mirrored sprite
    // mirrored: x from 50 to 10 with u from 0 to 1 becomes x from 10 to 50 with u from 1 to 0.
    if (q.right < q.left) std::swap(q.left, q.right), std::swap(q.u0, q.u1);
    q.top = v[0].y, q.bottom = v[2].y, q.v0 = v[0].v, q.v1 = v[2].v;
    if (q.bottom < q.top) std::swap(q.top, q.bottom), std::swap(q.v0, q.v1);

    // The whole target is the limit; a viewport that has been set can only narrow it, and one
    // never set has no effect.
    Rect clip{0, 0, target_->width(), target_->height()};
    if (current_ && current_->is_set()) {
        const ViewportDesc& d = current_->desc();
        // Summed in 64 bits because x plus width can pass the int32 range: 2147483600 + 100 gives
        // 2147483700, which is then capped at 2147483647.
        const int64_t r = int64_t(d.x) + d.width, b = int64_t(d.y) + d.height;
        clip = Rect::intersect(
            clip, Rect{d.x, d.y, int32_t(std::min<int64_t>(r, INT32_MAX)), int32_t(std::min<int64_t>(b, INT32_MAX))});
    }
    return raster_quad(*target_, clip, texture_.get(), states_.raster, q);
}

VResult Device3D::get_caps(Caps3D& out) const {
    if (VResult rc = video().check(VideoOp::get_caps3d)) return rc;
    // Starts from a fresh value so that nothing the caller had in out survives.
    out = Caps3D{};
    out.color_rgb = true;
    out.dev_caps = caps3d::float_tl_vertex | caps3d::tl_vertex_system_memory | caps3d::texture_system_memory |
                   caps3d::draw_primitive_tl_vertex;
    PrimCaps& p = out.tri;
    p.raster = caps3d::raster_subpixel;
    p.z_cmp = caps3d::cmp_always;
    p.src_blend = p.dst_blend =
        caps3d::blend_zero | caps3d::blend_one | caps3d::blend_src_alpha | caps3d::blend_inv_src_alpha;
    p.shade = caps3d::shade_color_flat_rgb | caps3d::shade_alpha_flat_blend;
    p.texture = caps3d::texture_pow2 | caps3d::texture_transparency;
    p.texture_filter = caps3d::filter_nearest | caps3d::filter_linear;
    p.texture_blend = caps3d::op_select_arg1 | caps3d::op_select_arg2 | caps3d::op_modulate | caps3d::op_add;
    p.texture_address = caps3d::address_clamp;
    // Lines are not drawn.
    return vr::ok;
}

VResult Direct3D::query(const std::shared_ptr<VideoDevice>& dd, std::shared_ptr<Direct3D>& out) {
    if (VResult rc = video().check(VideoOp::query_direct3d)) return rc;
    if (!dd) return vr::invalid_params;
    out.reset(new Direct3D(dd));
    return vr::ok;
}

// Every check comes before the first change, so a failure leaves both out and the current renderer
// as they were.
VResult Direct3D::create_device(const VideoGuid& guid, const std::shared_ptr<Surface>& target,
                                std::shared_ptr<Device3D>& out) {
    if (VResult rc = video().check(VideoOp::create_device3d)) return rc;
    const std::vector<Device3DInfo>& listed = dd_->driver().devices3d;
    const auto device =
        std::find_if(listed.begin(), listed.end(), [&](const Device3DInfo& d) { return d.guid == guid; });
    // The two well-known guids are accepted even when the driver does not list them; any other
    // must be in its list.
    if (guid != device3d_hal_guid && guid != device3d_rgb_guid && device == listed.end()) return vr::not_found;
    if (!target || target->device() != dd_.get() || !(target->caps() & caps::render_target)) return vr::invalid_params;
    if (target->is_lost()) return vr::surface_lost;
    out.reset(new Device3D(target, guid));
    // Every listed device draws with the rasteriser; its renderer shows the frames.
    video().set_renderer(device == listed.end() ? std::string() : device->name);
    return vr::ok;
}

VResult Direct3D::create_viewport(std::shared_ptr<Viewport3D>& out) {
    if (VResult rc = video().check(VideoOp::create_viewport3d)) return rc;
    out = std::make_shared<Viewport3D>();
    return vr::ok;
}

VResult Direct3D::create_material(std::shared_ptr<Material3D>& out) {
    if (VResult rc = video().check(VideoOp::create_material3d)) return rc;
    out = std::make_shared<Material3D>();
    return vr::ok;
}

} // namespace plat
