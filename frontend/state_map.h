#pragma once
#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"

class app_application;
class map_desktop;

// The adventure map screen: one world's map, its nodes and the player's portrait walking
// between them. Entered from world select, the single-player dialog and after every level of
// the world; every entry rebuilds the screen from the world file and the current adventure.
class state_map : public fsm_state {
public:
    explicit state_map(app_application& app) : m_app(app) {}

    void fadeout(float level) override;
    void fadein(float level) override;
    void init() override;
    void uninit() override;
    int process() override;
    int render() override;

    // The world: an entry of the title archive, or for a custom world a file of the working
    // directory.
    void setworldfile(const uti_string& name) { m_worldfile = name; }
    const uti_string& getworldfile() const { return m_worldfile; }
    void setplayerfile(const uti_string& name) { m_playerfile = name; }
    const uti_string& getplayerfile() const { return m_playerfile; }
    map_desktop* getdesktop() const { return m_desktop; }

    static constexpr const char* loadcontext = "Map Screen";

private:
    app_application& m_app;
    uti_string m_worldfile;
    uti_string m_playerfile;
    map_desktop* m_desktop = nullptr;
};
