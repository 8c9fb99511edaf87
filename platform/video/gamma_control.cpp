/*
 * Holds the ramp and asks the display, held weakly, to redraw.
 */
#include "platform/video/gamma_control.h"

#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace plat {

VResult GammaControl::set_ramp(const GammaRamp& ramp) {
    // A refused change returns here with the old ramp kept.
    if (VResult rc = video().check(VideoOp::set_gamma_ramp)) return rc;
    ramp_ = ramp;
    if (auto d = device_.lock()) d->show_again();
    return vr::ok;
}

VResult GammaControl::get_ramp(GammaRamp& out) const {
    out = ramp_;
    return vr::ok;
}

} // namespace plat
