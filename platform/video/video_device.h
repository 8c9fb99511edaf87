#pragma once
#include <memory>

#include "platform/video/pixel_format.h"
#include "platform/video/video_result.h"
#include "platform/video/video_types.h"

namespace plat {

class Clipper;
class GammaControl;
class Surface;
class Window;

// What a new surface should be.
struct SurfaceRequest {
    uint32_t caps = 0;             // caps:: bits; system_memory or else video memory
    int32_t width = 0, height = 0; // ignored for the primary, which covers the display
    int back_buffers = 0;          // primary only, exclusive mode only: 1 makes a flip chain
};

// One display device: the cooperative level, the display mode and the surfaces made in its
// pixel format.
class VideoDevice : public std::enable_shared_from_this<VideoDevice> {
public:
    explicit VideoDevice(const DriverInfo& driver);
    ~VideoDevice();

    const DriverInfo& driver() const { return driver_; }

    VResult set_cooperative_level(Window* window, bool exclusive);
    bool exclusive() const { return exclusive_; }
    Window* window() const { return window_; }
    // Only modes the driver lists can be set.
    VResult set_display_mode(int32_t width, int32_t height, int32_t bpp);
    VResult restore_display_mode();
    // The current mode: the one set, else the desktop's.
    DisplayMode mode() const;
    PixelFormat format() const;

    VResult get_caps(DeviceCaps& out) const;
    VResult create_surface(const SurfaceRequest& req, std::shared_ptr<Surface>& out);
    VResult create_clipper(std::shared_ptr<Clipper>& out);
    VResult flip_to_gdi();

    const std::shared_ptr<GammaControl>& gamma();
    std::shared_ptr<Surface> primary() const { return primary_.lock(); }

    // Shows a primary surface of this device (every write to it, every flip).
    void present(const Surface& primary);
    // Shows the current front surface again (after a gamma change).
    void show_again();

private:
    DriverInfo driver_;
    Window* window_ = nullptr;
    bool exclusive_ = false;
    bool mode_set_ = false;
    DisplayMode mode_;
    std::shared_ptr<GammaControl> gamma_;
    std::weak_ptr<Surface> primary_;
};

} // namespace plat
