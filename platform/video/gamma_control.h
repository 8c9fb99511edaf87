#pragma once
#include <memory>

#include "platform/video/video_result.h"
#include "platform/video/video_types.h"

namespace plat {

class VideoDevice;

// The display's gamma ramp. It is applied when the front surface is shown, and a change shows
// the current frame again (fades set the ramp without flipping).
class GammaControl {
public:
    explicit GammaControl(std::weak_ptr<VideoDevice> device) : device_(std::move(device)) {}
    VResult set_ramp(const GammaRamp& ramp);
    VResult get_ramp(GammaRamp& out) const;
    const GammaRamp& ramp() const { return ramp_; }

private:
    std::weak_ptr<VideoDevice> device_;
    GammaRamp ramp_ = GammaRamp::identity();
};

} // namespace plat
