#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video/rasterizer.h"
#include "platform/video/rect.h"
#include "platform/video/video_result.h"
#include "platform/video/video_types.h"

namespace plat {

class Surface;
class VideoDevice;

// The identity that selects no 3D device at all (the HAL and RGB identities, both served by
// the software rasteriser, are in video_types.h).
constexpr VideoGuid device3d_null_guid{0x6d, 0x74, 0x33, 0x64, 0x00, 0x00, 0x4e, 0x55,
                                       0x4c, 0x4c, 0x20, 0x33, 0x64, 0x00, 0x00, 0x00};

// Where on the target a device draws: a pixel rectangle and the clip volume that goes with
// it (kept, not used: vertices arrive transformed).
struct ViewportDesc {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float clip_x = -1.0f, clip_y = 1.0f, clip_width = 2.0f, clip_height = 2.0f;
    float min_z = 0.0f, max_z = 1.0f;
};

class Viewport3D {
public:
    // A negative size is refused.
    VResult set(const ViewportDesc& desc);
    bool is_set() const { return set_; }
    const ViewportDesc& desc() const { return desc_; }
    int set_count() const { return sets_; }

private:
    ViewportDesc desc_;
    bool set_ = false;
    int sets_ = 0;
};

struct Colour4 {
    float r = 0, g = 0, b = 0, a = 0;
};

// Lighting material: kept for whoever asks, no effect on transformed vertices.
struct MaterialDesc {
    Colour4 diffuse, ambient, specular, emissive;
    float power = 0;
    int ramp_size = 0;
};

class Material3D {
public:
    VResult set(const MaterialDesc& desc);
    const MaterialDesc& desc() const { return desc_; }

private:
    MaterialDesc desc_;
};

using Matrix4 = std::array<std::array<float, 4>, 4>;
enum class TransformKind { world, view, projection };
enum class ZCompare : uint8_t { less_equal, always };

// Every state a device holds: the rasteriser's, and those it keeps without using.
struct DeviceStates {
    RasterState raster;
    ZCompare z_func = ZCompare::less_equal;
    uint32_t ambient = 0;
    bool dither = false;
    bool specular = false;
};

// What the rasteriser can do, in capability words.
namespace caps3d {
// Device.
constexpr uint32_t float_tl_vertex = 0x1;
constexpr uint32_t tl_vertex_system_memory = 0x2;
constexpr uint32_t texture_system_memory = 0x4;
constexpr uint32_t draw_primitive_tl_vertex = 0x8;
// Raster.
constexpr uint32_t raster_subpixel = 0x1;
// Z compare.
constexpr uint32_t cmp_always = 0x1;
// Source and destination blend.
constexpr uint32_t blend_zero = 0x1;
constexpr uint32_t blend_one = 0x2;
constexpr uint32_t blend_src_alpha = 0x4;
constexpr uint32_t blend_inv_src_alpha = 0x8;
// Shading.
constexpr uint32_t shade_color_flat_rgb = 0x1;
constexpr uint32_t shade_alpha_flat_blend = 0x2;
// Textures.
constexpr uint32_t texture_pow2 = 0x1;
constexpr uint32_t texture_transparency = 0x2; // colour-keyed texels
// Texture filters.
constexpr uint32_t filter_nearest = 0x1;
constexpr uint32_t filter_linear = 0x2;
// Texture stage operations.
constexpr uint32_t op_select_arg1 = 0x1;
constexpr uint32_t op_select_arg2 = 0x2;
constexpr uint32_t op_modulate = 0x4;
constexpr uint32_t op_add = 0x8;
// Texture addressing.
constexpr uint32_t address_clamp = 0x1;
} // namespace caps3d

struct PrimCaps {
    uint32_t misc = 0, raster = 0, z_cmp = 0, src_blend = 0, dst_blend = 0, alpha_cmp = 0, shade = 0, texture = 0,
             texture_filter = 0, texture_blend = 0, texture_address = 0;
};

struct Caps3D {
    bool color_mono = false, color_rgb = false;
    uint32_t dev_caps = 0;
    PrimCaps tri, line;
};

// A pre-transformed vertex: screen position, 1/w, diffuse and specular 0xAARRGGBB, one
// texture coordinate pair.
struct Vertex3D {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0xFFFFFFFF, specular = 0;
    float u = 0, v = 0;
};

// A software 3D device bound to one render target, which it keeps alive.
class Device3D {
public:
    const std::shared_ptr<Surface>& target() const { return target_; }
    const VideoGuid& guid() const { return guid_; }

    VResult add_viewport(const std::shared_ptr<Viewport3D>& vp);
    // The viewport must have been added.
    VResult set_current_viewport(const std::shared_ptr<Viewport3D>& vp);
    const std::shared_ptr<Viewport3D>& current_viewport() const { return current_; }

    void set_states(const DeviceStates& s) { states_ = s; }
    const DeviceStates& states() const { return states_; }
    // Stage 0 only; a texture surface of the same display, or null.
    VResult set_texture(int stage, const std::shared_ptr<Surface>& texture);
    const std::shared_ptr<Surface>& texture() const { return texture_; }
    VResult set_transform(TransformKind kind, const Matrix4& m);
    const Matrix4& transform(TransformKind kind) const { return transforms_[size_t(kind)]; }
    VResult set_light_material(const std::shared_ptr<Material3D>& m);
    const std::shared_ptr<Material3D>& light_material() const { return material_; }

    VResult begin_scene();
    VResult end_scene();
    bool in_scene() const { return in_scene_; }

    // A triangle strip of four vertices forming an axis-aligned rectangle (left-top,
    // right-top, left-bottom, right-bottom, possibly mirrored) with one diffuse colour, drawn
    // inside a scene, clipped to the current viewport and the target only.
    VResult draw_quad_strip(const Vertex3D* v, int count);

    VResult get_caps(Caps3D& out) const;

private:
    friend class Direct3D;
    Device3D(std::shared_ptr<Surface> target, const VideoGuid& guid);

    std::shared_ptr<Surface> target_;
    VideoGuid guid_;
    std::vector<std::shared_ptr<Viewport3D>> viewports_;
    std::shared_ptr<Viewport3D> current_;
    DeviceStates states_;
    std::shared_ptr<Surface> texture_;
    std::array<Matrix4, 3> transforms_{};
    std::shared_ptr<Material3D> material_;
    bool in_scene_ = false;
};

// The 3D side of a display device: makes devices, viewports and materials.
class Direct3D {
public:
    static VResult query(const std::shared_ptr<VideoDevice>& dd, std::shared_ptr<Direct3D>& out);

    // The HAL and RGB identities, and those of the display's listed devices, make a rasteriser
    // on the target, which must be a render target of this display and not lost; any other
    // identity is not found. A listed device's renderer then shows the frames.
    VResult create_device(const VideoGuid& guid, const std::shared_ptr<Surface>& target,
                          std::shared_ptr<Device3D>& out);
    VResult create_viewport(std::shared_ptr<Viewport3D>& out);
    VResult create_material(std::shared_ptr<Material3D>& out);

    const std::shared_ptr<VideoDevice>& display() const { return dd_; }

private:
    explicit Direct3D(std::shared_ptr<VideoDevice> dd) : dd_(std::move(dd)) {}
    std::shared_ptr<VideoDevice> dd_;
};

} // namespace plat
