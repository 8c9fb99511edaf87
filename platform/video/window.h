#pragma once
#include <deque>
#include <functional>
#include <string>

#include "platform/core/message_queue.h"
#include "platform/video/rect.h"
#include "platform/video/video_types.h"

namespace plat {

// The program's one window: the display shows its front surface in the client area, which is
// also what a windowed primary surface covers. Events (close, activation, move, minimise) are
// queued by the backend and handed to the callback by pump_events.
class Window {
public:
    using EventCallback = std::function<void(const WindowEvent&)>;
    // The window procedure: a message id (plat::MessageId), wparam and lparam in, a result out.
    using Procedure = std::function<int64_t(uint32_t id, uint64_t wparam, int64_t lparam)>;

    // Puts the window on the screen (the SDL backend opens it; the headless one has nothing to
    // open) and sends msg_create. False when no window can be shown; the presenter's
    // last_error() says why. A window that is open already stays as it is.
    bool open();
    bool is_open() const { return open_; }

    int32_t client_width() const { return width_; }
    int32_t client_height() const { return height_; }
    void set_client_size(int32_t w, int32_t h);
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    void set_position(int32_t x, int32_t y);
    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    const std::string& title() const { return title_; }
    void set_title(std::string title);
    // The part of the desktop a window may occupy.
    Rect usable_area() const;

    // The system cursor over the client area.
    bool cursor_visible() const { return cursor_visible_; }
    void set_cursor_visible(bool on);

    // Messages sent straight to the procedure, outside the queue (the answer of a procedure that
    // is not set is 0, as a default procedure gives).
    void set_procedure(Procedure proc) { procedure_ = std::move(proc); }
    int64_t send(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);

    void set_event_callback(EventCallback cb) { callback_ = std::move(cb); }
    void post(const WindowEvent& e) { queue_.push_back(e); }
    // Takes the backend's pending events and delivers every queued one; returns how many.
    // Then, while the pointer is over the window, sends msg_setcursor (hit-test code 1).
    int pump_events();
    // Waits until the backend has an event or timeout_ms passed; true when one arrived. A
    // backend that has no events to wait for (headless) returns true at once.
    bool wait_events(uint32_t timeout_ms);
    bool minimised() const { return minimised_; }
    // Delivers events as window messages instead of through a callback: close as msg_close,
    // (de)activation as msg_activate with wparam 1 or 0, a move as msg_move with lparam
    // (y << 32) | x. Minimise posts msg_size (wparam 1), msg_move and msg_activate 0; restore
    // posts msg_size (wparam 0), msg_move and msg_activate 1, so that a frame that pauses on a
    // move of a minimised window and resumes on activation sees both.
    void post_events_to(MessageQueue& queue);

    void reset();

private:
    void changed();

    int32_t width_ = 640, height_ = 480;
    int32_t x_ = 0, y_ = 0;
    bool fullscreen_ = false;
    bool minimised_ = false;
    bool open_ = false;
    bool cursor_visible_ = true;
    std::string title_ = "Marbletide";
    EventCallback callback_;
    Procedure procedure_;
    std::deque<WindowEvent> queue_;
};

} // namespace plat
