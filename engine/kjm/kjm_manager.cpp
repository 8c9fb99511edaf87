/*
 * Owns the input context with its keyboard, mouse and joystick slots, and turns raw device reads
 * into state that bindings can query. kjm_init opens the devices; the refresh methods then copy
 * device state into members, and the getters and control sets read those copies. A read that fails
 * leaves keys and buttons up rather than stale. Key codes turn into characters through a fixed
 * table that needs no device.
 */
#include "engine/kjm/kjm_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/kjm/kjm_controlset.h"
#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/input/input_context.h"
#include "platform/input/input_system.h"

namespace {

constexpr int leftshift = 42;
constexpr int rightshift = 54;

// Reads a device's state; a lost or unacquired device is acquired and read again. False when
// there is no state: quietly when the device cannot be acquired (another program has it),
// with the failure text and the reason otherwise.
template <class Device, class State>
bool readstate(Device& device, State& st, const char* failtext) {
    plat::IResult rc = device.get_state(st);
    if (rc == plat::ir::input_lost || rc == plat::ir::not_acquired) {
        if (device.acquire() != plat::ir::ok) return false;
        // Only one retry: after a second failure st holds nothing usable, so callers must replace
        // it when this returns false.
        rc = device.get_state(st);
    }
    if (rc == plat::ir::ok) return true;
    uti_log(1, "%s", failtext);
    apx_printreason(1, rc);
    return false;
}

// US layout: key codes 2..13, 16..27, 30..41, 43 and 44..53, unshifted then shifted.
struct charrow {
    // A run of consecutive key codes starting at first; both strings need the same length, because
    // only plain is measured.
    int first;
    const char* plain;
    const char* shifted;
};
const charrow charrows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},   {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"}, {43, "\\", "|"},
    {44, "zxcvbnm,./", "ZXCVBNM<>?"},
};

} // namespace

// The display must be set before kjm_init, which asks it for full screen. The result is dropped,
// so a failed set-up shows only as missing devices and in the log.
kjm_manager::kjm_manager(vga_manager* display, plat::Window* window, void* instance)
    : m_window(window), m_instance(instance), m_display(display) {
    kjm_init(window, instance);
}

kjm_manager::~kjm_manager() {
    uti_log(1, "kjm_manager::~kjm_manager():  entered function.");
    uninit();
    uti_log(1, "kjm_manager::~kjm_manager():  exited function.");
    for (kjm_joystick& j : m_joysticks) j.release();
}

