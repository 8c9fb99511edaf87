#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using VideoGuid = std::array<uint8_t, 16>;

struct DisplayMode {
    int width = 0, height = 0, bpp = 0;
    bool operator==(const DisplayMode&) const = default;
};

struct Device3DInfo {
    std::string name, description;
    VideoGuid guid{};
};

// One display driver as the enumeration reports it.
struct DriverInfo {
    bool has_guid = false; // the primary display driver is reported without one
    VideoGuid guid{};
    std::string name, description;
    std::vector<DisplayMode> modes;
    std::vector<Device3DInfo> devices3d;
};

// What the display hardware reports about itself.
struct DeviceCaps {
    bool no_hardware = false;
    bool blt_color_fill = true;
    bool color_key = true;
    bool dest_blt_key = false;
    bool src_blt_key = true;
    int max_visible_overlays = 0;
    int align_boundary_src = 0, align_size_src = 0;
    int align_boundary_dest = 0, align_size_dest = 0;
    int align_stride = 0;
    int min_overlay_stretch = 0, max_overlay_stretch = 0;
    uint32_t total_video_memory = 0;
};

// The software rasteriser is listed under these two device identities; all zero means no 3D.
constexpr VideoGuid device3d_hal_guid{0x6d, 0x74, 0x33, 0x64, 0x00, 0x01, 0x48, 0x41,
                                      0x4c, 0x20, 0x73, 0x6f, 0x66, 0x74, 0x00, 0x01};
constexpr VideoGuid device3d_rgb_guid{0x6d, 0x74, 0x33, 0x64, 0x00, 0x02, 0x52, 0x47,
                                      0x42, 0x20, 0x73, 0x6f, 0x66, 0x74, 0x00, 0x02};

// A stable identity made from a text (a display's or a renderer's name), the same on every run;
// never all zero, which names the primary driver or no 3D.
VideoGuid video_name_guid(const std::string& text);

// 256-entry ramps per channel, 0..65535.
struct GammaRamp {
    std::array<uint16_t, 256> red{}, green{}, blue{};
    static GammaRamp identity();
    bool operator==(const GammaRamp&) const = default;
};

enum class WindowEventType { close, activate, deactivate, move, minimise, restore, expose };

struct WindowEvent {
    WindowEventType type = WindowEventType::expose;
    int x = 0, y = 0; // the window's position for move
};

// Operations of the layer, for the call log and failure injection.
enum class VideoOp {
    create_device,
    set_cooperative_level,
    set_display_mode,
    restore_display_mode,
    get_caps,
    create_surface,
    get_attached_surface,
    create_clipper,
    set_clipper,
    set_clip_list,
    get_surface_desc,
    get_pixel_format,
    lock,
    unlock,
    blt,
    flip,
    set_color_key,
    restore,
    draw_text,
    release_text, // handing the surface back after drawing text
    gamma_control,
    set_gamma_ramp,
    query_texture,
    flip_to_gdi,
    // The 3D rasteriser.
    query_direct3d,
    create_device3d,
    create_viewport3d,
    create_material3d,
    set_viewport3d,
    set_texture3d,
    begin_scene,
    end_scene,
    draw_primitive,
    get_caps3d,
    // The window.
    open_window,
    count_
};
const char* video_op_name(VideoOp op);

} // namespace plat
