#pragma once
#include "platform/input/input_device.h"

namespace plat {

// Relative movement and buttons. Movement while the mouse is not acquired is dropped; an
// exclusive mouse switches the backend to relative mode while it is acquired.
class MouseDevice : public InputDevice {
public:
    explicit MouseDevice(std::shared_ptr<InputBackend> backend) : InputDevice(DeviceKind::mouse, std::move(backend)) {}
    ~MouseDevice() override;
    // Movement since the previous read and the buttons; out is unchanged when the read fails.
    IResult get_state(MouseState& out);

protected:
    IResult on_acquire() override;
    void on_unacquire() override;
};

} // namespace plat
