/*
 * Keeps the state that input devices share: format set, acquired and lost. Setting the format and
 * acquiring come before reading. lose only sets a flag, and the next check_read that gets past the
 * injected-failure check turns it into an error and ends the acquisition.
 */
#include "platform/input/input_device.h"

#include "platform/input/input_system.h"

namespace plat {

InputDevice::InputDevice(DeviceKind kind, std::shared_ptr<InputBackend> backend)
    : backend_(std::move(backend)), kind_(kind) {}

InputDevice::~InputDevice() = default;

IResult InputDevice::set_data_format(DeviceKind format) {
    if (IResult rc = input().check(InputOp::set_data_format, kind_)) return rc;
    if (format != kind_) return ir::invalid_params;
    format_set_ = true;
    return ir::ok;
}

IResult InputDevice::set_cooperative_level(CooperativeLevel level) {
    if (IResult rc = input().check(InputOp::set_cooperative_level, kind_)) return rc;
    if (acquired_) drop_acquisition(); // the new level takes effect with the next acquire
    level_ = level;
    return ir::ok;
}

IResult InputDevice::acquire() {
    if (IResult rc = input().check(InputOp::acquire, kind_)) return rc;
    if (!format_set_) return ir::invalid_params;
    if (acquired_) return ir::ok;
    // A failing hook leaves the device unacquired, so acquire can be tried again.
    if (IResult rc = on_acquire()) return rc;
    acquired_ = true;
    lost_ = false;
    return ir::ok;
}

IResult InputDevice::unacquire() {
    if (acquired_) drop_acquisition();
    return ir::ok;
}

void InputDevice::lose() {
    if (acquired_) lost_ = true;
}

// The flags are cleared before the hook runs, so on_unacquire already sees acquired() as false.
void InputDevice::drop_acquisition() {
    acquired_ = false;
    lost_ = false;
    on_unacquire();
}

IResult InputDevice::check_read(InputOp op) {
    if (IResult rc = input().check(op, kind_)) return rc;
    // Tested before acquired_, which drop_acquisition clears: the first read after a loss gives
    // input_lost, and a second one without a new acquire gives not_acquired.
    if (lost_) {
        drop_acquisition();
        return ir::input_lost;
    }
    if (!acquired_) return ir::not_acquired;
    return ir::ok;
}

} // namespace plat
