/*
 * Creates input devices on a shared backend and answers questions about joysticks and the cursor.
 * Creating a device first asks the input system's check, and a nonzero result is returned with out
 * untouched; otherwise the new device is passed to track and then handed to the caller.
 */
#include "platform/input/input_context.h"

#include <algorithm>

#include "platform/input/input_system.h"

namespace plat {

IResult InputContext::create_keyboard(std::shared_ptr<KeyboardDevice>& out) {
    if (IResult rc = input().check(InputOp::create_device, DeviceKind::keyboard)) return rc;
    auto d = std::make_shared<KeyboardDevice>(backend_);
    input().track(d);
    out = std::move(d);
    return ir::ok;
}

IResult InputContext::create_mouse(std::shared_ptr<MouseDevice>& out) {
    if (IResult rc = input().check(InputOp::create_device, DeviceKind::mouse)) return rc;
    auto d = std::make_shared<MouseDevice>(backend_);
    input().track(d);
    out = std::move(d);
    return ir::ok;
}

IResult InputContext::enumerate_joysticks(std::vector<JoystickInfo>& out) {
    // Lets the backend take in queued device changes first, so the list is current.
    backend_->update();
    out = backend_->joysticks();
    return ir::ok;
}

IResult InputContext::create_joystick(const JoystickInfo& info, std::shared_ptr<JoystickDevice>& out) {
    if (IResult rc = input().check(InputOp::create_device, DeviceKind::joystick)) return rc;
    const auto known = backend_->joysticks();
    // An info kept from an earlier listing may name a joystick that has since gone; its id is then
    // refused.
    if (std::none_of(known.begin(), known.end(), [&](const JoystickInfo& j) { return j.id == info.id; }))
        return ir::invalid_params;
    auto d = std::make_shared<JoystickDevice>(backend_, info);
    input().track(d);
    out = std::move(d);
    return ir::ok;
}

IResult InputContext::cursor_position(int32_t& x, int32_t& y) {
    backend_->update();
    backend_->cursor(x, y);
    return ir::ok;
}

} // namespace plat
