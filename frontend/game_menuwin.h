#pragma once
#include <memory>

#include "engine/uti/uti_string.h"
#include "frontend/app_config.h"
#include "gui/gui_fancywindow.h"
class game_changecontrolswin;
class game_teamlist;

// The menu over a running game, from "ingame.sre": the music and effect volumes, the controls
// of the local players, quitting the game and going back to it. The team list owns it.
class game_menuwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\ingame.sre";

    game_menuwin(game_teamlist& list, app_config& config);
    ~game_menuwin() override;

    // Loads the window file and centres the window. 0; negative when the file does not load.
    int init() override;
    // Puts the menu in front of the game, modal, with the heading, the icons, the quit button
    // and the sliders as the game and the configuration stand, and slides it in. 0; -1 when it cannot
    // be shown (then said).
    int open();
    int oncommand(gui_window* sender, int code, int data) override;
    // Escape is OK: back to the game.
    bool oncancel() override;
    // A volume that could not be saved is told here, once its slider is let go.
    int update() override;

    game_changecontrolswin* getchooser() const { return m_chooser.get(); }

    // Centres a window of the size given on the display (800 x 600 without one), frame
    // included.
    static void centre(gui_fancywindow& window);

private:
    // The skin's window style in place of the title archive's, once a skin.
    void takeskinstyle();
    void quitgame();
    void resume();

    game_teamlist& m_list;
    app_config& m_config;
    app_volumesave m_saves;
    std::unique_ptr<game_changecontrolswin> m_chooser;
    uti_string m_styledskin;
};
