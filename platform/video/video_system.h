#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/video/image.h"
#include "platform/video/rect.h"
#include "platform/video/video_result.h"
#include "platform/video/video_types.h"
#include "platform/video/window.h"

namespace plat {

class Presenter;
class Surface;
class VideoDevice;

// What the display offers; tests change it before creating a device.
struct VideoConfig {
    std::vector<DriverInfo> drivers;
    DisplayMode desktop{1920, 1080, 16}; // the mode when none is set
    Rect usable_desktop{0, 0, 1920, 1040};
    bool use_555 = false; // 16-bit modes in 5-5-5 instead of 5-6-5
    int64_t video_memory = int64_t(64) << 20;
    bool gamma_available = true;
    DeviceCaps caps;
    // The refresh rate the display reports, as a test has it: 0 none; -1 what the backend finds.
    int refresh_hz = -1;
    // The clock (microseconds) and the sleep that pace shown frames, as a test has them; empty:
    // the real ones. Taken when the backend's presenter is made, after a reset.
    std::function<int64_t()> pacing_clock;
    std::function<void(int64_t us)> pacing_sleep;

    static VideoConfig defaults();
};

// The process-wide video layer: drivers, the window, presentation, and the test hooks (failure
// injection, a call log, surface loss) that both backends share.
class VideoSystem {
public:
    VideoSystem();
    ~VideoSystem();

    VideoConfig& config() { return config_; }
    // Back to the default configuration, no injected failures, an empty call log, a fresh
    // window and a presenter for the given backend.
    void reset(Backend backend);
    void reset() { reset(plat::backend()); }
    Backend backend() const { return backend_; }

    // The drivers of the configuration; the SDL backend first replaces them, once, with the
    // displays and renderers SDL reports.
    VResult enumerate(std::vector<DriverInfo>& out);
    // Null (or an all-zero identity) is the primary display driver.
    VResult create_device(const VideoGuid* driver, std::shared_ptr<VideoDevice>& out);

    // The next `times` calls of op after `after` successful ones fail with code.
    void fail(VideoOp op, VResult code, int times = 1, int after = 0);
    // Every operation calls this first: it logs the call and returns an injected failure or 0.
    VResult check(VideoOp op);
    int calls(VideoOp op) const { return calls_[size_t(op)]; }
    int total_calls() const;
    void clear_calls() { calls_.fill(0); }

    // The renderer that shows the frames, by the name of its 3D device; empty: the backend's
    // own choice.
    void set_renderer(const std::string& name) { renderer_ = name; }
    const std::string& renderer() const { return renderer_; }

    bool reserve_video_memory(int64_t bytes);
    void release_video_memory(int64_t bytes);
    int64_t video_memory_used() const { return vram_used_; }

    void track(const std::shared_ptr<Surface>& s);
    // Marks surfaces lost, as when another program takes the display; system-memory ones only
    // when asked.
    void lose_surfaces(bool include_system_memory = false);
    std::vector<std::shared_ptr<Surface>> live_surfaces();

    Window& window() { return window_; }
    Presenter& presenter();
    int present_count();
    const Image& last_frame();
    bool write_frame_png(const std::string& path);
    // Called with every picture shown, as the player sees it (fades show many within one
    // frame); reset removes it. Without a hook a picture is converted only when asked for.
    using PresentHook = std::function<void(const Image& frame)>;
    void set_present_hook(PresentHook hook) { present_hook_ = std::move(hook); }
    void presented(Presenter& shown);

private:
    struct Injection {
        VResult code = 0;
        int times = 0, after = 0;
    };

    VideoConfig config_;
    Backend backend_;
    std::unique_ptr<Presenter> presenter_;
    Window window_;
    std::array<Injection, size_t(VideoOp::count_)> inject_{};
    std::array<int, size_t(VideoOp::count_)> calls_{};
    int64_t vram_used_ = 0;
    std::vector<std::weak_ptr<Surface>> surfaces_;
    PresentHook present_hook_;
    bool listed_ = false; // the backend's own drivers replaced the configuration's
    std::string renderer_;
};

VideoSystem& video();

} // namespace plat
