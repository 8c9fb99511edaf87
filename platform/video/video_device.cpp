/*
 * Keeps a display's cooperative level and mode, creates surfaces from them, and passes the
 * primary's pixels to the shared presenter. Level and mode have to be set before the primary is
 * created, because a surface takes its size and pixel format at creation and later changes here do
 * not touch it. Surfaces hold the device strongly while the device holds its primary weakly, so
 * neither keeps the other alive in a cycle. Operations returning a VResult call video().check
 * first, so an injected failure leaves the device unchanged.
 */
#include "platform/video/video_device.h"

#include "platform/video/clipper.h"
#include "platform/video/gamma_control.h"
#include "platform/video/presenter.h"
#include "platform/video/surface.h"
#include "platform/video/video_system.h"
#include "platform/video/window.h"

namespace plat {

namespace {
constexpr int32_t max_side = 16384;
}

VideoDevice::VideoDevice(const DriverInfo& driver) : driver_(driver) {}

VideoDevice::~VideoDevice() {
    // window_ is a bare pointer, so the window must outlive a device that is still exclusive.
    if (exclusive_ && window_) window_->set_fullscreen(false);
}

VResult VideoDevice::set_cooperative_level(Window* window, bool exclusive) {
    if (VResult rc = video().check(VideoOp::set_cooperative_level)) return rc;
    if (!window) window = &video().window();
    // Only the step from exclusive to windowed drops the set mode; a windowed device that asks for
    // windowed again keeps it.
    if (!exclusive && exclusive_) mode_set_ = false; // leaving full screen puts the desktop back
    window_ = window;
    exclusive_ = exclusive;
    window_->set_fullscreen(exclusive);
    return vr::ok;
}

VResult VideoDevice::set_display_mode(int32_t width, int32_t height, int32_t bpp) {
    if (VResult rc = video().check(VideoOp::set_display_mode)) return rc;
    for (const DisplayMode& m : driver_.modes) {
        if (m.width == width && m.height == height && m.bpp == bpp) {
            mode_ = m;
            mode_set_ = true;
            return vr::ok;
        }
    }
    return vr::invalid_mode;
}

VResult VideoDevice::restore_display_mode() {
    if (VResult rc = video().check(VideoOp::restore_display_mode)) return rc;
    mode_set_ = false;
    return vr::ok;
}

DisplayMode VideoDevice::mode() const { return mode_set_ ? mode_ : video().config().desktop; }

// Any depth other than 32 gets a 16-bit format.
PixelFormat VideoDevice::format() const {
    int bpp = mode().bpp;
    if (bpp == 32) return PixelFormat::xrgb8888();
    return video().config().use_555 ? PixelFormat::rgb555() : PixelFormat::rgb565();
}

VResult VideoDevice::get_caps(DeviceCaps& out) const {
    if (VResult rc = video().check(VideoOp::get_caps)) return rc;
    out = video().config().caps;
    if (out.total_video_memory == 0) out.total_video_memory = uint32_t(video().config().video_memory);
    return vr::ok;
}

VResult VideoDevice::create_surface(const SurfaceRequest& req, std::shared_ptr<Surface>& out) {
    if (VResult rc = video().check(VideoOp::create_surface)) return rc;
    uint32_t c = req.caps;
    const bool primary = c & caps::primary;
    int32_t w = req.width, h = req.height;
    if (primary) {
        // The weak pointer locks only while someone still owns the old primary, so a new one can
        // be made once the last owner lets go.
        if (primary_.lock()) return vr::primary_exists;
        if (req.back_buffers < 0 || req.back_buffers > 1) return vr::invalid_params;
        if (req.back_buffers > 0 && !exclusive_) return vr::no_exclusive_mode;
        // Full screen covers the mode; a window's primary is its client area.
        if (exclusive_ || !window_) {
            w = mode().width;
            h = mode().height;
        } else {
            w = window_->client_width();
            h = window_->client_height();
        }
        c &= ~caps::system_memory;
        c |= caps::video_memory;
        if (req.back_buffers) c |= caps::flip;
    } else {
        if (req.back_buffers) return vr::invalid_params;
        if (w <= 0 || h <= 0 || w > max_side || h > max_side) return vr::invalid_params;
        if (!(c & caps::texture)) c |= caps::offscreen;
        // If both memory bits are requested, system memory wins; if neither is, the surface goes
        // to video memory and counts against the budget.
        c = (c & caps::system_memory) ? (c & ~caps::video_memory) : (c | caps::video_memory);
    }

    const PixelFormat f = format();
    auto self = shared_from_this();
    std::shared_ptr<Surface> s(new Surface(self, w, h, f, c));
    std::shared_ptr<Surface> back;
    if (req.back_buffers)
        back.reset(new Surface(self, w, h, f, (c & ~(caps::primary | caps::flip)) | caps::back_buffer | caps::flip));

    if (c & caps::video_memory) {
        // With a pitch of 1280 and 480 rows, one surface needs 614400 bytes and a flip chain
        // 1228800, half charged to each. The charge is recorded only after the reservation
        // succeeds, so surfaces dropped on failure carry 0.
        int64_t need = int64_t(s->pitch()) * h * (back ? 2 : 1);
        if (!video().reserve_video_memory(need)) return vr::out_of_video_memory;
        s->vram_bytes_ = back ? need / 2 : need;
        if (back) back->vram_bytes_ = need / 2;
    }
    if (back) {
        s->back_ = back;
        // The way back is a bare pointer because the primary already owns the back buffer; two
        // shared pointers would never be freed.
        back->front_ = s.get();
        video().track(back);
    }
    video().track(s);
    if (primary) primary_ = s;
    out = std::move(s);
    return vr::ok;
}

VResult VideoDevice::create_clipper(std::shared_ptr<Clipper>& out) {
    if (VResult rc = video().check(VideoOp::create_clipper)) return rc;
    out = std::make_shared<Clipper>();
    return vr::ok;
}

VResult VideoDevice::flip_to_gdi() { return video().check(VideoOp::flip_to_gdi); }

const std::shared_ptr<GammaControl>& VideoDevice::gamma() {
    // Made on first use with a weak pointer, since the device owns the gamma object.
    if (!gamma_) gamma_ = std::make_shared<GammaControl>(weak_from_this());
    return gamma_;
}

void VideoDevice::present(const Surface& primary) {
    Presenter& p = video().presenter();
    // Must precede presented(), whose hook reads the frame just shown.
    p.present(primary, gamma()->ramp());
    video().presented(p);
}

void VideoDevice::show_again() {
    if (auto p = primary_.lock()) present(*p);
}

} // namespace plat
