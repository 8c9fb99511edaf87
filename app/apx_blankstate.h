#pragma once
#include <cstdint>

#include "engine/fsm/fsm_state.h"

class apx_application;

// The screen while the program has no screens of its own: the background colour, and Escape
// asks to quit.
class apx_blankstate : public fsm_state {
public:
    // #0E1630, the background's darkest colour, as 0x00BBGGRR.
    static constexpr uint32_t colour = 0x0030160E;

    explicit apx_blankstate(apx_application* app) : m_app(app) {}

    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override {}
    void uninit() override {}
    int process() override;
    int render() override;

private:
    apx_application* m_app;
};
