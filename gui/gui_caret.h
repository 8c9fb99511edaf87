#pragma once
#include <cstdint>

#include "engine/uti/uti_rect.h"

class gui_window;

// The text box the caret is in, and when it came there: the count of key reads (the input
// manager's) at that moment. Keys read up to then were pressed before the box had the caret
// and are none of its own. Every way of giving the caret is an assignment here, so each one
// notes the moment.
class gui_caretowner {
public:
    gui_caretowner& operator=(gui_window* w);
    operator gui_window*() const { return m_window; }
    gui_window* operator->() const { return m_window; }
    // The input manager's key reads when the caret came to this window (0 without one).
    uint64_t since() const { return m_since; }

private:
    gui_window* m_window = nullptr;
    uint64_t m_since = 0;
};

// The one text cursor. It belongs to at most one text box at a time and blinks: every frame
// the counter grows, and when it passes the blink period it restarts and the caret shows or
// hides.
class gui_caret {
public:
    static constexpr int defaultperiod = 15;

    gui_caret() = default;
    virtual ~gui_caret() = default;
    gui_caret(const gui_caret&) = delete;
    gui_caret& operator=(const gui_caret&) = delete;

    // One frame of blinking.
    void tick();

    uti_rect rect;
    // Not owned; cleared when the window goes.
    gui_caretowner owner;
    int32_t charindex = 0;
    uint32_t colour = 0xffffff;
    uint8_t visible = 1;
    int32_t blinkperiod = defaultperiod;
    int32_t counter = 0;
};
