/*
 * Holds the state the whole video layer shares: configuration, window, presenter, call log,
 * injected failures, video memory budget and a weak list of surfaces. A caller may enumerate
 * drivers, then creates a device, which opens the presenter; that device reports back here for
 * checks, memory and shown frames. The presenter is built only when first needed, so configuration
 * it reads at construction must be changed before then or after a reset.
 */
#include "platform/video/video_system.h"

#include <algorithm>

#include "platform/video/png_writer.h"
#include "platform/video/presenter.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"

#ifdef MT_VIDEO_SDL
#include "platform/video/sdl_presenter.h"
#endif

namespace plat {

// Yields eight modes, each size at 16 and then 32 bits. The driver's has_guid stays false, which
// makes it the primary one.
VideoConfig VideoConfig::defaults() {
    VideoConfig c;
    DriverInfo d;
    d.name = "display";
    d.description = "Software display";
    for (DisplayMode m : {DisplayMode{640, 480, 0}, {800, 600, 0}, {1024, 768, 0}, {1280, 1024, 0}})
        for (int bpp : {16, 32}) d.modes.push_back({m.width, m.height, bpp});
    d.devices3d.push_back({"Software rasterizer", "Blended quads in software", device3d_hal_guid});
    c.drivers.push_back(d);
    return c;
}

VideoSystem::VideoSystem() : config_(VideoConfig::defaults()), backend_(plat::backend()) {}

// Defined here because destroying the unique_ptr needs the full Presenter type, which the header
// only declares.
VideoSystem::~VideoSystem() = default;

// The memory count and the surface list are left alone, so surfaces that live across a reset stay
// charged and tracked.
void VideoSystem::reset(Backend b) {
    config_ = VideoConfig::defaults();
    inject_ = {};
    calls_.fill(0);
    window_.reset();
    present_hook_ = nullptr;
    listed_ = false;
    renderer_.clear();
    if (b != backend_ || presenter_) presenter_.reset();
    backend_ = b;
}

Presenter& VideoSystem::presenter() {
    if (!presenter_) {
#ifdef MT_VIDEO_SDL
        if (backend_ == Backend::sdl) presenter_ = std::make_unique<SdlPresenter>();
#endif
        // Also reached for the SDL backend when the build lacks MT_VIDEO_SDL.
        if (!presenter_) presenter_ = std::make_unique<HeadlessPresenter>();
    }
    return *presenter_;
}

VResult VideoSystem::enumerate(std::vector<DriverInfo>& out) {
    if (backend_ == Backend::sdl && !listed_) {
        std::vector<DriverInfo> found;
        if (presenter().list_drivers(found) && !found.empty()) config_.drivers = std::move(found);
        // Set even if the listing failed or was empty: the configured drivers then stay, with no
        // second try until a reset.
        listed_ = true;
    }
    out = config_.drivers;
    return vr::ok;
}

VResult VideoSystem::create_device(const VideoGuid* driver, std::shared_ptr<VideoDevice>& out) {
    if (VResult rc = check(VideoOp::create_device)) return rc;
    const bool want_primary = !driver || *driver == VideoGuid{};
    const DriverInfo* found = nullptr;
    for (const DriverInfo& d : config_.drivers) {
        if (want_primary ? !d.has_guid : (d.has_guid && d.guid == *driver)) {
            found = &d;
            break;
        }
    }
    // When all drivers carry a guid, the first stands in as primary. An unknown non-zero guid gets
    // no such fallback and fails.
    if (!found && want_primary && !config_.drivers.empty()) found = &config_.drivers.front();
    if (!found) return vr::invalid_params;
    if (VResult rc = presenter().open()) return rc;
    out = std::make_shared<VideoDevice>(*found);
    return vr::ok;
}

void VideoSystem::fail(VideoOp op, VResult code, int times, int after) {
    inject_[size_t(op)] = Injection{code, times, after};
}

// After fail(op, code, 2, 1) the first call passes, the next two return code and the fourth passes
// again. Failed calls are counted too.
VResult VideoSystem::check(VideoOp op) {
    ++calls_[size_t(op)];
    Injection& i = inject_[size_t(op)];
    if (i.times <= 0) return vr::ok;
    if (i.after > 0) {
        --i.after;
        return vr::ok;
    }
    --i.times;
    return i.code;
}

int VideoSystem::total_calls() const {
    int n = 0;
    for (int c : calls_) n += c;
    return n;
}

bool VideoSystem::reserve_video_memory(int64_t bytes) {
    // A request that exactly fills the budget is accepted; a refused one changes nothing.
    if (bytes < 0 || vram_used_ + bytes > config_.video_memory) return false;
    vram_used_ += bytes;
    return true;
}

void VideoSystem::release_video_memory(int64_t bytes) { vram_used_ = std::max<int64_t>(0, vram_used_ - bytes); }

void VideoSystem::track(const std::shared_ptr<Surface>& s) {
    // Dropping expired entries on each addition keeps the list from growing with surfaces long
    // gone.
    std::erase_if(surfaces_, [](const std::weak_ptr<Surface>& w) { return w.expired(); });
    surfaces_.push_back(s);
}

void VideoSystem::lose_surfaces(bool include_system_memory) {
    for (auto& s : live_surfaces())
        if (include_system_memory || s->in_video_memory()) s->lose();
}

// The returned pointers share ownership, so the surfaces stay alive while the caller walks the
// list.
std::vector<std::shared_ptr<Surface>> VideoSystem::live_surfaces() {
    std::vector<std::shared_ptr<Surface>> out;
    for (auto& w : surfaces_)
        if (auto s = w.lock()) out.push_back(std::move(s));
    return out;
}

int VideoSystem::present_count() { return presenter().present_count(); }

const Image& VideoSystem::last_frame() { return presenter().last_frame(); }

void VideoSystem::presented(Presenter& shown) {
    if (present_hook_) present_hook_(shown.last_frame());
}

bool VideoSystem::write_frame_png(const std::string& path) { return PngWriter::write(last_frame(), path); }

VideoSystem& video() {
    static VideoSystem system;
    return system;
}

} // namespace plat
