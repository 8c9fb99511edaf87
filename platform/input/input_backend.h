#pragma once
#include <vector>

#include "platform/input/input_result.h"
#include "platform/input/input_types.h"

namespace plat {

// Where raw input comes from. The devices above it add what every backend shares: acquiring,
// loss, data formats, joystick ranges and dead zones.
class InputBackend {
public:
    virtual ~InputBackend() = default;

    // Called once when a context is created; failure means there is no input.
    virtual IResult open() = 0;
    // Takes what the system has queued since the last call (events, device changes).
    virtual void update() = 0;

    virtual void keyboard(KeyboardState& out) = 0;
    // Movement since the previous call (then cleared) and the buttons held now.
    virtual void take_mouse(MouseState& out) = 0;
    // The cursor in the window's client coordinates (negative left of or above it).
    virtual void cursor(int32_t& x, int32_t& y) = 0;
    // An exclusive mouse: hidden cursor, motion only.
    virtual void set_relative_mouse(bool on) = 0;

    virtual std::vector<JoystickInfo> joysticks() = 0;
    virtual bool open_joystick(int id) = 0;
    virtual void close_joystick(int id) = 0;
    // False when the joystick is gone.
    virtual bool read_joystick(int id, RawJoystick& out) = 0;
};

} // namespace plat
