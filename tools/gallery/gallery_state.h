#pragma once
#include "engine/fsm/fsm_state.h"

class apx_application;

// The gallery's one screen: the GUI manager routes the input and draws the gallery's window,
// which is the desktop.
class gallery_state : public fsm_state {
public:
    explicit gallery_state(apx_application* app) : m_app(app) {}

    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override {}
    void uninit() override {}
    int process() override;
    int render() override;

private:
    apx_application* m_app;
};
