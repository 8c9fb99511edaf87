#pragma once

// A window that slides in or out as a snapshot. While it is in the window system's list of
// sliding windows, the GUI manager runs four passes over the list each frame, each over every
// entry in order: restore what the snapshots covered, advance, save the background under the
// new places, draw. A window leaves the list when its slide ends (or when it goes).
class gui_slide {
public:
    virtual ~gui_slide() = default;
    virtual void sliderestore() = 0;
    virtual void slideadvance() = 0;
    virtual void slidesave() = 0;
    virtual void slidedraw() = 0;
};
