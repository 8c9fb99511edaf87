#pragma once
#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_rect.h"

class app_application;
class spr_sprite;

// The first screen: the maker's logo "kitelogo.s16", drawn once centred on black into every
// buffer of the flip chain, then on to the next screen at once. It draws nothing per frame and
// its fades do nothing, so the logo stays up while the next screen comes in.
class state_opening_titles : public fsm_state {
public:
    explicit state_opening_titles(app_application& app) : m_app(app) {}

    // The screen after the titles.
    void setnext(fsm_state* next) { m_next = next; }

    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override;
    void uninit() override;
    int process() override { return 0; }
    int render() override { return 0; }

    // Where the logo's first frame lies centred on the screen.
    static uti_rect logorect(const spr_sprite& logo, const uti_rect& screen);

    static constexpr const char* logofile = "kitelogo.s16";
    static constexpr const char* titlearchive = "title.brx";
    // How often the logo is drawn and shown: once for every buffer of a flip chain.
    static constexpr int presents = 3;

private:
    app_application& m_app;
    fsm_state* m_next = nullptr;
};
