#pragma once
#include "gui/gui_window.h"

// A value between a minimum and a maximum, shown as a filled bar and a percentage.
class gui_window_progbar : public gui_window {
public:
    int gettype() const override { return GUI_TYPE_PROGBAR; }
    const char* gettypename() const override { return "Progress Bar"; }
    int wm_paint(int x, int y) override;

    int getminimum() const { return m_minimum; }
    int getmaximum() const { return m_maximum; }
    int getvalue() const { return m_value; }
    int getstep() const { return m_step; }
    void setrange(int minimum, int maximum) { m_minimum = minimum, m_maximum = maximum; }
    void setvalue(int v) { m_value = v; }
    void setstep(int s) { m_step = s; }

private:
    int32_t m_minimum = 0;
    int32_t m_maximum = 10;
    int32_t m_value = 0;
    int32_t m_step = 1; // callers advance the value by it
};
