#pragma once
#include "gui/gui_window.h"

// A container that draws nothing and is not hit itself (unless asked with flags bit 0): clicks
// beside its children go to its parent. Repainting it repaints its parent too.
class gui_window_invisible : public gui_window {
public:
    static constexpr int hitself = 1;

    int gettype() const override { return GUI_TYPE_INVISIBLE; }
    gui_window* getwindowat(int x, int y, int flags) override;
    int wm_paint(int, int) override { return 0; }
    uti_point getclientoffset() const override { return uti_point(0, 0); }
    int setdirty(int n) override;
};
