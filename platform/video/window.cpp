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

Rect Window::usable_area() const { return video().config().usable_desktop; }

int Window::pump_events() {
    video().presenter().collect_events(*this);
    int n = 0;
    while (!queue_.empty()) {
        WindowEvent e = queue_.front();
        queue_.pop_front();
        if (e.type == WindowEventType::move) {
            x_ = e.x;
            y_ = e.y;
        }
        ++n;
        if (callback_) callback_(e);
    }
    return n;
}

void Window::reset() {
    width_ = 640;
    height_ = 480;
    x_ = y_ = 0;
    fullscreen_ = false;
    title_ = "Marbletide";
    callback_ = nullptr;
    queue_.clear();
}

void Window::changed() { video().presenter().window_changed(*this); }

} // namespace plat
