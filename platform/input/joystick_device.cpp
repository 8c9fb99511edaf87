/*
 * Opens a joystick for the object's lifetime and turns its raw positions into values in each
 * axis's range. poll() reads the hardware and stores the scaled result in snapshot_; get_state()
 * only copies that, so without a fresh poll() it repeats old values. A new range or dead zone
 * shows from the next poll().
 */
#include "platform/input/joystick_device.h"

#include <cmath>

#include "platform/input/input_system.h"

namespace plat {

JoystickDevice::JoystickDevice(std::shared_ptr<InputBackend> backend, const JoystickInfo& info)
    : InputDevice(DeviceKind::joystick, std::move(backend)), info_(info) {
    // A failed open is only remembered; on_acquire() and poll() then report it as an error.
    open_ = backend_->open_joystick(info_.id);
    // Starts at the rest position, since 0 would mean full travel to one side in the default
    // range.
    snapshot_.x = scale(0, x_.min, x_.max, x_.deadzone);
    snapshot_.y = scale(0, y_.min, y_.max, y_.deadzone);
}

JoystickDevice::~JoystickDevice() {
    if (open_) backend_->close_joystick(info_.id);
}

IResult JoystickDevice::set_range(JoystickAxis a, int32_t min, int32_t max) {
    if (IResult rc = input().check(InputOp::set_range, DeviceKind::joystick)) return rc;
    if (min >= max) return ir::invalid_params;
    axis(a).min = min;
    axis(a).max = max;
    return ir::ok;
}

IResult JoystickDevice::set_deadzone(JoystickAxis a, int32_t deadzone) {
    if (IResult rc = input().check(InputOp::set_deadzone, DeviceKind::joystick)) return rc;
    if (deadzone < 0 || deadzone > 10000) return ir::invalid_params;
    axis(a).deadzone = deadzone;
    return ir::ok;
}

IResult JoystickDevice::on_acquire() {
    RawJoystick raw;
    if (!open_ || !backend_->read_joystick(info_.id, raw)) return ir::generic;
    return ir::ok;
}

IResult JoystickDevice::poll() {
    if (IResult rc = check_read(InputOp::poll)) return rc;
    backend_->update();
    RawJoystick raw;
    if (!open_ || !backend_->read_joystick(info_.id, raw)) {
        unacquire();
        return ir::input_lost;
    }
    snapshot_.x = scale(raw.x, x_.min, x_.max, x_.deadzone);
    snapshot_.y = scale(raw.y, y_.min, y_.max, y_.deadzone);
    for (size_t i = 0; i < snapshot_.buttons.size(); ++i) snapshot_.buttons[i] = raw.buttons[i] ? 0x80 : 0;
    return ir::ok;
}

IResult JoystickDevice::get_state(JoystickState& out) {
    if (IResult rc = check_read(InputOp::get_state)) return rc;
    out = snapshot_;
    return ir::ok;
}

int32_t JoystickDevice::scale(int32_t raw, int32_t min, int32_t max, int32_t deadzone) {
    // The negative side has one more step, so each side has its own divisor and both ends reach
    // exactly 1.
    double n = raw >= 0 ? raw / 32767.0 : raw / 32768.0;
    if (n > 1) n = 1;
    if (n < -1) n = -1;
    const double dz = deadzone / 10000.0;
    const double a = std::fabs(n);
    // With dead zone 2000 and range -1000..1000, raw -16384 gives n = -0.5, then -(0.5 - 0.2) /
    // 0.8 = -0.375, so the axis reads -375.
    n = (a <= dz || dz >= 1) ? 0.0 : std::copysign((a - dz) / (1 - dz), n);
    const double centre = (double(min) + double(max)) / 2;
    const double half = (double(max) - double(min)) / 2;
    return int32_t(std::lround(centre + n * half));
}

} // namespace plat