// Can be called again: what was opened before is dropped first. The order matters on failure:
// without a keyboard neither mouse nor joysticks are opened, and without a mouse the keyboard
// stays usable but no joystick is looked for.
int kjm_manager::kjm_init(plat::Window* window, void* instance) {
    m_window = window;
    m_instance = instance;
    m_keyboard.reset();
    m_mousedevice.reset();
    for (kjm_joystick& j : m_joysticks) j.release();
    m_joystickcount = 0;

    m_di.reset();
    if (plat::IResult rc = plat::input().create_context(m_di)) {
        uti_log(1, "\nkjm_init: DirectInputCreate failed.");
        apx_printreason(1, rc);
        uti_log(1, "\nkjm_init: fallback to Direct Input v3.00...");
        if (plat::input().create_context(m_di)) {
            m_di.reset();
            uti_log(1, "failed!");
            return -1;
        }
        uti_log(1, "success!");
    }

    auto keyboardfails = [this](const char* text, int code) {
        uti_log(1, "%s", text);
        m_keyboard.reset();
        return code;
    };
    if (m_di->create_keyboard(m_keyboard)) return keyboardfails("\nkjm_init: CreateDevice failed for keyboard.", -2);
    if (m_keyboard->set_data_format(plat::DeviceKind::keyboard))
        return keyboardfails("\nkjm_init: SetDataFormat failed for keyboard.", -3);
    if (m_keyboard->set_cooperative_level(plat::CooperativeLevel::nonexclusive_foreground))
        return keyboardfails("\nkjm_init: SetCooperativeLevel failed for keyboard.", -4);

    auto mousefails = [this](const char* text, int code) {
        uti_log(1, "%s", text);
        m_mousedevice.reset();
        return code;
    };
    if (m_di->create_mouse(m_mousedevice)) return mousefails("\nkjm_init: CreateDevice for mouse failed.", -5);
    if (m_mousedevice->set_data_format(plat::DeviceKind::mouse))
        return mousefails("\nkjm_init: SetDataFormat for mouse failed.", -6);
    // Full screen, refreshmouse builds the position from movements and needs no system cursor, so
    // the mouse can be taken exclusively; in a window the cursor is followed and the mouse must
    // stay shared.
    const bool fullscreen = m_display && m_display->isfullscreen();
    if (m_mousedevice->set_cooperative_level(fullscreen ? plat::CooperativeLevel::exclusive_foreground
                                                        : plat::CooperativeLevel::nonexclusive_foreground))
        return mousefails("\nkjm_init: SetCooperativeLevel for mouse failed.", -7);

    // A joystick that fails still takes its slot; the fifth and later are not taken.
    std::vector<plat::JoystickInfo> found;
    m_di->enumerate_joysticks(found);
    for (const plat::JoystickInfo& info : found) {
        if (m_joystickcount >= maxjoysticks) break;
        m_joysticks[m_joystickcount].initfromdirectinput(this, info);
        ++m_joystickcount;
    }
    return 0;
}

void kjm_manager::uninit() {
    uti_log(1, "kjm_manager::uninit():  entered function.");
    if (m_keyboard) m_keyboard->unacquire();
    m_keyboard.reset();
    if (m_mousedevice) m_mousedevice->unacquire();
    m_mousedevice.reset();
    m_di.reset();
    uti_log(1, "kjm_manager::uninit():  exited function.");
}

// Acquire results are ignored: readstate and the joystick's poll try again when they find a device
// lost.
void kjm_manager::setactive(bool active) {
    if (active) {
        if (m_keyboard) m_keyboard->acquire();
        if (m_mousedevice) m_mousedevice->acquire();
        for (kjm_joystick& j : m_joysticks)
            if (j.device) j.device->acquire();
    } else {
        if (m_keyboard) m_keyboard->unacquire();
        if (m_mousedevice) m_mousedevice->unacquire();
        for (kjm_joystick& j : m_joysticks)
            if (j.device) j.device->unacquire();
    }
}

void kjm_manager::refreshkeys() {
    ++m_keyreads;
    uint8_t previous[256];
    std::memcpy(previous, m_keys, sizeof m_keys);
    plat::KeyboardState st{};
    // A failed read counts as all keys up, so a key held across it is reported as new afterwards.
    if (m_keyboard && readstate(*m_keyboard, st, "kjm_manager::refreshkeys: failed,"))
        std::copy(st.begin(), st.end(), m_keys);
    else
        std::memset(m_keys, 0, sizeof m_keys);

    for (int code = 0; code < 256; ++code) {
        if (code == leftshift || code == rightshift) continue;
        // The lowest code wins: if 30 and 44 go down between two reads, 30 is recorded and 44 is
        // passed over; at the next read it is already in previous.
        if (m_keys[code] && !previous[code]) {
            m_lastnewkey = static_cast<uint8_t>(code);
            // Stamped with the read's number, so a press found by this read can be told from an
            // older one.
            m_lastnewkeyread = m_keyreads;
            break;
        }
    }
}

