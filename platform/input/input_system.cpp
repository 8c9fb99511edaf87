/*
 * Keeps the input layer's shared state in one process-wide object: a backend made on first use,
 * the planned failures and call counts for each operation, and weak references to tracked devices.
 * An operation asks check() first and stops if that returns an error. Losing input walks the
 * tracked devices that are still alive.
 */
#include "platform/input/input_system.h"

#include "platform/input/headless_input.h"
#include "platform/input/input_context.h"
#include "platform/input/input_device.h"

#ifdef MT_INPUT_SDL
#include "platform/input/sdl_input.h"
#endif

namespace plat {

InputSystem::InputSystem() : backend_(plat::backend()) {}

InputSystem::~InputSystem() = default;

void InputSystem::reset(Backend b) {
    inject_ = {};
    calls_.fill(0);
    devices_.clear();
    source_.reset();
    backend_ = b;
}

InputBackend& InputSystem::source() {
    if (!source_) {
#ifdef MT_INPUT_SDL
        if (backend_ == Backend::sdl) source_ = std::make_shared<SdlInput>();
#endif
        if (!source_) source_ = std::make_shared<HeadlessInput>();
    }
    return *source_;
}

HeadlessInput* InputSystem::headless() { return dynamic_cast<HeadlessInput*>(&source()); }

IResult InputSystem::create_context(std::shared_ptr<InputContext>& out) {
    if (IResult rc = check(InputOp::create_context)) return rc;
    // Called only so that source_ is filled before it is used below.
    source();
    if (IResult rc = source_->open()) return rc;
    out = std::make_shared<InputContext>(source_);
    return ir::ok;
}

void InputSystem::fail(InputOp op, IResult code, int times, int after, DeviceKind only) {
    inject_[size_t(op)] = Injection{code, times, after, only};
}

IResult InputSystem::check(InputOp op, DeviceKind kind) {
    ++calls_[size_t(op)];
    Injection& i = inject_[size_t(op)];
    if (i.times <= 0) return ir::ok;
    if (i.only != DeviceKind::none && i.only != kind) return ir::ok;
    // After fail(op, code, 2, 1), the first matching call passes, the next two return code and the
    // fourth passes; a call of another kind is counted but uses up neither number.
    if (i.after > 0) {
        --i.after;
        return ir::ok;
    }
    --i.times;
    return i.code;
}

void InputSystem::track(const std::shared_ptr<InputDevice>& d) {
    std::erase_if(devices_, [](const std::weak_ptr<InputDevice>& w) { return w.expired(); });
    devices_.push_back(d);
}

void InputSystem::lose_devices(DeviceKind only) {
    for (auto& w : devices_)
        if (auto d = w.lock(); d && (only == DeviceKind::none || d->kind() == only)) d->lose();
}

InputSystem& input() {
    static InputSystem system;
    return system;
}

} // namespace plat
