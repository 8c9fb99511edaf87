#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_string.h"
#include "frontend/app_msgbox.h"
#include "frontend/game_playerfile.h"

class app_application;
class snd_soundeffect;
class title_desktop;
class title_playersetupwin;

// The title screen: the players and the main buttons. It is where the opening titles lead and
// where games come back to. The command line can start a practice game ("/PRACTICE:file") or
// an adventure level ("/ADVENTURE:player,level") at once instead; "/ARCADE" sets arcade mode.
class state_titlescreen : public fsm_state {
public:
    explicit state_titlescreen(app_application& app);
    ~state_titlescreen() override;

    static constexpr const char* music = "title.mp3";
    static constexpr const char* slidesound = "window_incoming_swish.wav";
    static constexpr const char* clicksound = "computer_beep.wav";
    static constexpr const char* hoversound = "computer_beep_short.wav";
    static constexpr int practicefastdrop = 10;
    static constexpr int practicepowerups = 32; // ids 100 onwards, 99 of each
    static constexpr int practicestock = 99;

    void fadeout(float level) override;
    void fadein(float level) override;
    void init() override;
    void uninit() override;
    int process() override;
    int render() override;

    // Sets up a practice game for the player file and goes to the game screen. True when the
    // game screen was requested; false, logged, when the skin does not load or there is no
    // game screen (the team list is then empty). interactive: a failure is also told in the
    // message box.
    bool startpractice(const uti_string& playerfile, bool interactive);
    // Adds this computer's network player (named after the computer) and goes to team
    // configuration, with the session chosen, or on this computer alone without a provider.
    void gototeamconfig();
    // Saves the configuration and ends the program with exit code 0.
    void exitprogram();

    // The managers are stopping: what points into them (the record's portrait, the sounds) goes.
    void toolboxstopping();

    // The record the player windows edit.
    game_playerfile& getrecord() { return m_record; }
    title_desktop* getdesktop() const { return m_desktop; }
    // The window that makes and edits players; null while the screen has no desktop.
    title_playersetupwin* getsetupwin() const { return m_setup.get(); }

    // The player file named after "/PRACTICE:" up to the next blank: true with it; false when
    // the switch is absent; refused (logged, false, why set) when the name is empty or not a
    // plain "*.plr" name.
    static bool parsepractice(const uti_string& commandline, uti_string& file, uti_string& why);
    // After "/ADVENTURE:": the player file up to ",", the level up to the next blank (empty
    // without a comma).
    static bool parseadventure(const uti_string& commandline, uti_string& player, uti_string& level);

private:
    // The command-line starts; true when one switched the screen.
    bool commandlinestart();
    void builddesktop();
    // What the screen tells once it is up: the application's notices and the player files
    // that do not read (each once a run), then the welcome when no player reads.
    void gathernotices();
    // Shows the next notice, or the welcome after the last. True while one is up.
    bool tellnext();
    void loadsounds();
    void freesounds();

    app_application& m_app;
    // Owned by the GUI manager once installed.
    title_desktop* m_desktop = nullptr;
    game_playerfile m_record;
    // Shown on the desktop; it leaves it when it goes.
    std::unique_ptr<title_playersetupwin> m_setup;
    bool m_musicstarted = false;
    snd_soundeffect* m_sounds[3] = {};
    // The title screen does not load: the program ends with this text.
    uti_string m_nodata;
    app_notices m_notices;
    bool m_welcomepending = false;
    // The unreadable player files told of in this run.
    std::set<std::string> m_told;
};
