#pragma once
#include <cstdint>

#include "engine/uti/uti_rect.h"

class gui_window;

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
    gui_window* owner = nullptr;
    int32_t charindex = 0;
    uint32_t colour = 0xffffff;
    uint8_t visible = 1;
    int32_t blinkperiod = defaultperiod;
    int32_t counter = 0;
};
