#pragma once
#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"

class app_application;
class worldselect_desktop;

// The world-select screen of an adventure: six planets circle the sun; the player picks the
// next one to play, saves the adventure or goes back to the title screen.
class state_worldselect : public fsm_state {
public:
    explicit state_worldselect(app_application& app) : m_app(app) {}

    void fadeout(float level) override;
    void fadein(float level) override;
    // Logs "Entered state_worldselect::init()...", puts up the desktop and makes the state's
    // player file the one the play and save commands use.
    void init() override;
    void uninit() override;
    int process() override;
    int render() override;

    // Set by whoever enters the screen.
    void setplayerfile(const uti_string& name) { m_playerfile = name; }
    const uti_string& getplayerfile() const { return m_playerfile; }
    // The desktop while the screen is up, else null.
    worldselect_desktop* getdesktop() const { return m_desktop; }

    // The player file of the screen last entered: whose adventure is played and saved.
    static uti_string& playername();

    static constexpr const char* loadcontext = "World select";

private:
    app_application& m_app;
    uti_string m_playerfile;
    worldselect_desktop* m_desktop = nullptr;
};

// Plays planet i (0 to 5) of the current adventure: its world "wrld%04d.mcw" (number i + 1)
// of the title archive on the map screen. False, and nothing changes, when that world does
// not open.
bool worldselect_playworld(int i);
