#pragma once
#include <cstdint>
#include <memory>

#include "engine/kjm/kjm_joystick.h"

class kjm_controlset;
class vga_manager;
namespace plat {
class InputContext;
class KeyboardDevice;
class MouseDevice;
class Window;
} // namespace plat

// Mouse movement of the last refresh, buttons (0x80 down) and the position on the screen.
struct kjm_mousestate {
    int32_t dx = 0, dy = 0, dz = 0;
    uint8_t buttons[4] = {};
    int32_t x = 0, y = 0, z = 0;
};

// Reads the keyboard, the mouse and up to four joysticks once per frame and keeps their state
// for everyone. Key codes are the scan codes of platform/input/key_codes.h.
class kjm_manager {
public:
    static constexpr int maxjoysticks = 4;

    // Runs kjm_init; a failure is logged and leaves the missing devices reading zero.
    kjm_manager(vga_manager* display, plat::Window* window, void* instance);
    ~kjm_manager();
    kjm_manager(const kjm_manager&) = delete;
    kjm_manager& operator=(const kjm_manager&) = delete;

    // 0; -1 no input system, -2..-4 keyboard (create, format, cooperative level), -5..-7 mouse.
    int kjm_init(plat::Window* window, void* instance);
    void uninit();
    void setactive(bool active);

    void refreshkeys();
    void refreshmouse();
    void refreshjoysticks();

    // The US-layout character of a key code, or 0.
    char getcharfromkey(int code, bool shifted) const;
    bool isshiftdown() const;
    // A new empty control set bound to this manager.
    std::unique_ptr<kjm_controlset> newcontrolset();

    // 0x80 while the key is down; 0 for codes outside 0..255.
    uint8_t getkeystate(int code) const;
    const uint8_t* getkeystates() const { return m_keys; }
    // The lowest key that went down in the latest refresh (not a shift key); kept until a
    // reader consumes it by setting 0. A key set here counts as read by the latest refresh.
    int getlastnewkey() const { return m_lastnewkey; }
    void setlastnewkey(int key) {
        m_lastnewkey = static_cast<uint8_t>(key);
        m_lastnewkeyread = m_keyreads;
    }
    // How many times the keys have been read, and which of those reads found the last new
    // key: a reader tells a key pressed now from one kept since long ago, and from one pressed
    // before it began to listen.
    uint64_t getkeyreads() const { return m_keyreads; }
    uint64_t getlastnewkeyread() const { return m_lastnewkeyread; }
    const kjm_mousestate& getmousestate() const { return m_mouse; }
    int getjoystickcount() const { return m_joystickcount; }
    // Null outside 0..3.
    kjm_joystick* getjoystick(int slot);
    const kjm_joystick* getjoystick(int slot) const;

    plat::InputContext* getdirectinput() const { return m_di.get(); }
    vga_manager* getdisplay() const { return m_display; }

private:
    int32_t m_joystickcount = 0;
    plat::Window* m_window = nullptr;
    void* m_instance = nullptr;
    vga_manager* m_display = nullptr;
    uint8_t m_lastnewkey = 0;
    uint64_t m_keyreads = 0;
    uint64_t m_lastnewkeyread = 0;
    uint8_t m_keys[256] = {};
    kjm_mousestate m_mouse;
    kjm_joystick m_joysticks[maxjoysticks];
    std::shared_ptr<plat::InputContext> m_di;
    std::shared_ptr<plat::KeyboardDevice> m_keyboard;
    std::shared_ptr<plat::MouseDevice> m_mousedevice;
};

// The US-layout character of a key code (what kjm_manager::getcharfromkey gives), or 0.
char kjm_getcharfromkey(int code, bool shifted);
