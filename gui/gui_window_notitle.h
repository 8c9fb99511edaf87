#pragma once
#include "gui/gui_window.h"

// A plain window without a title bar: a body inside a border.
class gui_window_notitle : public gui_window {
public:
    int gettype() const override { return GUI_TYPE_NOTITLE; }
    const char* gettypename() const override { return "No-titlebar Window"; }
    int wm_paint(int x, int y) override;
};
