#pragma once
#include "gui/gui_window_invisible.h"

// The base of the labels: a text or a picture that is not clicked itself. Boxed labels (the
// tooltip) draw a box around themselves.
class gui_window_label : public gui_window_invisible {
public:
    int gettype() const override { return GUI_TYPE_LABEL; }
    const char* gettypename() const override { return "Label"; }
    // The text's width plus a blank, the font's tallest glyph high.
    int autosize() override;
    int wm_paint(int x, int y) override = 0;

    bool isboxed() const { return m_boxed != 0; }
    void setboxed(bool on) { m_boxed = on ? 1 : 0; }

protected:
    uint8_t m_boxed = 0;
};
