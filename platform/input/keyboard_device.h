#pragma once
#include "platform/input/input_device.h"

namespace plat {

class KeyboardDevice : public InputDevice {
public:
    explicit KeyboardDevice(std::shared_ptr<InputBackend> backend)
        : InputDevice(DeviceKind::keyboard, std::move(backend)) {}
    // The 256 key states; out is unchanged when the read fails.
    IResult get_state(KeyboardState& out);
};

} // namespace plat
