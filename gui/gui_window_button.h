#pragma once
#include "gui/gui_window.h"

// The plain push button: pressed with the mouse it tells its parent (oncommand, code 1) when it
// is released over itself. An auto-repeat button tells its parent every frame while it is held,
// and not on release.
class gui_window_button : public gui_window {
public:
    static constexpr int pressshift = 3; // the caption moves this far while pressed

    gui_window_button();

    int gettype() const override { return GUI_TYPE_BUTTON; }
    const char* gettypename() const override { return "Button"; }
    int wm_paint(int x, int y) override;
    int lbuttondown(int x, int y) override;
    int lbuttonup(int x, int y) override;
    int mousemove(int x, int y) override;
    int click(int x, int y) override;
    uti_point getclientoffset() const override { return uti_point(0, 0); }
    int update() override;

    bool ispressed() const { return m_pressed != 0; }
    bool isreleasedoutside() const { return m_releasedoutside != 0; }
    int getautorepeat() const { return m_autorepeat; }
    void setautorepeat(int on) { m_autorepeat = on; }

protected:
    // (x, y) in the button's own coordinates, edges included.
    bool inside(int x, int y) const;

    uint8_t m_pressed = 0;
    uint8_t m_releasedoutside = 0;
    int32_t m_autorepeat = 0;
};
