#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace plat {

// Keeps shown frames one display refresh apart where presenting does not wait for the display
// itself (a renderer without vertical sync, a driver that ignores it), so that the main loop
// sleeps through the rest of the refresh instead of spinning. Times are microseconds of a
// monotonic clock: the real one, unless a test gives its own with its own sleep.
//
// A renderer that says its presents wait is believed until three presents in a row, and the
// typical (median) gap of the last few, came sooner than a refresh (of the rate the display
// reports, else of the game's frame). Gaps that differ as the frames' work does are no display's
// refreshes. Even ones either wait for a display faster than that or do not wait at all, and only
// trying tells which: after a present the pacer sleeps half the typical gap. A present that
// waits takes that up (the next one still returns on a refresh, a whole number of gaps later);
// one that does not returns later by as much. Three taken up: the presents wait, and the typical
// gap is the display's refresh. One not: they do not wait, and every frame is paced from then on.
class FramePacer {
public:
    using Now = std::function<int64_t()>;
    using Sleep = std::function<void(int64_t us)>;

    FramePacer();
    FramePacer(Now now, Sleep sleep);

    // The display's refresh rate in Hz as it reports it; 0 or less when unknown. What was learnt
    // of another display is dropped.
    void set_refresh_rate(int hz);
    // A frame's length where presents do not wait: the display's refresh as learnt, else as it
    // reports it, else the game's frame.
    int64_t period_us() const;
    // The display's refresh as learnt from presents that wait; 0 until they were found to.
    int64_t learnt_us() const { return learnt_; }
    // Off: nothing is waited for here (the bench's side without pacing).
    void set_enabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // What the renderer says: presenting waits for the display. A new renderer is learnt anew.
    void set_vsync(bool claimed);
    // A present has returned. One that did not wait for the display has its frame waited out.
    void presented();
    // The end of a frame of the main loop: a frame that showed nothing is waited out too.
    void frame_ended();
    // Presents are known not to wait for the display: frames are waited out here.
    bool paces() const { return enabled_ && (!vsync_ || nowait_); }

    // What is known of the presents, as the log tells it.
    enum class Presents {
        said_to_wait, // the renderer says so, and nothing has shown otherwise
        said_not_to,  // the renderer says they do not wait
        seen_not_to,  // they came sooner than the display refreshes and took up no sleep
        seen_to_wait, // they took up the sleeps: the display's refresh is learnt
    };
    Presents presents() const;

private:
    static constexpr int kept = 7; // gaps between presents kept for their median
    static constexpr int trials = 3;

    // Sleeps until a period after the last frame's moment (not when off or before the first
    // frame); `at` is now.
    void wait_out(int64_t at);
    // A present that is believed to wait has returned at `at`.
    void judge(int64_t at);
    // The gap since the last present has ended a trial; `at` is now.
    void endtrial(int64_t gap, int64_t at);
    // Sleeps half the typical gap after the present that returned at `at`.
    void trial(int64_t at);
    int64_t typical() const;
    // Most kept gaps are within an eighth of the typical one, as a display's refreshes are.
    bool regular(int64_t typical) const;
    void relearn();

    Now now_;
    Sleep sleep_;
    int64_t reported_ = 0; // the display's refresh as it reports it, 0 unknown
    int64_t learnt_ = 0;   // the display's refresh as its presents showed it, 0 unknown
    bool enabled_ = true;
    int64_t last_ = -1;   // the moment the last frame ended (after its wait), -1 before the first
    bool shown_ = false;  // presented since the last frame_ended
    bool vsync_ = false;  // the renderer says that presenting waits
    bool nowait_ = false; // presents were seen not to wait, whatever the renderer says
    int early_ = 0;       // presents in a row that came sooner than a refresh after the last
    int64_t lastpresent_ = -1;
    std::array<int64_t, kept> gaps_{};
    int gapcount_ = 0; // gaps kept so far, at most `kept`
    int gapnext_ = 0;  // where the next gap goes
    // Trials of whether presents take up a sleep: left to make (0 when none runs), and the gap
    // they are measured against.
    int trialsleft_ = 0;
    int64_t trialgap_ = 0;
};

} // namespace plat
