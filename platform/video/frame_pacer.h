#pragma once
#include <cstdint>
#include <functional>

namespace plat {

// Keeps shown frames one display refresh apart where presenting does not wait for the display
// itself (a renderer without vertical sync, a driver that ignores it), so that the main loop
// sleeps through the rest of the refresh instead of spinning. Times are microseconds of a
// monotonic clock: the real one, unless a test gives its own with its own sleep.
class FramePacer {
public:
    using Now = std::function<int64_t()>;
    using Sleep = std::function<void(int64_t us)>;

    FramePacer();
    FramePacer(Now now, Sleep sleep);

    // The display's refresh rate in Hz; 0 or less when unknown, and then the game's own 70.
    void set_refresh_rate(int hz);
    int64_t period_us() const { return period_; }
    // Off: nothing is waited for here (the bench's side without pacing).
    void set_enabled(bool on) { enabled_ = on; }

    // What the renderer says: presenting waits for the display. A new renderer is learnt anew.
    void set_vsync(bool claimed);
    // A present has returned. One that did not wait for the display has its frame waited out.
    void presented();
    // The end of a frame of the main loop: a frame that showed nothing is waited out too.
    void frame_ended();
    // Presents are known not to wait for the display: frames are waited out here.
    bool paces() const { return enabled_ && (!vsync_ || nowait_); }

private:
    // Sleeps until a period after the last frame's moment (not when off or before the first
    // frame); `at` is now.
    void wait_out(int64_t at);

    Now now_;
    Sleep sleep_;
    int64_t period_ = 0;
    bool enabled_ = true;
    int64_t last_ = -1;   // the moment the last frame ended (after its wait), -1 before the first
    bool shown_ = false;  // presented since the last frame_ended
    bool vsync_ = false;  // the renderer says that presenting waits
    bool nowait_ = false; // presents were seen not to wait, whatever the renderer says
    int early_ = 0;       // presents in a row that came sooner than a refresh after the last
    int64_t lastpresent_ = -1;
};

} // namespace plat
