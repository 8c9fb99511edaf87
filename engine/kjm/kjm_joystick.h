#pragma once
#include <cstdint>
#include <memory>

#include "engine/uti/uti_string.h"
#include "platform/input/input_types.h"

class kjm_manager;
namespace plat {
class JoystickDevice;
}

// One of the input manager's four joystick slots. A slot whose set-up failed keeps no device
// and stays uninitialised; the manager never polls it.
class kjm_joystick {
public:
    kjm_joystick() = default;
    ~kjm_joystick();
    kjm_joystick(const kjm_joystick&) = delete;
    kjm_joystick& operator=(const kjm_joystick&) = delete;

    // Opens the enumerated joystick through the manager's input context: range -1000..1000
    // and a 50 % dead zone on both axes. 0; -1 no device, -2 data format, -3 cooperative
    // level, -4 acquire, -5 x range, -6 y range or a dead zone.
    int initfromdirectinput(kjm_manager* manager, const plat::JoystickInfo& device);
    // Reads the axes and buttons (cleared first). 0; -1 the poll failed; -2 the state could
    // not be read.
    int poll();
    // "%s (%s)" of the instance and product names.
    uti_string getdescription() const;
    // Lets go of the device; the slot is then uninitialised.
    void release();

    int32_t x = 0, y = 0;
    int32_t z = 0; // a third axis, only ever cleared
    uint8_t buttons[32] = {};
    std::shared_ptr<plat::JoystickDevice> device;
    uti_string instancename;
    uti_string productname;
    int32_t initialised = 0;
    int devicetype = 0;

private:
    void clearvalues();
};
