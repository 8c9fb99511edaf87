#pragma once
#include "gui/gui_fancywindow.h"

class spr_sprite;

// The world-completed dialog ("wrldcomp.sre"): the world's part in "IDC_FRAME", and OK, which
// goes back to world select (to the title screen after a custom world).
class map_mapcompletedlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\wrldcomp.sre";

    int init() override;
    int wm_paint(int x, int y) override;
    int oncommand(gui_window* sender, int code, int data) override;
    // The part shown (not owned).
    void setpart(spr_sprite* part) { m_part = part; }

private:
    spr_sprite* m_part = nullptr;
};
