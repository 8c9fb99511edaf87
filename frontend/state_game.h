#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"
#include "frontend/app_msgbox.h"
#include "frontend/state_game_windows.h"

class app_application;
class net_message;

// The screen on which a game is played. The front end fills the team list and comes here; the
// state switches to the game's display mode, builds the game's windows from the teams' skins,
// picks a music track, starts the grids on its first frame (once a player of this computer
// without keys has been told so) and applies what the other machines of a network game send.
class state_game : public fsm_state {
public:
    explicit state_game(app_application& app);
    ~state_game() override;

    void fadeout(float level) override;
    // Straight to full brightness, whatever level is asked.
    void fadein(float level) override;
    void init() override;
    void uninit() override;
    int process() override;
    int render() override;
    // A new track from the working directory's "*.mp3" files, and the configured volumes.
    void musicfinished() override;

    // The game's windows go at once, before the teams do: the program stops during a game.
    void dropwindows();

    // What makes the desktop and the system windows; null puts the skin's own back.
    void setwindowsfactory(state_game_windowsfactory factory);
    state_game_windows* getwindows() const { return m_windows.get(); }
    bool gridsstarted() const { return m_gridsstarted != 0; }

    // The game music candidates of the working directory, in name order: "*.mp3" files whose
    // names contain neither "title.mp3" nor "endgame.mp3" (in any case).
    static std::vector<uti_string> musiccandidates();

    // What a player of this computer without a control set is told as its game starts.
    static uti_string keyless(const uti_string& player);

    static constexpr int menuwidth = 800, menuheight = 600, menudepth = 16;

    // Back to the screen the game came from (the title screen when there is none), logged with
    // the reason: the game cannot be shown, or the screen its end leads to is not there.
    void leave(const char* why);

private:
    // In-game messages are applied; the results' statistics of a computer whose game ended
    // first are held for the results screen.
    void drainmessages();
    void apply(const net_message& message);
    // Another computer left the session during the game.
    void computerleft(int id, const uti_string& name);
    void stepgrids();
    // Each player of this computer whose controls have no key, to be told before the grids
    // start.
    void findkeyless();
    void openmenu();
    void openchat();

    app_application& m_app;
    // Handed back to the network manager's queue when the state ends.
    std::vector<std::unique_ptr<net_message>> m_later;
    state_game_windowsfactory m_factory;
    std::unique_ptr<state_game_windows> m_windows;
    uint8_t m_gridsstarted = 0;
    fsm_state* m_before = nullptr;
    bool m_shown = false;
    app_notices m_keyless;
};
