#pragma once
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider_vert.h"

// The scroll bar upright: the top/left button at the top.
class gui_fancyscrollbar_vert : public gui_fancyscrollbar {
public:
    gui_fancyscrollbar_vert() : gui_fancyscrollbar(m_vertslider) {}

    int gettype() const override { return GUI_TYPE_FANCYSCROLLBAR_VERT; }
    const char* gettypename() const override { return "Vert. Scrollbar"; }

private:
    gui_fancyslider_vert m_vertslider;
};
