#pragma once
#include <string>
#include <vector>

#include "platform/input/input_backend.h"

namespace plat {

// Input in memory, set by tests frame by frame: what is set stays until changed, except mouse
// movement, which adds up until the mouse is read.
class HeadlessInput : public InputBackend {
public:
    IResult open() override { return ir::ok; }
    void update() override {}
    void keyboard(KeyboardState& out) override { out = keys_; }
    void take_mouse(MouseState& out) override;
    void cursor(int32_t& x, int32_t& y) override;
    void set_relative_mouse(bool on) override { relative_ = on; }
    std::vector<JoystickInfo> joysticks() override;
    bool open_joystick(int id) override;
    void close_joystick(int id) override;
    bool read_joystick(int id, RawJoystick& out) override;

    // Scripting. Codes outside 0..255, buttons and slots out of range are ignored.
    void set_key(int code, bool down);
    void release_keys() { keys_.fill(0); }
    void move_mouse(int32_t dx, int32_t dy, int32_t dz = 0);
    void set_mouse_button(int button, bool down);
    void set_cursor(int32_t x, int32_t y);
    bool relative_mouse() const { return relative_; }

    // Attaches a joystick; returns its index for the setters below.
    int attach_joystick(const std::string& instance, const std::string& product, int type = joystick_type_generic);
    // Raw axis values, -32768..32767 (clamped).
    void set_joystick_axes(int index, int32_t x, int32_t y);
    void set_joystick_button(int index, int button, bool down);
    // Pulled out: reads fail from now on.
    void detach_joystick(int index);
    bool joystick_open(int index) const;

private:
    struct Stick {
        JoystickInfo info;
        RawJoystick raw;
        bool attached = true;
        int opens = 0;
    };
    Stick* stick(int index);

    KeyboardState keys_{};
    MouseState mouse_{};
    int32_t cursor_x_ = 0, cursor_y_ = 0;
    bool relative_ = false;
    std::vector<Stick> sticks_;
};

} // namespace plat
