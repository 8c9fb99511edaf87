#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/apx_application.h"
#include "engine/fio/fio_skincache.h"
#include "frontend/app_config.h"
#include "frontend/app_gamehooks.h"
#include "frontend/app_msgbox.h"
#include "frontend/app_teamcfghooks.h"
#include "frontend/game_advsavegame.h"
#include "frontend/state_closure.h"
#include "frontend/state_game.h"
#include "frontend/state_map.h"
#include "frontend/state_opening_titles.h"
#include "frontend/state_teamconfig.h"
#include "frontend/state_titlescreen.h"
#include "frontend/state_worldselect.h"

class fio_file;
class gui_window;
class game_teamlist;
class kjm_controlset;

// The program's one application object: it sets the menus' display mode from the
// configuration, opens the title archive, owns the screens' states and fades between them,
// keeps the configuration, the skins that references opened, the game type, the front end's
// flags, the current adventure and the game's team list.
//
// The skins it keeps and the teams' pictures point into the sprite and display layer, so they
// go when the frame stops its managers, not only when the object itself goes.
class app_application : public apx_application {
public:
    app_application();
    ~app_application() override;

    // The one application object, or null.
    static app_application* get();

    // Seeds the runtime generator, loads the configuration and sets the menus' display mode
    // (800 x 600 x 16, in a window unless the configuration says full screen), the 3D device
    // (none at detail level 0), the title and the network identity. 0.
    int preinit(const char* commandline) override;
    // Makes the control pack, opens "title.brx" as the title archive, puts the skinned message
    // box in place of the window system's own (when its window file loads) and goes to the
    // opening titles. 0, or -1 (after an error box) without a control pack. Without its default
    // font the program says so and stops (exit code apx_exit_nodata) before any screen: 0.
    int init() override;
    // Saves the configuration. 0.
    int uninit() override;

    // One step of a state's fade out (level 1.0 down to exactly 0): the display's gamma, the
    // music and effect volumes (remembered at 1.0, given back at 0, when the music stops and
    // the screen is cleared), then a pause of fadepause ms.
    void fadeoutstep(float level);
    // One step of a fade in: the GUI drawn and shown, then the display's gamma.
    void fadeinstep(float level);
    // What the screens with a desktop draw each frame: the GUI, then the flip. 0.
    int commonrender();

    // The one way a single-player level game is set up (app_levelsetup::setupteam) and
    // started: true when the game screen was requested. False, logged with the reason, when
    // the level's rules or every skin cannot be loaded or there is no game screen; the team
    // list is then empty and no screen changes (why says why, when given). Damaged rules are told
    // in a box, and the level is played with the default rules.
    bool startlevel(const uti_string& playerfile, const uti_string& levelfile, fio_file* container,
                    const game_advsavegame* adventure, uti_string* why = nullptr);
    // What the callers of startlevel show when it returns false: "The level could not be
    // started: <why>."
    static uti_string levelnotstarted(const uti_string& why);

    // The game's display mode from the configuration when the display offers it; else, after a
    // message, the menus' mode from then on. True when the configured mode stays.
    bool checkgamemode();
    // The game's mode could not be set: a message, and the menus' mode from then on.
    void gamemodefailed();

    // "Marbletide v1.02, built <date>, <time>", from the build.
    static uti_string getversionstring();

    // Texts the next menu screen up shows in a box, each once: what could not be read (the
    // settings, a world), a saved adventure a save wrote back mended. Logged when added.
    void addnotice(const uti_string& text);
    std::vector<uti_string> takenotices() { return m_notices.take(); }
    // The next notice in a box on the screen that is up, as the map and world select do;
    // nothing while a box is up or the screen is being left. True when one was told.
    bool tellnotice(const char* who);
    // Why the program cannot go on when that window file of the title archive does not load:
    // which file, where the program looked and how to start it.
    static uti_string nodatatext(const char* windowfile);
    // The text in the log, on standard error and in a box (the window system's when it can
    // draw text, else the system's), then the program ends with apx_exit_nodata.
    void endfornodata(const uti_string& text);

    // The one way to another screen: when the window pack that screen is drawn from loads, the
    // change is requested and true; else a box says which file is damaged, and the player stays
    // where they were (false).
    // Where nothing is left to stay on (a game that ended), `otherwise` is entered instead.
    bool enterscreen(fsm_state& next, fsm_state* otherwise = nullptr);
    // The window pack a screen is drawn from; null for a screen without one.
    const char* screenpack(const fsm_state& screen) const;
    // Why that window pack of the title archive does not load; empty when it loads.
    static uti_string packproblem(const char* windowfile);
    // "The file title.brx in <folder> is damaged: ..." for a pack that does not load, of a
    // screen or (screen false) of a window ("~\\name" or "archive|name").
    static uti_string damagedpacktext(const char* windowfile, const uti_string& why, bool screen = true);
    // The box of a window that the window system did not open, its window file having not
    // loaded.
    static void tellrefused(const gui_window& window);
    // The folder the game runs in, where its data is.
    static std::string workingfolder();
    // "Remove <removed> and start the game with ./play in its source folder: it puts the <file>
    // it ships in its place."
    static uti_string putbacktext(const char* removed, const char* file);

