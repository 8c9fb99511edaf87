#pragma once
#include "frontend/app_config.h"
#include "gui/gui_fancywindow.h"

// The volume window the title screen opens with Escape: a slider for the music and one for the
// effects, each applied and saved in the configuration as it moves (a save that fails is said
// once the slider is let go); OK takes the window down at once.
class title_mussoundwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\mussound.sre";

    explicit title_mussoundwin(app_config& config) : m_config(config), m_saves(config) {}

    // Loads the window file and centres the window. 0, or the loader's negative result.
    int init() override;
    // Puts the window up, modal, with the sliders at the configuration's volumes (0..100),
    // sliding in. 0; -1 without a GUI desktop.
    int show();
    // A slider: its volume set, applied and saved. OK: the window leaves at once. 0.
    int oncommand(gui_window* sender, int code, int data) override;
    // Escape closes it as OK does: Escape is what opened it, and it has nothing to cancel.
    bool oncancel() override { return gui_fancywindow::oncancel() || pressbutton("IDC_OK"); }
    // A failed save is told here, once the slider is let go.
    int update() override;

private:
    app_config& m_config;
    app_volumesave m_saves;
};
