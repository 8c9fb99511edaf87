#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"

class kjm_manager;

// Device types and sub types of a binding; 99 marks either as not bound.
enum kjm_devicetype : int { KJM_JOYSTICK = 1, KJM_MOUSE = 2, KJM_KEYBOARD = 3, KJM_UNBOUND = 99 };
enum kjm_subtype : int { KJM_BUTTON = 1, KJM_XAXIS = 2, KJM_YAXIS = 3 };
// Joystick direction codes (sub type KJM_BUTTON); codes 0..31 are the buttons.
enum kjm_joystickdirection : int { KJM_JOYUP = 100, KJM_JOYDOWN = 101, KJM_JOYLEFT = 102, KJM_JOYRIGHT = 103 };

// One binding: an action name and one input of one device. Its value is valid from one
// refresh to the next.
class kjm_control {
public:
    kjm_control(const uti_string& name, int devicetype, int deviceindex, int subtype, int code);

    void setname(const uti_string& name) { m_name = name; }
    const uti_string& getname() const { return m_name; }
    uint8_t getdevicetype() const { return m_devicetype; }
    int getdeviceindex() const { return m_deviceindex; }
    uint8_t getsubtype() const { return m_subtype; }
    int getcode() const { return m_code; }
    // The key-binding dialog rewrites a binding with these.
    void setdevicetype(int type) { m_devicetype = static_cast<uint8_t>(type); }
    void setdeviceindex(int index) { m_deviceindex = index; }
    void setsubtype(int type) { m_subtype = static_cast<uint8_t>(type); }
    void setcode(int code) { m_code = code; }

    int getvalue() const { return m_value; }
    void setvalue(int value) { m_value = value; }

    // Sets the value from the manager's state of this frame: keys and mouse buttons 128 or 0,
    // mouse axes the position, joystick directions 1 or 0, joystick buttons 128 or 0, joystick
    // axes -1000..1000. Anything out of range, unknown or without a manager is 0. Returns 0.
    int evaluate(const kjm_manager* manager);
    // The text shown in control-set editors, "%s on %s": "\"A\" on Keyboard".
    uti_string getdescription(const kjm_manager* manager) const;

private:
    int32_t m_value = 0;
    uti_string m_name;
    uint8_t m_devicetype;
    int32_t m_deviceindex;
    uint8_t m_subtype;
    int32_t m_code;
};
