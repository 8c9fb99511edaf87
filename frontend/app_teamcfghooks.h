#pragma once
#include "frontend/teamcfg_hooks.h"

class app_application;

// What the application gives the team configuration: the common fades and drawing, and the
// start of the network game on the game screen.
class app_teamcfghooks : public teamcfg_hooks {
public:
    explicit app_teamcfghooks(app_application& app) : m_app(app) {}

    void gotogame() override;
    void fadeout(float level) override;
    void fadein(float level) override;
    int render() override;

private:
    app_application& m_app;
};
