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

void FramePacer::presented(int64_t before, bool vsync) {
    const int64_t after = now_();
    shown_ = true;
    // A present that waited for the display blocked for a good part of a refresh, or returned a
    // whole refresh (less its jitter) after the last frame: a frame that took its refresh in
    // work leaves the present little to wait for. Waiting more then would miss the next one.
    const bool waited =
        vsync && last_ >= 0 && (after - before >= period_ / 4 || after - last_ >= period_ - period_ / 8);
    if (waited || !enabled_ || last_ < 0)
        last_ = after;
    else
        wait_out(after);
}

void FramePacer::frame_ended() {
    if (shown_) {
        shown_ = false;
        return;
    }
    const int64_t at = now_();
    if (!enabled_ || last_ < 0)
        last_ = at;
    else
        wait_out(at);
}

void FramePacer::wait_out(int64_t at) {
    const int64_t due = last_ + period_;
    if (at >= due) {
        // Late already: the next frame counts from now, never catching up in a burst.
        last_ = at;
        return;
    }
    sleep_(due - at);
    // From when it was due, not from when the sleep ended: an oversleep is taken off the next
    // frame's wait, so frames keep the display's rate on average.
    last_ = due;
}

} // namespace plat
