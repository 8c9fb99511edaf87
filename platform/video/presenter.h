#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/image.h"
#include "platform/video/pixel_format.h"
#include "platform/video/video_result.h"
#include "platform/video/video_types.h"

namespace plat {

class Surface;
class Window;

// Shows the front surface. Both backends keep the last shown frame (gamma applied, as the
// player would see it); the SDL one also puts it in a window.
class Presenter {
public:
    virtual ~Presenter() = default;
    // Called when a display device is created; failure means there is no display.
    virtual VResult open() = 0;
    // The window's size, position or full-screen state changed.
    virtual void window_changed(Window& window) = 0;
    // Moves pending window events of the backend into the window's queue.
    virtual void collect_events(Window& window) = 0;
    // Waits for the backend's next event, at most timeout_ms; true when one arrived.
    virtual bool wait_events(uint32_t timeout_ms) = 0;
    // The pointer is over the window's client area.
    virtual bool pointer_inside() { return false; }
    // Reads back what the backend shows; false when it cannot.
    virtual bool read_back(Image& out);
    // The display drivers the backend really has; false when it has no list of its own.
    virtual bool list_drivers(std::vector<DriverInfo>&) { return false; }
    // The end of a frame of the main loop. A backend whose presents may return without waiting
    // for the display waits out the rest of its refresh here or as it presents, so that the
    // loop never spins; the headless one's time is its script's, and it never waits.
    virtual void end_frame() {}

    // Keeps the primary's pixels and the ramp as they are now, then shows them.
    void present(const Surface& primary, const GammaRamp& ramp);
    int present_count() const { return presents_; }
    // Why the backend could not open or show, when it could not.
    const std::string& last_error() const { return error_; }
    // The last frame shown, converted when first asked for: a headless run that looks at few of
    // its frames pays for those only.
    const Image& last_frame();

protected:
    // The frame in frame_ is to be shown.
    virtual void show() {}
    std::string error_;

private:
    void build_tables(const PixelFormat& f, const GammaRamp& ramp);
    void convert();

    Image frame_;
    // frame_ is the kept pixels converted; false from a present until it is asked for.
    bool converted_ = true;
    int presents_ = 0;
    // The last present's pixels (rows packed, in the one of the two that fits the format), their
    // size and format, and the ramp then.
    std::vector<uint16_t> raw16_;
    std::vector<uint32_t> raw32_;
    int32_t raw_w_ = 0, raw_h_ = 0;
    PixelFormat raw_format_;
    GammaRamp raw_ramp_;
    // Raw pixel to shown colour, rebuilt when the format or the ramp changes.
    bool tables_valid_ = false;
    PixelFormat table_format_;
    GammaRamp table_ramp_;
    std::vector<uint32_t> lut16_;
    // Raw 16-bit pixel to its colour before the ramp (r << 16 | g << 8 | b), decoded once per
    // format: a fade changes the ramp every step.
    std::vector<uint32_t> rgb16_;
    PixelFormat rgb16_format_;
    std::array<uint32_t, 256> lut_r_{}, lut_g_{}, lut_b_{};
};

// Frames in memory only.
class HeadlessPresenter : public Presenter {
public:
    VResult open() override { return vr::ok; }
    void window_changed(Window&) override {}
    void collect_events(Window&) override {}
    // Nothing ever arrives, so nothing is waited for.
    bool wait_events(uint32_t) override { return true; }
};

} // namespace plat