    app_config& getconfig() { return m_config; }
    state_opening_titles& getopeningtitles() { return m_openingtitles; }
    // Where the opening titles go: the title screen.
    state_titlescreen& gettitlescreen() { return m_titlescreen; }
    // The adventure's screens: the planets of world select and a world's map.
    state_worldselect& getworldselect() { return m_worldselect; }
    state_map& getmapstate() { return m_mapstate; }
    fio_skincache& getskincache() { return m_skincache; }
    game_teamlist& getteamlist() { return *m_teamlist; }
    // The screen on which a multiplayer game is put together, from the team list as it stands
    // and the network manager's session (none: a game on this computer).
    state_teamconfig& getteamconfig() { return *m_teamconfig; }
    // The screen a game is played on.
    state_game& getgame() { return m_game; }
    // Where a network game ends: every player's results.
    state_closure& getclosure() { return m_closure; }
    // Where a level start goes (the game screen unless set otherwise); null: nowhere.
    fsm_state* getgamestate() const { return m_gamestate; }
    void setgamestate(fsm_state* state) { m_gamestate = state; }
    kjm_controlset* getcontrolpack() const { return m_controlpack.get(); }
    // The skinned message box while it is installed, else null.
    app_msgbox* getmsgbox() const { return m_msgbox.get(); }

    // A game_gametype, shared with the game.
    int getgametype() const;
    void setgametype(int type);
    bool getarcade() const { return m_arcade; }
    void setarcade(bool on) { m_arcade = on; }
    bool getlevelwon() const { return m_levelwon; }
    // Set when a level ends; the map takes that outcome once.
    void setlevelwon(bool won) { m_levelwon = won, m_leveloutcome = true; }
    // True once after a level ended, with its outcome in `won`: a map entered without a level
    // just played (a saved adventure continued, another world chosen) leaves its node alone.
    bool takeleveloutcome(bool& won) {
        won = m_levelwon;
        return std::exchange(m_leveloutcome, false);
    }
    // The adventure being played (owned), or null; a new one replaces and deletes the old.
    game_advsavegame* getadventure() const { return m_adventure.get(); }
    void setadventure(std::unique_ptr<game_advsavegame> adventure) { m_adventure = std::move(adventure); }

    // Every copy of the program shares it, so that copies find each other's sessions.
    static constexpr plat::Guid netapplication{
        0x5A7E3B19, 0x0C4D, 0x4F62, {0x9B, 0x81, 0x2E, 0x6D, 0x3A, 0x9C, 0x7F, 0x15}};
    // The pause of every fade-out step, in ms.
    static constexpr uint32_t fadepause = 10;

private:
    // The layers above the frame see the managers come and go.
    void ontoolbox(bool started);
    void installmsgbox();
    // Clears the back buffer to black and shows it.
    void blackframe();
    // False once the program is ending because the default font did not load (and the title
    // archive did: without it the title screen says more): no screen could say a word, so the
    // box says why and the program ends as without its data. The same when the font does not
    // load again after the display came back.
    bool checkfont();

    state_opening_titles m_openingtitles;
    state_titlescreen m_titlescreen;
    state_worldselect m_worldselect;
    state_map m_mapstate;
    fio_skincache m_skincache;
    state_game m_game;
    state_closure m_closure;
    fsm_state* m_gamestate = nullptr;
    // Before the team list, which points to them.
    app_gamehooks m_gamehooks;
    // After the skin cache: the teams' references go before the skins they refer to.
    std::unique_ptr<game_teamlist> m_teamlist;
    app_teamcfghooks m_teamcfghooks;
    std::unique_ptr<state_teamconfig> m_teamconfig;
    bool m_arcade = false;
    bool m_levelwon = false;
    bool m_leveloutcome = false;
    std::unique_ptr<game_advsavegame> m_adventure;
    // A window: it goes with the window system it was loaded into.
    std::unique_ptr<app_msgbox> m_msgbox;
    app_config m_config;
    std::unique_ptr<kjm_controlset> m_controlpack;
    app_notices m_notices;
    // The volumes a fade-out found at its start and gives back at its end.
    int m_fademusicvolume = 0;
    int m_fadesfxvolume = 0;
};
