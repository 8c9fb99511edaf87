#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/process.h"
#include "platform/input/input_backend.h"
#include "platform/input/input_result.h"
#include "platform/input/input_types.h"

namespace plat {

class HeadlessInput;
class InputContext;
class InputDevice;

// The process-wide input layer: the backend, and the test hooks (failure injection, call
// counts, loss of input) that both backends share.
class InputSystem {
public:
    InputSystem();
    ~InputSystem();

    // A fresh backend of the given kind, no injected failures, zero call counts. Devices made
    // before keep the backend they were made with.
    void reset(Backend backend);
    void reset() { reset(plat::backend()); }
    Backend backend() const { return backend_; }

    IResult create_context(std::shared_ptr<InputContext>& out);

    // The next `times` calls of op (by devices of kind `only`, or any) after `after`
    // successful ones fail with code.
    void fail(InputOp op, IResult code, int times = 1, int after = 0, DeviceKind only = DeviceKind::none);
    // Every operation calls this first: it counts the call and returns an injected failure or 0.
    IResult check(InputOp op, DeviceKind kind = DeviceKind::none);
    int calls(InputOp op) const { return calls_[size_t(op)]; }
    void clear_calls() { calls_.fill(0); }

    // Every acquired device (of kind `only`, or all) loses its input, as when another program
    // takes it.
    void lose_devices(DeviceKind only = DeviceKind::none);
    void track(const std::shared_ptr<InputDevice>& d);

    // The scripted source; the headless backend only (null otherwise).
    HeadlessInput* headless();
    InputBackend& source();

private:
    struct Injection {
        IResult code = 0;
        int times = 0, after = 0;
        DeviceKind only = DeviceKind::none;
    };

    Backend backend_;
    std::shared_ptr<InputBackend> source_;
    std::array<Injection, size_t(InputOp::count_)> inject_{};
    std::array<int, size_t(InputOp::count_)> calls_{};
    std::vector<std::weak_ptr<InputDevice>> devices_;
};

InputSystem& input();

} // namespace plat
