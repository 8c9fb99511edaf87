#pragma once
#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

class state_teamconfig;

// The countdown to the start, from "10sec.sre": "The game will begin in N seconds." and a
// Cancel that makes this computer not ready again (which stops the countdown everywhere). The
// state runs the countdown; the window only shows it while it runs.
class teamcfg_gamebeginwin : public gui_fancywindow {
public:
    // The per-frame update stays beside the countdown's.
    using gui_fancywindow::update;
    static constexpr const char* windowfile = "~\\10sec.sre";

    explicit teamcfg_gamebeginwin(state_teamconfig& state) : m_state(state) {}

    // Loads the window file and centres the window. 0, or the window file's negative result.
    int init() override;
    int oncommand(gui_window* sender, int code, int data) override;

    // Shows the whole seconds of the time left.
    void update(int msleft);
    // "The game will begin in N second." for 1, "... N seconds." otherwise.
    static uti_string countdowntext(int msleft);

private:
    state_teamconfig& m_state;
};
