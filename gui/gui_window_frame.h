#pragma once
#include "gui/gui_window_invisible.h"

// A group frame: a line around its rect with its text set into the top edge.
class gui_window_frame : public gui_window_invisible {
public:
    static constexpr int factorymargin = 10;

    int gettype() const override { return GUI_TYPE_FRAME; }
    const char* gettypename() const override { return "Frame"; }
    int wm_paint(int x, int y) override;
};
