#include "platform/video/frame_pacer.h"

#include <chrono>
#include <thread>

namespace plat {

namespace {

// The game's frame rate, taken when the display does not say its own.
constexpr int gamerate = 70;

int64_t steady_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_us(int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

} // namespace

FramePacer::FramePacer() : FramePacer(steady_us, sleep_us) {}

FramePacer::FramePacer(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) { set_refresh_rate(0); }

void FramePacer::set_refresh_rate(int hz) { period_ = 1000000 / (hz > 0 ? hz : gamerate); }

void FramePacer::set_vsync(bool claimed) {
    vsync_ = claimed;
    nowait_ = false;
    early_ = 0;
    lastpresent_ = -1;
}

void FramePacer::presented() {
    const int64_t at = now_();
    shown_ = true;
    if (vsync_ && !nowait_) {
        // Presents that wait for the display return a refresh apart, give or take how late each
        // was woken; three in a row sooner than that did not wait (a driver with vertical sync
        // turned off, or a renderer that only says it waits), and from then on every frame is
        // waited out here.
        early_ = lastpresent_ >= 0 && at - lastpresent_ < period_ - period_ / 8 ? early_ + 1 : 0;
        lastpresent_ = at;
        nowait_ = early_ >= 3;
        if (!nowait_) {
            last_ = at;
            return;
        }
    }
    wait_out(at);
}

void FramePacer::frame_ended() {
    if (shown_) {
        shown_ = false;
        return;
    }
    wait_out(now_());
}

void FramePacer::wait_out(int64_t at) {
    const int64_t due = last_ + period_;
    if (!enabled_ || last_ < 0 || at >= due) {
        // Off, the first frame, or late already: the next frame counts from now, never catching
        // up in a burst.
        last_ = at;
        return;
    }
    sleep_(due - at);
    // From when it was due, not from when the sleep ended: an oversleep is taken off the next
    // frame's wait, so frames keep the display's rate on average.
    last_ = due;
}

} // namespace plat
