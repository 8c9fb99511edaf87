#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/input/input_backend.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

namespace plat {

// Input from SDL. Keys, mouse buttons, motion and the wheel are taken from SDL's event queue
// (the window layer leaves those events there), so the state follows the events in order;
// SDL releases held keys itself when the window loses the keyboard. The game reads states
// once a frame, and a quick tap or click (or typed text) brings several changes within one
// frame. So the events wait in one queue, in their order, and each read takes them only up to
// the first that its frame must not see yet: for the keyboard, a change after its first key
// press (a frame notices one new key, with the shift keys as they were then) or a key's second
// change; for the mouse, a button's second change. Every press is seen, and a click after typed
// text comes after the text. Joysticks are read through the game-controller interface when SDL
// knows a mapping for them, else raw.
class SdlInput : public InputBackend {
public:
    SdlInput() = default;
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    IResult open() override;
    void update() override;
    void keyboard(KeyboardState& out) override;
    void take_mouse(MouseState& out) override;
    void cursor(int32_t& x, int32_t& y) override;
    void set_relative_mouse(bool on) override;
    std::vector<JoystickInfo> joysticks() override;
    bool open_joystick(int id) override;
    void close_joystick(int id) override;
    bool read_joystick(int id, RawJoystick& out) override;

    // The mouse button index (0 left, 1 right, 2 middle, 3 first extra) of an SDL button
    // number; -1 for the others.
    static int mouse_button_index(int sdl_button);

private:
    struct Pad {
        JoystickInfo info;
        int32_t instance = -1; // SDL's id for the device, stable while it stays attached
        _SDL_GameController* controller = nullptr;
        _SDL_Joystick* joystick = nullptr;
        int opens = 0;
    };
    // A key or mouse event waiting for its device's read.
    struct Pending {
        enum class Kind : uint8_t { key, button, motion, wheel } kind = Kind::key;
        bool down = false;
        uint8_t code = 0; // key code or button index
        int32_t x = 0, y = 0, dx = 0, dy = 0, dz = 0;
        uint32_t window = 0;
    };
    // Events wait at most this many; older ones then apply unchecked (a device that is not
    // being read must not hold the rest back for ever).
    static constexpr size_t pending_limit = 256;

    void handle(const SDL_Event& e);
    void apply(const Pending& p);
    // Applies the waiting events up to the first that a frame must not see yet.
    void drain();
    Pad* pad(int id);

    bool open_ = false;
    KeyboardState keys_{};
    MouseState mouse_{};
    std::vector<Pending> pending_;
    // What changed since the keyboard's and the mouse's last reads, and how many reads of the
    // one came since the other's.
    std::array<bool, 256> key_changed_{};
    bool key_pressed_ = false;
    std::array<bool, 4> button_changed_{};
    int keyboard_reads_since_mouse_ = 0, mouse_reads_since_keyboard_ = 0;
    int32_t cursor_x_ = 0, cursor_y_ = 0;
    uint32_t window_id_ = 0;
    std::vector<Pad> pads_;
};

} // namespace plat
