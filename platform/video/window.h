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

    void set_event_callback(EventCallback cb) { callback_ = std::move(cb); }
    void post(const WindowEvent& e) { queue_.push_back(e); }
    // Takes the backend's pending events and delivers every queued one; returns how many.
    int pump_events();
    bool minimised() const { return minimised_; }
    // Delivers events as window messages instead of through a callback: close as msg_close,
    // (de)activation as msg_activate with wparam 1 or 0, a move as msg_move with lparam
    // (y << 32) | x, minimise and restore as msg_size with wparam 1 or 0.
    void post_events_to(MessageQueue& queue);

    void reset();

private:
    void changed();

    int32_t width_ = 640, height_ = 480;
    int32_t x_ = 0, y_ = 0;
    bool fullscreen_ = false;
    bool minimised_ = false;
    std::string title_ = "Marbletide";
    EventCallback callback_;
    std::deque<WindowEvent> queue_;
};

} // namespace plat
