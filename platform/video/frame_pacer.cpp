#include "platform/video/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/video/frame_rate.h"

namespace plat {

namespace {

// A gap this long between presents is a load or a stall, which says nothing of the display.
constexpr int64_t stall_us = 100000;

int64_t steady_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_us(int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

} // namespace

FramePacer::FramePacer() : FramePacer(steady_us, sleep_us) {}

FramePacer::FramePacer(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::set_refresh_rate(int hz) {
    reported_ = hz > 0 ? 1000000 / hz : 0;
    relearn();
}

int64_t FramePacer::period_us() const {
    if (learnt_ > 0) return learnt_;
    return reported_ > 0 ? reported_ : 1000000 / game_frames_per_second;
}

void FramePacer::set_vsync(bool claimed) {
    vsync_ = claimed;
    nowait_ = false;
    relearn();
}

void FramePacer::relearn() {
    learnt_ = 0;
    early_ = 0;
    lastpresent_ = -1;
    gapcount_ = gapnext_ = 0;
    trialsleft_ = 0;
}

FramePacer::Presents FramePacer::presents() const {
    if (!vsync_) return Presents::said_not_to;
    if (nowait_) return Presents::seen_not_to;
    return learnt_ > 0 ? Presents::seen_to_wait : Presents::said_to_wait;
}

void FramePacer::presented() {
    const int64_t at = now_();
    shown_ = true;
    if (enabled_ && vsync_ && !nowait_) {
        judge(at);
        // Still believed to wait: nothing more to wait for.
        if (!nowait_) return;
    }
    wait_out(at);
}

void FramePacer::judge(int64_t at) {
    const int64_t gap = lastpresent_ >= 0 ? at - lastpresent_ : -1;
    lastpresent_ = at;
    if (gap < 0 || gap > stall_us) {
        // Nothing to learn from the first present or one after a stall; a trial is made again.
        early_ = 0;
        last_ = at;
        if (trialsleft_ > 0) trial(at);
        return;
    }
    if (trialsleft_ > 0) {
        endtrial(gap, at);
        return;
    }
    gaps_[size_t(gapnext_)] = gap;
    gapnext_ = (gapnext_ + 1) % kept;
    gapcount_ = std::min(gapcount_ + 1, kept);
    // Presents that wait return a refresh apart, give or take how late each was woken.
    const int64_t refresh = period_us();
    const auto soon = [refresh](int64_t g) { return g < refresh - refresh / 8; };
    early_ = soon(gap) ? early_ + 1 : 0;
    // A few quick ones among presents a refresh apart are a catching up, not the display.
    if (early_ < 3 || !soon(typical())) {
        last_ = at;
        return;
    }
    early_ = 0;
    trialgap_ = typical();
    if (trialgap_ < 2 || !regular(trialgap_)) {
        // Presents that take no time at all, or as long as each frame's work, wait for nothing:
        // a display's refreshes come evenly.
        nowait_ = true;
        return;
    }
    trialsleft_ = trials;
    trial(at);
}

bool FramePacer::regular(int64_t typical) const {
    int even = 0;
    for (int i = 0; i < gapcount_; ++i) even += std::abs(gaps_[size_t(i)] - typical) <= typical / 8;
    return 3 * even >= 2 * gapcount_;
}

void FramePacer::trial(int64_t at) {
    const int64_t pause = trialgap_ / 2;
    sleep_(pause);
    last_ = at + pause;
}

void FramePacer::endtrial(int64_t gap, int64_t at) {
    // A present that waits returns on a refresh, a whole number of typical gaps after the last:
    // the sleep was taken up. One that does not wait returns half a gap later than it would.
    const double turns = double(gap) / double(trialgap_);
    const bool takenup = turns > 0.75 && std::abs(turns - std::round(turns)) < 0.25;
    if (!takenup) {
        trialsleft_ = 0;
        nowait_ = true;
        return;
    }
    if (--trialsleft_ > 0) {
        trial(at);
        return;
    }
    learnt_ = trialgap_;
    last_ = at;
}

int64_t FramePacer::typical() const {
    std::array<int64_t, kept> sorted = gaps_;
    const auto end = sorted.begin() + gapcount_;
    const auto mid = sorted.begin() + gapcount_ / 2;
    std::nth_element(sorted.begin(), mid, end);
    return *mid;
}

void FramePacer::frame_ended() {
    if (shown_) {
        shown_ = false;
        return;
    }
    wait_out(now_());
}

void FramePacer::wait_out(int64_t at) {
    const int64_t period = period_us();
    const int64_t due = last_ + period;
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
