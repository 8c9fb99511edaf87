#pragma once
#include "gui/gui_fancywindow.h"

class app_config;
class gui_fancylistbox;

// The high-score list of the title screen: one row per stored high score, best first, with
// its rank, the player's portrait and name, the date and the score. OK and Cancel close it as
// they close the credits.
class title_highscoredlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\highscr.sre";

    explicit title_highscoredlg(const app_config& config) : m_config(config) {}

    // Loads the window file and centres the dialog. 0, or the loader's negative result.
    int init() override;
    // Fills the list from the configuration's high scores and puts the dialog up, modal,
    // sliding in. 0; -1 without a GUI desktop.
    int show();
    int oncommand(gui_window* sender, int code, int data) override;
    // Escape is its Cancel, which closes it as OK does; the one button keeps OK for Enter.
    bool oncancel() override { return gui_fancywindow::oncancel() || pressbutton("IDC_OK"); }

    // IDC_LIST when it is a list box, else null.
    gui_fancylistbox* getlist() const;

private:
    void fill(gui_fancylistbox& list);

    const app_config& m_config;
};
