/*
 * Stands in for the keyboard, mouse and joysticks with values held in memory. The setters change
 * that state and the backend calls copy it out. A joystick's id is its index in sticks_, and
 * detaching only marks the entry, so ids stay valid and are not reused.
 */
#include "platform/input/headless_input.h"

#include <algorithm>

namespace plat {

void HeadlessInput::take_mouse(MouseState& out) {
    out = mouse_;
    // Only the movement is cleared; held buttons carry over to the next read.
    mouse_.dx = mouse_.dy = mouse_.dz = 0;
}

void HeadlessInput::cursor(int32_t& x, int32_t& y) {
    x = cursor_x_;
    y = cursor_y_;
}

std::vector<JoystickInfo> HeadlessInput::joysticks() {
    std::vector<JoystickInfo> out;
    for (const Stick& s : sticks_)
        if (s.attached) out.push_back(s.info);
    return out;
}

// The pointer leads into a vector, so attach_joystick may invalidate it: use it at once and do not
// keep it.
HeadlessInput::Stick* HeadlessInput::stick(int index) {
    if (index < 0 || index >= int(sticks_.size())) return nullptr;
    return &sticks_[size_t(index)];
}

bool HeadlessInput::open_joystick(int id) {
    Stick* s = stick(id);
    if (!s || !s->attached) return false;
    // Opens are counted, so a joystick opened twice stays open until the second close.
    ++s->opens;
    return true;
}

void HeadlessInput::close_joystick(int id) {
    // A close without a matching open is ignored, which keeps the count from going below zero.
    if (Stick* s = stick(id); s && s->opens > 0) --s->opens;
}

bool HeadlessInput::read_joystick(int id, RawJoystick& out) {
    Stick* s = stick(id);
    if (!s || !s->attached || s->opens == 0) return false;
    out = s->raw;
    return true;
}

void HeadlessInput::set_key(int code, bool down) {
    if (code >= 0 && code < int(keys_.size())) keys_[size_t(code)] = down ? 0x80 : 0;
}

void HeadlessInput::move_mouse(int32_t dx, int32_t dy, int32_t dz) {
    mouse_.dx += dx;
    mouse_.dy += dy;
    mouse_.dz += dz;
}

void HeadlessInput::set_mouse_button(int button, bool down) {
    if (button >= 0 && button < int(mouse_.buttons.size())) mouse_.buttons[size_t(button)] = down ? 0x80 : 0;
}

void HeadlessInput::set_cursor(int32_t x, int32_t y) {
    cursor_x_ = x;
    cursor_y_ = y;
}

int HeadlessInput::attach_joystick(const std::string& instance, const std::string& product, int type) {
    Stick s;
    s.info.instance_name = instance;
    s.info.product_name = product;
    s.info.type = type;
    s.info.id = int(sticks_.size());
    sticks_.push_back(s);
    return s.info.id;
}

void HeadlessInput::set_joystick_axes(int index, int32_t x, int32_t y) {
    if (Stick* s = stick(index)) {
        s->raw.x = std::clamp<int32_t>(x, -32768, 32767);
        s->raw.y = std::clamp<int32_t>(y, -32768, 32767);
    }
}

void HeadlessInput::set_joystick_button(int index, int button, bool down) {
    Stick* s = stick(index);
    if (s && button >= 0 && button < int(s->raw.buttons.size())) s->raw.buttons[size_t(button)] = down;
}

void HeadlessInput::detach_joystick(int index) {
    if (Stick* s = stick(index)) s->attached = false;
}

bool HeadlessInput::joystick_open(int index) const {
    // Looks at the count alone, so a detached joystick still reports open until it is closed.
    return index >= 0 && index < int(sticks_.size()) && sticks_[size_t(index)].opens > 0;
}

} // namespace plat
