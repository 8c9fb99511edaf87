#pragma once
#include <memory>
#include <vector>

#include "platform/input/input_backend.h"
#include "platform/input/joystick_device.h"
#include "platform/input/keyboard_device.h"
#include "platform/input/mouse_device.h"

namespace plat {

// An open connection to the input system: makes devices and lists joysticks. Devices keep
// working after the context is released.
class InputContext {
public:
    explicit InputContext(std::shared_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

    IResult create_keyboard(std::shared_ptr<KeyboardDevice>& out);
    IResult create_mouse(std::shared_ptr<MouseDevice>& out);
    // The joysticks attached now, in the system's order.
    IResult enumerate_joysticks(std::vector<JoystickInfo>& out);
    IResult create_joystick(const JoystickInfo& info, std::shared_ptr<JoystickDevice>& out);
    // The cursor in the window's client coordinates (negative left of or above it).
    IResult cursor_position(int32_t& x, int32_t& y);

private:
    std::shared_ptr<InputBackend> backend_;
};

} // namespace plat
