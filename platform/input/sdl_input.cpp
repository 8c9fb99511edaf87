/*
 * Turns SDL events into key, mouse and joystick state. update() moves input events from SDL's
 * queue into pending_; keyboard() and take_mouse() then call drain(), which applies waiting events
 * to keys_ and mouse_ until one must wait for a later read. Both devices share that queue, so a
 * read of either one can advance the state of both. Joysticks bypass it: joysticks() gives out
 * ids, and an id must be opened before it can be read. open() has to succeed before events or
 * joysticks arrive.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/input/sdl_keymap.h"

namespace plat {

namespace {
constexpr Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

// One pressed direction gives full travel; two opposite ones cancel out and leave the stick's
// value.
int32_t stick_with_dpad(int32_t stick, bool negative, bool positive) {
    if (negative && !positive) return -32768;
    if (positive && !negative) return 32767;
    return stick;
}
} // namespace

SdlInput::~SdlInput() {
    // Devices are closed first, as their handles are not valid once the subsystem has quit.
    for (Pad& p : pads_) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        if (p.joystick) SDL_JoystickClose(p.joystick);
    }
    if (open_) {
        SDL_QuitSubSystem(subsystems);
        // SDL itself ends only when no other part of the program still has a subsystem running.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

IResult SdlInput::open() {
    if (open_) return ir::ok;
    if (SDL_InitSubSystem(subsystems) != 0) return ir::generic;
    open_ = true;
    return ir::ok;
}

void SdlInput::update() {
    if (!open_) return;
    SDL_PumpEvents();
    // Input events only: window events belong to the window layer.
    SDL_Event batch[64];
    int n;
    // Takes batches of up to 64 until none is left. Events in the range that handle() has no case
    // for are dropped here.
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE)) > 0)
        for (int i = 0; i < n; ++i) handle(batch[i]);
    // With 300 waiting, the oldest 44 are applied without drain()'s checks and 256 stay.
    if (pending_.size() > pending_limit) {
        const auto extra = std::ptrdiff_t(pending_.size() - pending_limit);
        std::for_each(pending_.begin(), pending_.begin() + extra, [this](const Pending& p) { apply(p); });
        pending_.erase(pending_.begin(), pending_.begin() + extra);
    }
}

void SdlInput::handle(const SDL_Event& e) {
    Pending p;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        p.code = key_from_sdl_scancode(e.key.keysym.scancode);
        p.down = e.type == SDL_KEYDOWN;
        // Code 0 means the key has no mapping. Repeats from a held key are queued too, but drain()
        // sees no change in them.
        if (p.code) pending_.push_back(p);
        break;
    case SDL_MOUSEMOTION:
        p.kind = Pending::Kind::motion;
        p.dx = e.motion.xrel;
        p.dy = e.motion.yrel;
        p.x = e.motion.x;
        p.y = e.motion.y;
        p.window = e.motion.windowID;
        pending_.push_back(p);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int i = mouse_button_index(e.button.button);
        p.kind = Pending::Kind::button;
        // Other buttons are queued as 0xff, out of range for the state arrays, because they still
        // carry a cursor position.
        p.code = uint8_t(i < 0 ? 0xff : i);
        p.down = e.type == SDL_MOUSEBUTTONDOWN;
        p.x = e.button.x;
        p.y = e.button.y;
        p.window = e.button.windowID;
        pending_.push_back(p);
        break;
    }
    case SDL_MOUSEWHEEL:
        p.kind = Pending::Kind::wheel;
        // A flipped wheel reports the opposite sign, so it is turned back.
        p.dz = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * wheel_delta;
        pending_.push_back(p);
        break;
    default: break;
    }
}

void SdlInput::apply(const Pending& p) {
    switch (p.kind) {
    case Pending::Kind::key: keys_[p.code] = p.down ? 0x80 : 0; return;
    case Pending::Kind::motion:
        mouse_.dx += p.dx;
        mouse_.dy += p.dy;
        break;
    case Pending::Kind::wheel: mouse_.dz += p.dz; return;
    case Pending::Kind::button:
        if (p.code < mouse_.buttons.size()) mouse_.buttons[p.code] = p.down ? 0x80 : 0;
        break;
    }
    cursor_x_ = p.x;
    cursor_y_ = p.y;
    if (p.window) window_id_ = p.window;
}

// Stops at the first change that must wait, and all events behind it wait too, which keeps their
// order. With A down, A up, B down queued, one keyboard read applies only A down; the next applies
// A up and B down, since a release does not set key_pressed_. Events that change nothing pass
// freely.
void SdlInput::drain() {
    size_t n = 0;
    for (; n < pending_.size(); ++n) {
        const Pending& p = pending_[n];
        if (p.kind == Pending::Kind::key && (keys_[p.code] != 0) != p.down) {
            if (key_pressed_ || key_changed_[p.code]) break;
            key_changed_[p.code] = true;
            key_pressed_ = p.down;
        } else if (p.kind == Pending::Kind::button && p.code < button_changed_.size() &&
                   (mouse_.buttons[p.code] != 0) != p.down) {
            if (button_changed_[p.code]) break;
            button_changed_[p.code] = true;
        }
        apply(p);
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
}

// The key marks cover changes applied since the last keyboard read, even by take_mouse(), so they
// are cleared after drain(), not before. The counter makes the button marks go only on a second
// keyboard read with no mouse read between.
void SdlInput::keyboard(KeyboardState& out) {
    // A mouse that is not being read must not hold the keys back.
    if (keyboard_reads_since_mouse_++ > 0) button_changed_.fill(false);
    mouse_reads_since_keyboard_ = 0;
    drain();
    out = keys_;
    key_changed_.fill(false);
    key_pressed_ = false;
}

void SdlInput::take_mouse(MouseState& out) {
    // The same rule the other way round: a second mouse read in a row releases keys nobody is
    // reading.
    if (mouse_reads_since_keyboard_++ > 0) {
        key_changed_.fill(false);
        key_pressed_ = false;
    }
    keyboard_reads_since_mouse_ = 0;
    drain();
    out = mouse_;
    button_changed_.fill(false);
    mouse_.dx = mouse_.dy = mouse_.dz = 0;
}

// SDL numbers middle before right, so the index is not the SDL number minus 1.
int SdlInput::mouse_button_index(int sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

void SdlInput::cursor(int32_t& x, int32_t& y) {
    x = cursor_x_;
    y = cursor_y_;
    // Outside the window no motion arrives; ask where the pointer is on the desktop.
    SDL_Window* w = window_id_ ? SDL_GetWindowFromID(window_id_) : nullptr;
    // Inside the window, or before an event has named one, the last event's position stands.
    if (!w || SDL_GetMouseFocus() == w) return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    x = gx - wx;
    y = gy - wy;
    // Mouse events arrive in the renderer's logical units, so the desktop position is converted to
    // match.
    if (SDL_Renderer* r = SDL_GetRenderer(w)) {
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(r, x, y, &lx, &ly);
        x = int32_t(lx);
        y = int32_t(ly);
    }
}

void SdlInput::set_relative_mouse(bool on) {
    if (open_) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

std::vector<JoystickInfo> SdlInput::joysticks() {
    std::vector<JoystickInfo> out;
    if (!open_) return out;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        if (instance < 0) continue;
        // SDL's index i shifts as devices come and go, so a pad is found by instance. pads_ only
        // grows and an id is its index there, so ids stay valid; a joystick plugged in again gets
        // a new one.
        auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
        if (it == pads_.end()) {
            Pad p;
            p.instance = instance;
            p.info.id = int(pads_.size());
            const bool controller = SDL_IsGameController(i);
            p.info.type = controller ? joystick_type_controller : joystick_type_generic;
            const char* raw = SDL_JoystickNameForIndex(i);
            const char* mapped = controller ? SDL_GameControllerNameForIndex(i) : nullptr;
            p.info.product_name = raw ? raw : "Joystick";
            p.info.instance_name = mapped ? mapped : p.info.product_name;
            pads_.push_back(p);
            it = pads_.end() - 1;
        }
        out.push_back(it->info);
    }
    return out;
}

// The pointer holds only until joysticks() adds a pad, which can move the vector's elements.
SdlInput::Pad* SdlInput::pad(int id) {
    if (id < 0 || id >= int(pads_.size())) return nullptr;
    return &pads_[size_t(id)];
}

bool SdlInput::open_joystick(int id) {
    Pad* p = pad(id);
    if (!p) return false;
    if (p->opens == 0) {
        int index = -1;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == p->instance) index = i;
        if (index < 0) return false;
        if (p->info.type == joystick_type_controller)
            p->controller = SDL_GameControllerOpen(index);
        else
            p->joystick = SDL_JoystickOpen(index);
        if (!p->controller && !p->joystick) return false;
    }
    ++p->opens;
    return true;
}

void SdlInput::close_joystick(int id) {
    Pad* p = pad(id);
    if (!p || p->opens == 0 || --p->opens > 0) return;
    if (p->controller) SDL_GameControllerClose(p->controller);
    if (p->joystick) SDL_JoystickClose(p->joystick);
    p->controller = nullptr;
    p->joystick = nullptr;
}

bool SdlInput::read_joystick(int id, RawJoystick& out) {
    Pad* p = pad(id);
    if (!p || p->opens == 0) return false;
    // Cleared before the attached check, so a false result can still change out.
    out = RawJoystick{};
    if (SDL_GameController* c = p->controller) {
        if (!SDL_GameControllerGetAttached(c)) return false;
        // The d-pad steers like the stick.
        out.x = stick_with_dpad(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                                SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
        out.y = stick_with_dpad(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY),
                                SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                                SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < int(out.buttons.size()); ++b)
            out.buttons[size_t(b)] = SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)) != 0;
        return true;
    }
    SDL_Joystick* j = p->joystick;
    if (!j || !SDL_JoystickGetAttached(j)) return false;
    const int axes = SDL_JoystickNumAxes(j);
    // The first hat acts as the d-pad, and a missing axis or hat reads as centred.
    const Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : SDL_HAT_CENTERED;
    out.x = stick_with_dpad(axes > 0 ? SDL_JoystickGetAxis(j, 0) : 0, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
    out.y = stick_with_dpad(axes > 1 ? SDL_JoystickGetAxis(j, 1) : 0, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN);
    const int buttons = std::min(SDL_JoystickNumButtons(j), int(out.buttons.size()));
    for (int b = 0; b < buttons; ++b) out.buttons[size_t(b)] = SDL_JoystickGetButton(j, b) != 0;
    return true;
}

} // namespace plat
