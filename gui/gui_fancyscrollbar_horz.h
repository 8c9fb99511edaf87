#pragma once
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider_horz.h"

// The scroll bar across: the top/left button on the left.
class gui_fancyscrollbar_horz : public gui_fancyscrollbar {
public:
    gui_fancyscrollbar_horz() : gui_fancyscrollbar(m_horzslider) {}

    int gettype() const override { return GUI_TYPE_FANCYSCROLLBAR_HORZ; }
    const char* gettypename() const override { return "Horz. Scrollbar"; }

private:
    gui_fancyslider_horz m_horzslider;
};
