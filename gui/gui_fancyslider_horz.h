#pragma once
#include "gui/gui_fancyslider.h"

// The slider across: the top/left end on the left, the marker moving in x.
class gui_fancyslider_horz : public gui_fancyslider {
public:
    int gettype() const override { return GUI_TYPE_FANCYSLIDER_HORZ; }
    const char* gettypename() const override { return "Horz. Slider"; }
    bool isvertical() const override { return false; }
};
