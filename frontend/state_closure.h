#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"
#include "frontend/app_gamehooks.h"
#include "frontend/closure_gamesummarywin.h"

class app_application;
class closure_mplayerdesktop;
class game_player;
class net_message;
class spr_sprite;

// The results screen of a network game: every player ranked with its statistics, the
// statistics of this computer's players sent to the others and theirs filled in as they come,
// and the chat of the session. From here the players go back to the title screen (with an empty
// team list) or to the team configuration (with the session's teams, grids and players, none of
// them ready), or leave the program.
class state_closure : public fsm_state {
public:
    static constexpr const char* crownfile = "crown.s16";
    static constexpr const char* music = "endgame.mp3";

    explicit state_closure(app_application& app);
    ~state_closure() override;

    void fadeout(float level) override;
    void fadein(float level) override;
    // The crown, the results desktop with its list (this computer's statistics sent), the
    // summary window, the end music; what the game's end could not keep is said in a box.
    void init() override;
    // The desktop and the crown gone; the team list emptied, unless the players go on to the
    // team configuration.
    void uninit() override;
    // The games of this computer's players that their files could not take at the game's end,
    // for the screen about to be entered.
    void setunstored(std::vector<app_unstoredgame> games) { m_unstored = std::move(games); }
    // The GUI's input, then every message that has come in, oldest first. 0.
    int process() override;
    int render() override;

    // One message of the session: chat, a computer leaving, another computer's statistics.
    void apply(const net_message& message);
    // To the team configuration with the teams of the game, for another one: the ready flags and
    // the results start again, and what the others announced meanwhile (teams, ready flags,
    // computers joining or leaving) reaches it in order.
    void goteamconfig();

    // A local player whose result its player file could not take at the game's end (said in a
    // box once the screen is up).
    bool isunstored(const game_player* player) const;
    // The summary of one player's game, while the screen is up (null otherwise).
    closure_gamesummarywin* getsummary() const { return m_summary.get(); }
    // Owned by the GUI manager while the screen is up; null otherwise.
    closure_mplayerdesktop* getdesktop() const { return m_desktop; }
    spr_sprite* getcrown() const { return m_crown; }
    // The managers are stopping: what points into them goes.
    void toolboxstopping();

    // At most this many messages wait for the team configuration; later ones are dropped.
    static constexpr size_t heldmost = 1024;

private:
    void applystats(const net_message& message);
    // Keeps what the team configuration must see of a message; true when kept.
    bool hold(std::unique_ptr<net_message>& message);
    // The teams of the game as a new configuration starts with them.
    void readyagain();

    app_application& m_app;
    spr_sprite* m_crown = nullptr;
    // A window: it goes with the screen, and at the latest with the window system.
    std::unique_ptr<closure_gamesummarywin> m_summary;
    closure_mplayerdesktop* m_desktop = nullptr;
    bool m_keepteams = false;
    std::vector<std::unique_ptr<net_message>> m_held;
    std::vector<app_unstoredgame> m_unstored;
    app_notices m_notices;
};
