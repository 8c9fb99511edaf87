/*
 * Loads the countdown window, words the milliseconds left as its sentence, and turns a click on
 * Cancel into a not-ready call on the state. It keeps no time of its own.
 */
#include "frontend/teamcfg_gamebeginwin.h"

#include "engine/uti/uti_log.h"
#include "frontend/state_teamconfig.h"
#include "gui/gui_types.h"

int teamcfg_gamebeginwin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\nteamcfg_gamebeginwin::init: %s does not load (%d).", windowfile, rc);
        // A positive result is a failure too and becomes -1, so callers need only test for below
        // zero.
        return rc < 0 ? rc : -1;
    }
    center();
    return 0;
}

uti_string teamcfg_gamebeginwin::countdowntext(int msleft) {
    const int seconds = msleft / 1000;
    uti_string text;
    // The division drops the remainder: 1999 ms reads "1 second." and 999 ms reads "0 seconds."
    text.format("The game will begin in %d second%s", seconds, seconds == 1 ? "." : "s.");
    return text;
}

void teamcfg_gamebeginwin::update(int msleft) {
    if (gui_window* label = getchild("IDC_COUNTDOWN")) label->settext(countdowntext(msleft));
    setdirty(gui_repaintframes);
}

int teamcfg_gamebeginwin::oncommand(gui_window* sender, int code, int) {
    if (code != GUI_CMD_CLICK || !sender || sender->getidname().comparenocase("IDC_CANCEL") != 0) return 0;
    // Not ready: the state stops the countdown and takes this window off its desktop.
    m_state.setreadyall(false);
    return 0;
}
