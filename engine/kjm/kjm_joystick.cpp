/*
 * Opens one joystick, reads it into plain members and lets it go. initfromdirectinput sets the
 * device up step by step and marks the slot initialised only when the last step has succeeded;
 * poll then replaces the axes and buttons. Readers look at the members alone, so poll clears them
 * before it tries the device, and a failed read looks like a centred stick with no button pressed.
 */
#include "engine/kjm/kjm_joystick.h"

#include <cstring>

#include "engine/kjm/kjm_manager.h"
#include "engine/uti/uti_log.h"
#include "platform/input/input_context.h"

kjm_joystick::~kjm_joystick() { release(); }

void kjm_joystick::release() {
    device.reset();
    initialised = 0;
}

void kjm_joystick::clearvalues() {
    x = y = z = 0;
    std::memset(buttons, 0, sizeof buttons);
}

int kjm_joystick::initfromdirectinput(kjm_manager* manager, const plat::JoystickInfo& info) {
    release();
    instancename = info.instance_name.c_str();
    productname = info.product_name.c_str();
    devicetype = info.type;
    plat::InputContext* ctx = manager ? manager->getdirectinput() : nullptr;
    if (!ctx || ctx->create_joystick(info, device) != plat::ir::ok) {
        device.reset();
        uti_log(1, "\nkjm_joystick::initfromdirectinput: can't create device!");
        return -1;
    }
    auto fail = [this](const char* text, int code) {
        uti_log(1, "%s", text);
        device.reset();
        return code;
    };
    // A nonzero result is a failure; fail drops the half-prepared device, so a failed slot holds
    // none.
    if (device->set_data_format(plat::DeviceKind::joystick))
        return fail("\nkjm_joystick::initfromdirectinput: can't set data format.", -2);
    if (device->set_cooperative_level(plat::CooperativeLevel::nonexclusive_foreground))
        return fail("\nkjm_joystick::initfromdirectinput: can't set cooperative level.", -3);
    if (device->acquire()) return fail("\nkjm_joystick::initfromdirectinput: can't acquire device.", -4);
    if (device->set_range(plat::JoystickAxis::x, -1000, 1000))
        return fail("kjm_joystick::initfromdirectinput: can't set x-axis range!", -5);
    if (device->set_range(plat::JoystickAxis::y, -1000, 1000))
        return fail("kjm_joystick::initfromdirectinput: can't set y-axis range!", -6);
    // 5000 is half of a full scale of 10000, so with the range above a stick moved less than about
    // 500 from the centre reads 0.
    if (device->set_deadzone(plat::JoystickAxis::x, 5000))
        return fail("kjm_joystick::initfromdirectinput: can't set x-axis deadzone!", -6);
    if (device->set_deadzone(plat::JoystickAxis::y, 5000))
        return fail("kjm_joystick::initfromdirectinput: can't set y-axis deadzone!", -6);
    uti_log(1, "\nkjm_joystick: init successful on \"%s\"", getdescription().c_str());
    initialised = 1;
    return 0;
}

int kjm_joystick::poll() {
    clearvalues();
    if (!device) return -1;
    // A failed poll may only mean that the device was lost, so it is acquired and tried once more.
    if (device->poll() != plat::ir::ok) {
        device->acquire();
        if (device->poll() != plat::ir::ok) return -1;
    }
    plat::JoystickState st;
    if (plat::IResult rc = device->get_state(st)) {
        // Acquired for the next poll; this one still fails and leaves zeros.
        if (rc == plat::ir::input_lost) device->acquire();
        return -2;
    }
    x = st.x;
    y = st.y;
    // Only the top bit is kept, so an entry becomes 128 or 0.
    for (size_t i = 0; i < st.buttons.size(); ++i) buttons[i] = st.buttons[i] & 0x80;
    return 0;
}

uti_string kjm_joystick::getdescription() const {
    uti_string s;
    s.format("%s (%s)", instancename.c_str(), productname.c_str());
    return s;
}
