#pragma once
#include "frontend/teamcfg_hooks.h"

class app_application;
class teamcfg_desktop;

// What the application gives the team configuration: its screen (teamcfg_desktop) installed as
// the GUI's desktop, the common fades and drawing, and the way to the game (a multiplayer game
// of the team list) and back to the title screen.
class app_teamcfghooks : public teamcfg_hooks {
public:
    explicit app_teamcfghooks(app_application& app) : m_app(app) {}

    teamcfg_screen* makescreen(state_teamconfig& state) override;
    void dropscreen() override;
    void gotogame() override;
    void gototitle() override;
    void fadeout(float level) override;
    void fadein(float level) override;
    int render() override;

    // The screen while the state runs, else null.
    teamcfg_desktop* getdesktop() const { return m_desktop; }

private:
    app_application& m_app;
    // Owned by the GUI manager once installed.
    teamcfg_desktop* m_desktop = nullptr;
};
