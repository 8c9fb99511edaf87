#pragma once
#include "gui/gui_fancyslider.h"

// The slider upright: the top/left end at the top, the marker moving in y.
class gui_fancyslider_vert : public gui_fancyslider {
public:
    int gettype() const override { return GUI_TYPE_FANCYSLIDER_VERT; }
    const char* gettypename() const override { return "Vert. Slider"; }
    bool isvertical() const override { return true; }
};
