#pragma once
#include <memory>

#include "engine/fsm/fsm_state.h"

class app_application;
class title_creditsdlg;

// The credits on a screen of their own: the credits dialog over a black desktop, rolling until
// OK or Escape closes it; then on to the title screen.
class state_credits : public fsm_state {
public:
    explicit state_credits(app_application& app);
    ~state_credits() override;

    void fadeout(float level) override;
    void fadein(float level) override;
    // Puts up the desktop and shows the credits without the ending text.
    void init() override;
    void uninit() override;
    // The window system's frame; once the dialog has gone, the title screen.
    int process() override;
    int render() override;

    // Takes the dialog down and deletes it with its pictures: what the application does when
    // the managers stop, which can happen while the screen is up.
    void release();

    // While the screen is up, else null.
    title_creditsdlg* getdialog() const { return m_dialog.get(); }

private:
    app_application& m_app;
    std::unique_ptr<title_creditsdlg> m_dialog;
    bool m_leaving = false;
};
