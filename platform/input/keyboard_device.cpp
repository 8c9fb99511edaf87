/*
 * Updates the backend before each key read, so events that just arrived can count.
 */
#include "platform/input/keyboard_device.h"

namespace plat {

IResult KeyboardDevice::get_state(KeyboardState& out) {
    if (IResult rc = check_read(InputOp::get_state)) return rc;
    backend_->update();
    backend_->keyboard(out);
    return ir::ok;
}

} // namespace plat
