/*
 * Turns one binding into a number or into text. evaluate picks the device by the binding's type,
 * then the input by its sub type and code, and stores the result for getvalue; getdescription
 * follows the same choices to build the words. Neither reads hardware: both look at what the
 * manager already holds, so the manager must be refreshed first for a value of this frame.
 */
#include "engine/kjm/kjm_control.h"

#include "engine/kjm/kjm_keynames.h"
#include "engine/kjm/kjm_manager.h"

namespace {

// An index outside 0..3 reads slot 0.
const kjm_joystick* joystickof(const kjm_manager* manager, int index) {
    if (!manager) return nullptr;
    if (index < 0 || index >= kjm_manager::maxjoysticks) index = 0;
    return manager->getjoystick(index);
}

int joystickvalue(const kjm_joystick& j, int subtype, int code) {
    // A slot without a working device reads 0 here, whatever its members hold.
    if (!j.initialised) return 0;
    switch (subtype) {
    case KJM_BUTTON:
        switch (code) {
        // Directions come from the sign of the axis, so x = -300 makes left 1 and right 0; inside
        // the dead zone both are 0.
        case KJM_JOYUP: return j.y < 0;
        case KJM_JOYDOWN: return j.y > 0;
        case KJM_JOYLEFT: return j.x < 0;
        case KJM_JOYRIGHT: return j.x > 0;
        default: return (code >= 0 && code < 32) ? j.buttons[code] : 0;
        }
    case KJM_XAXIS: return j.x;
    case KJM_YAXIS: return j.y;
    default: return 0;
    }
}

} // namespace

kjm_control::kjm_control(const uti_string& name, int devicetype, int deviceindex, int subtype, int code)
    : m_name(name), m_devicetype(static_cast<uint8_t>(devicetype)), m_deviceindex(deviceindex),
      m_subtype(static_cast<uint8_t>(subtype)), m_code(code) {}

int kjm_control::evaluate(const kjm_manager* manager) {
    // Zeroed first, so a path that finds no input leaves 0 instead of last frame's value.
    m_value = 0;
    if (!manager) return 0;
    switch (m_devicetype) {
    case KJM_JOYSTICK:
        if (const kjm_joystick* j = joystickof(manager, m_deviceindex)) m_value = joystickvalue(*j, m_subtype, m_code);
        break;
    case KJM_MOUSE: {
        const kjm_mousestate& m = manager->getmousestate();
        if (m_subtype == KJM_BUTTON)
            m_value = (m_code >= 0 && m_code < 4) ? m.buttons[m_code] : 0;
        else if (m_subtype == KJM_XAXIS)
            m_value = m.x;
        else if (m_subtype == KJM_YAXIS)
            m_value = m.y;
        break;
    }
    case KJM_KEYBOARD:
        if (m_subtype == KJM_BUTTON) m_value = manager->getkeystate(m_code);
        break;
    default: break;
    }
    return 0;
}

uti_string kjm_control::getdescription(const kjm_manager* manager) const {
    uti_string input, device;
    switch (m_devicetype) {
    case KJM_JOYSTICK:
        if (m_subtype == KJM_BUTTON) {
            switch (m_code) {
            case KJM_JOYUP: input = "Up"; break;
            case KJM_JOYDOWN: input = "Down"; break;
            case KJM_JOYLEFT: input = "Left"; break;
            case KJM_JOYRIGHT: input = "Right"; break;
            // Buttons count from 1 for the user: code 0 reads "Button 1". The sum is made in 64
            // bits so that the largest int cannot overflow.
            default: input.format("Button %lld", static_cast<long long>(m_code) + 1); break;
            }
        } else if (m_subtype == KJM_XAXIS) {
            input = "Left/Right (X) Axis";
        } else if (m_subtype == KJM_YAXIS) {
            input = "Up/Down (Y) Axis";
        } else {
            input = "None";
        }
        // Without a manager the device part stays empty, but the input part is still filled in.
        if (const kjm_joystick* j = joystickof(manager, m_deviceindex)) device = j->getdescription();
        break;
    case KJM_MOUSE: device = "Mouse"; break;
    case KJM_KEYBOARD:
        device = "Keyboard";
        input.format("\"%s\"", kjm_getkeyname(m_code));
        break;
    default: break;
    }
    uti_string text;
    text.format("%s on %s", input.c_str(), device.c_str());
    return text;
}
