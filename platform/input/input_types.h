#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace plat {

// What a device is, and the data format it is read in. none stands for "any" where a kind
// filters something.
enum class DeviceKind { none, keyboard, mouse, joystick };

// Foreground devices read only while the program's window is active; an exclusive mouse hides
// the cursor and reports motion only (relative mode).
enum class CooperativeLevel { nonexclusive_foreground, exclusive_foreground };

enum class JoystickAxis { x, y };

// One key state byte per key code (the scan-code numbering of platform/input/key_codes.h);
// 0x80 while the key is down.
using KeyboardState = std::array<uint8_t, 256>;

// Movement since the previous read (the wheel in steps of wheel_delta per notch) and the
// buttons 0 left, 1 right, 2 middle, 3 first extra; 0x80 while down.
struct MouseState {
    int32_t dx = 0, dy = 0, dz = 0;
    std::array<uint8_t, 4> buttons{};
};
constexpr int32_t wheel_delta = 120;

// Axes in the range set on the device (dead zone applied), buttons 0x80 while down.
struct JoystickState {
    int32_t x = 0, y = 0;
    std::array<uint8_t, 32> buttons{};
};

// Raw hardware values: axes -32768..32767 (0 centred), buttons down or up.
struct RawJoystick {
    int32_t x = 0, y = 0;
    std::array<bool, 32> buttons{};
};

// An attached joystick as enumeration reports it. id is the backend's handle for it.
struct JoystickInfo {
    std::string instance_name;
    std::string product_name;
    int type = 0; // 1 generic joystick, 2 game controller
    int id = -1;
};
constexpr int joystick_type_generic = 1;
constexpr int joystick_type_controller = 2;

// Operations of the layer, for the call count and failure injection.
enum class InputOp {
    create_context,
    create_device,
    set_data_format,
    set_cooperative_level,
    acquire,
    set_range,
    set_deadzone,
    poll,
    get_state,
    count_
};

} // namespace plat
