#pragma once
#include <memory>

#include "platform/input/input_backend.h"
#include "platform/input/input_result.h"
#include "platform/input/input_types.h"

namespace plat {

// What keyboards, mice and joysticks share. A device is read only after its data format is
// set and it is acquired; reads of a device that is not acquired fail with not_acquired, and
// a device that lost its input (another program took it, or it was lost on purpose in a test)
// fails the next read once with input_lost and is then no longer acquired.
class InputDevice {
public:
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    DeviceKind kind() const { return kind_; }
    // The format must be the device's own kind.
    IResult set_data_format(DeviceKind format);
    IResult set_cooperative_level(CooperativeLevel level);
    CooperativeLevel cooperative_level() const { return level_; }
    // invalid_params before a data format is set; ok when already acquired.
    IResult acquire();
    IResult unacquire();
    bool acquired() const { return acquired_; }
    // The input is taken away while the device is acquired.
    void lose();

protected:
    InputDevice(DeviceKind kind, std::shared_ptr<InputBackend> backend);
    // The shared checks of a read (an injected failure, loss, acquisition) for op.
    IResult check_read(InputOp op);
    virtual IResult on_acquire() { return ir::ok; }
    virtual void on_unacquire() {}

    std::shared_ptr<InputBackend> backend_;

private:
    void drop_acquisition();

    DeviceKind kind_;
    CooperativeLevel level_ = CooperativeLevel::nonexclusive_foreground;
    bool format_set_ = false;
    bool acquired_ = false;
    bool lost_ = false;
};

} // namespace plat
