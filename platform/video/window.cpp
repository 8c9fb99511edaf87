/*
 * Keeps the window's state and carries changes and events between the presenter and the program.
 * The setters store a value first and then call changed(), since the presenter is handed the
 * window itself and reads the new state from it. Events go the other way: pump_events has the
 * presenter collect them, updates position and minimised state, and calls the callback, which
 * post_events_to can set to one that turns events into queued messages. send bypasses both queues
 * and calls the procedure directly.
 */
#include "platform/video/window.h"

#include "platform/video/presenter.h"
#include "platform/video/video_system.h"

namespace plat {

void Window::set_client_size(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    changed();
}

void Window::set_position(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    changed();
}

void Window::set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    fullscreen_ = on;
    changed();
}

void Window::set_title(std::string title) {
    title_ = std::move(title);
    changed();
}

bool Window::open() {
    if (open_) return true;
    // The check comes first, so the presenter is not asked to open when it fails; open_ stays
    // false then and a later call tries again.
    if (video().check(VideoOp::open_window) != vr::ok || video().presenter().open() != vr::ok) return false;
    open_ = true;
    send(msg_create);
    return true;
}

void Window::set_cursor_visible(bool on) {
    if (on == cursor_visible_) return;
    cursor_visible_ = on;
    changed();
}

int64_t Window::send(uint32_t id, uint64_t wparam, int64_t lparam) {
    if (!procedure_) return 0;
    // A copy: the procedure may replace itself.
    Procedure proc = procedure_;
    return proc(id, wparam, lparam);
}

bool Window::wait_events(uint32_t timeout_ms) { return video().presenter().wait_events(timeout_ms); }

Rect Window::usable_area() const { return video().config().usable_desktop; }

int Window::pump_events() {
    video().presenter().collect_events(*this);
    int n = 0;
    while (!queue_.empty()) {
        WindowEvent e = queue_.front();
        queue_.pop_front();
        // State is updated before the callback runs, so a callback that reads x_, y_ or minimised_
        // sees the values after this event.
        if (e.type == WindowEventType::move) {
            x_ = e.x;
            y_ = e.y;
        }
        if (e.type == WindowEventType::minimise) minimised_ = true;
        if (e.type == WindowEventType::restore) minimised_ = false;
        ++n;
        if (callback_) callback_(e);
    }
    if (video().presenter().pointer_inside()) send(msg_setcursor, 0, 1);
    return n;
}

void Window::post_events_to(MessageQueue& queue) {
    // The callback keeps this window's address and a reference to the queue, so both must outlive
    // it or it must be replaced first.
    callback_ = [this, &queue](const WindowEvent& e) {
        switch (e.type) {
        case WindowEventType::close: queue.post(msg_close); break;
        case WindowEventType::activate: queue.post(msg_activate, 1); break;
        case WindowEventType::deactivate: queue.post(msg_activate, 0); break;
        case WindowEventType::move:
            // Going through uint32_t stops a negative x from sign-extending over y: x = -1, y = 2
            // gives 0x2FFFFFFFF.
            queue.post(msg_move, 0, int64_t(uint64_t(uint32_t(e.y)) << 32 | uint32_t(e.x)));
            break;
        case WindowEventType::minimise:
        case WindowEventType::restore: {
            const bool down = e.type == WindowEventType::minimise;
            queue.post(msg_size, down ? 1 : 0);
            // The position comes from the window, not from the event, whose x and y are read only
            // for a move.
            queue.post(msg_move, 0, int64_t(uint64_t(uint32_t(y_)) << 32 | uint32_t(x_)));
            queue.post(msg_activate, down ? 0 : 1);
            break;
        }
        case WindowEventType::expose: break; // the backend shows the frame again itself
        }
    };
}

void Window::reset() {
    width_ = 640;
    height_ = 480;
    x_ = y_ = 0;
    fullscreen_ = false;
    minimised_ = false;
    open_ = false;
    cursor_visible_ = true;
    title_ = "Marbletide";
    callback_ = nullptr;
    procedure_ = nullptr;
    queue_.clear();
}

void Window::changed() { video().presenter().window_changed(*this); }

} // namespace plat
