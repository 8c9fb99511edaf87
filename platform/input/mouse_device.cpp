/*
 * Takes the movement gathered in the backend, and keeps relative mode tied to holding an exclusive
 * mouse.
 */
#include "platform/input/mouse_device.h"

namespace plat {

// Done here because the base destructor could no longer reach this class's on_unacquire().
MouseDevice::~MouseDevice() { unacquire(); }

IResult MouseDevice::get_state(MouseState& out) {
    if (IResult rc = check_read(InputOp::get_state)) return rc;
    backend_->update();
    backend_->take_mouse(out);
    return ir::ok;
}

IResult MouseDevice::on_acquire() {
    backend_->update();
    MouseState dropped;
    backend_->take_mouse(dropped);
    if (cooperative_level() == CooperativeLevel::exclusive_foreground) backend_->set_relative_mouse(true);
    return ir::ok;
}

void MouseDevice::on_unacquire() {
    if (cooperative_level() == CooperativeLevel::exclusive_foreground) backend_->set_relative_mouse(false);
}

} // namespace plat
