#pragma once
#include "platform/input/input_device.h"

namespace plat {

// A joystick: poll() takes a snapshot of the hardware, get_state() hands it out. Each axis
// maps the hardware travel onto its range (0..65535 until set); inside the dead zone (in
// 1/10000 of the travel from the centre) it reads the range's centre, and the travel beyond
// it is spread over the rest of the range.
class JoystickDevice : public InputDevice {
public:
    JoystickDevice(std::shared_ptr<InputBackend> backend, const JoystickInfo& info);
    ~JoystickDevice() override;

    const JoystickInfo& info() const { return info_; }
    // min must be below max.
    IResult set_range(JoystickAxis axis, int32_t min, int32_t max);
    // 0..10000.
    IResult set_deadzone(JoystickAxis axis, int32_t deadzone);
    // input_lost when the joystick was pulled out.
    IResult poll();
    IResult get_state(JoystickState& out);

    // The value an axis reports for a raw hardware position.
    static int32_t scale(int32_t raw, int32_t min, int32_t max, int32_t deadzone);

protected:
    IResult on_acquire() override;

private:
    struct Axis {
        int32_t min = 0, max = 65535, deadzone = 0;
    };
    Axis& axis(JoystickAxis a) { return a == JoystickAxis::x ? x_ : y_; }

    JoystickInfo info_;
    bool open_ = false;
    Axis x_, y_;
    JoystickState snapshot_;
};

} // namespace plat
