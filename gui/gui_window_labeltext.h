#pragma once
#include "gui/gui_window_label.h"

// A line of text, cut at the label's right edge.
class gui_window_labeltext : public gui_window_label {
public:
    // How far the box of a boxed label reaches past the text on each side, its border included.
    static constexpr int boxmargin = 3;

    int gettype() const override { return GUI_TYPE_LABELTEXT; }
    const char* gettypename() const override { return "Text Label"; }
    // The text's width by the font's line height.
    int autosize() override;
    int wm_paint(int x, int y) override;
};
