#pragma once
#include <cstdint>

#include "engine/fsm/fsm_state.h"

class app_application;
class gui_window;

// Where the opening titles lead while the program has no title screen: the maker's logo as the
// titles left it, with a hint below, faded in. A key or a click fades it out and ends the
// program; the window's close button ends it at once.
class state_logoscreen : public fsm_state {
public:
    explicit state_logoscreen(app_application& app) : m_app(app) {}

    void fadeout(float level) override;
    void fadein(float level) override;
    // Puts up the screen's desktop: the logo where the titles drew it, and the hint.
    void init() override;
    // Ends the program once the screen was left by a key or a click.
    void uninit() override;
    int process() override;
    int render() override;

    static constexpr const char* hinttext = "Press any key";
    // The hint's baseline band, above the bottom of the screen.
    static constexpr int hintbottom = 48, hintheight = 24;

private:
    // A key or a mouse button that went down since the last frame.
    bool pressed();

    app_application& m_app;
    bool m_leaving = false;
    uint8_t m_keys[256] = {};
    uint8_t m_buttons = 0;
};