void kjm_manager::refreshmouse() {
    if (!m_di || !m_mousedevice || !m_display) return;
    plat::MouseState st{};
    // A failed read becomes no movement and no buttons; the full-screen position then stays where
    // it was.
    if (!readstate(*m_mousedevice, st, "kjm_manager::refreshmouse fails,")) st = plat::MouseState{};

    m_mouse.dx = st.dx;
    m_mouse.dy = st.dy;
    m_mouse.dz = st.dz;
    // Summed unsigned, so a growing total wraps round instead of overflowing a signed int.
    m_mouse.z = static_cast<int32_t>(static_cast<uint32_t>(m_mouse.z) + static_cast<uint32_t>(st.dz));

    const uti_rect& screen = m_display->getscreenrect();
    // Never below 0, because std::clamp needs a lower bound that does not exceed the upper one.
    const int64_t width = std::max<int64_t>(int64_t(screen.right) - screen.left, 0);
    const int64_t height = std::max<int64_t>(int64_t(screen.bottom) - screen.top, 0);
    int64_t x = m_mouse.x, y = m_mouse.y;
    if (m_display->isfullscreen()) {
        x += st.dx;
        y += st.dy;
    } else {
        int32_t cx = 0, cy = 0;
        m_di->cursor_position(cx, cy);
        if (cx < 0 || cy < 0) {
            x = width;
            y = height;
        } else {
            x = cx;
            y = cy;
        }
    }
    // The far edge itself is allowed: with width 640, x = 630 and dx = 25 give 655, cut to 640.
    // The 64-bit sums cannot overflow before the cut.
    m_mouse.x = static_cast<int32_t>(std::clamp<int64_t>(x, 0, width));
    m_mouse.y = static_cast<int32_t>(std::clamp<int64_t>(y, 0, height));
    for (int i = 0; i < 4; ++i) m_mouse.buttons[i] = st.buttons[size_t(i)] & 0x80;
}

// Poll results can be ignored, since a failed poll has already cleared the slot's values.
void kjm_manager::refreshjoysticks() {
    for (int i = 0; i < m_joystickcount; ++i)
        if (m_joysticks[i].initialised) m_joysticks[i].poll();
}

char kjm_getcharfromkey(int code, bool shifted) {
    for (const charrow& r : charrows) {
        const int n = static_cast<int>(std::strlen(r.plain));
        // Code 17 falls in the row starting at 16, at index 1: 'w', or 'W' with shift.
        if (code >= r.first && code < r.first + n) return (shifted ? r.shifted : r.plain)[code - r.first];
    }
    // Backspace, left arrow and delete share the backspace character, and the three enter keys
    // give a line feed.
    switch (code) {
    case 14:
    case 203:
    case 211: return 8;
    case 15: return 9;
    case 28:
    case 103:
    case 156: return 10;
    case 55: return '*';
    case 57: return ' ';
    case 141: return '=';
    case 179: return ',';
    case 181: return '/';
    default: break;
    }
    // The string runs along codes 71 to 83: 71 gives '7', 74 '-' and 83 '.'. Shift makes no
    // difference here.
    static const char pad[] = "789-456+1230.";
    if (code >= 71 && code <= 83) return pad[code - 71];
    return 0;
}

char kjm_manager::getcharfromkey(int code, bool shifted) const { return kjm_getcharfromkey(code, shifted); }

bool kjm_manager::isshiftdown() const { return m_keys[leftshift] || m_keys[rightshift]; }

// The set keeps a plain pointer to this manager, so it must not be refreshed after the manager is
// gone.
std::unique_ptr<kjm_controlset> kjm_manager::newcontrolset() {
    auto set = std::make_unique<kjm_controlset>();
    set->setmanager(this);
    return set;
}

uint8_t kjm_manager::getkeystate(int code) const { return (code >= 0 && code < 256) ? m_keys[code] : 0; }

kjm_joystick* kjm_manager::getjoystick(int slot) {
    return (slot >= 0 && slot < maxjoysticks) ? &m_joysticks[slot] : nullptr;
}

const kjm_joystick* kjm_manager::getjoystick(int slot) const {
    return (slot >= 0 && slot < maxjoysticks) ? &m_joysticks[slot] : nullptr;
}
