#pragma once
#include "gui/gui_window.h"

// The root of a screen: a black fill under everything, children placed at its corner.
class gui_window_desktop : public gui_window {
public:
    int gettype() const override { return GUI_TYPE_DESKTOP; }
    const char* gettypename() const override { return "Desktop"; }
    int wm_paint(int x, int y) override;
    uti_point getclientoffset() const override { return uti_point(0, 0); }
};
