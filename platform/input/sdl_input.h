#pragma once
#include <cstdint>
#include <vector>

#include "platform/input/input_backend.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

namespace plat {

// Input from SDL. Keys, mouse buttons, motion and the wheel are taken from SDL's event queue
// (the window layer leaves those events there), so the state follows the events in order;
// SDL releases held keys itself when the window loses the keyboard. Joysticks are read
// through the game-controller interface when SDL knows a mapping for them, else raw.
class SdlInput : public InputBackend {
public:
    SdlInput() = default;
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    IResult open() override;
    void update() override;
    void keyboard(KeyboardState& out) override { out = keys_; }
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
    void handle(const SDL_Event& e);
    Pad* pad(int id);

    bool open_ = false;
    KeyboardState keys_{};
    MouseState mouse_{};
    int32_t cursor_x_ = 0, cursor_y_ = 0;
    uint32_t window_id_ = 0;
    std::vector<Pad> pads_;
};

} // namespace plat
