#pragma once
#include <cstdint>

#include "gui/gui_image.h"

class gui_window;

// The payload of a drag in progress. The GUI manager creates it when a drag starts and
// deletes it after the drop; the source's begindrag fills it, the target's ondrop reads it.
class gui_draganddropdata {
public:
    static constexpr int payloadwords = 5;

    gui_draganddropdata() = default;
    virtual ~gui_draganddropdata() = default;
    gui_draganddropdata(const gui_draganddropdata&) = delete;
    gui_draganddropdata& operator=(const gui_draganddropdata&) = delete;

    int32_t dropx = 0, dropy = 0;
    // Drawn at the mouse while dragging; the cursor when the source sets none.
    gui_image picture;
    // Not owned; the drag ends when the window goes.
    gui_window* source = nullptr;
    int32_t payload[payloadwords] = {};
};
