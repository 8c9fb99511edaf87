/*
 * Tries the window pack a screen is drawn from before the program goes there, and words the
 * message for one that does not load. enterscreen gets the pack's name from screenpack and a
 * reason from packproblem, and requests the state change only when that reason is empty. Otherwise
 * damagedpacktext turns the reason into the text that is logged and shown. tellrefused uses the
 * same text for a single window.
 */
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/closure_mplayerdesktop.h"
#include "frontend/map_desktop.h"
#include "frontend/teamcfg_desktop.h"
#include "frontend/title_desktop.h"
#include "frontend/worldselect_desktop.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"

// Screens are told apart by address, so only this object's own states match. A null answer makes
// enterscreen go ahead without a trial load.
const char* app_application::screenpack(const fsm_state& screen) const {
    if (&screen == &m_titlescreen) return title_desktop::windowfile;
    if (&screen == &m_worldselect) return worldselect_desktop::windowfile;
    if (&screen == &m_mapstate) return map_desktop::windowfile;
    if (&screen == &m_closure) return closure_mplayerdesktop::windowfile;
    if (m_teamconfig && &screen == m_teamconfig.get()) return teamcfg_desktop::windowfile;
    return nullptr;
}

uti_string app_application::packproblem(const char* windowfile) {
    fio_file pack(windowfile);
    if (!pack.isopen()) return pack.getproblem().getlength() ? pack.getproblem() : uti_string("it does not open");
    // Loaded as the screen will load it: a pack whose records do not read leaves a screen
    // without its controls, which no key or click can leave.
    gui_fancywindow probe;
    // The probe is declared after the pack, so it is destroyed first, while the file it was loaded
    // from still exists.
    probe.init();
    if (probe.loadtree(&pack) != 0) return uti_string("it is damaged");
    return uti_string();
}

uti_string app_application::damagedpacktext(const char* windowfile, const uti_string& why, bool screen) {
    const char* archive = state_opening_titles::titlearchive;
    // The entry's own name, whichever way it was opened.
    const std::string name = fio_stripglobalprefix(windowfile).c_str();
    // "archive|name" gives "name". Without a bar rfind returns npos, and npos + 1 wraps to 0, so
    // the whole name is kept.
    const std::string entry = name.substr(name.rfind('|') + 1);
    uti_string text;
    text.format("The file %s in %s is damaged: %s in it does not load (%s), so this %s cannot be shown. %s", archive,
                workingfolder().c_str(), entry.c_str(), why.c_str(), screen ? "screen" : "window",
                putbacktext(archive, archive).c_str());
    return text;
}

void app_application::tellrefused(const gui_window& window) {
    app_tell("app_application", damagedpacktext(window.getpackname().c_str(), window.getpackproblem(), false));
}

bool app_application::enterscreen(fsm_state& next, fsm_state* otherwise) {
    fsm_statemachine* states = getstatemachine();
    if (!states) return false;
    if (const char* pack = screenpack(next)) {
        if (const uti_string why = packproblem(pack); why.getlength() > 0) {
            const uti_string text = damagedpacktext(pack, why);
            uti_log(3, "\napp_application::enterscreen: %s", text.c_str());
            if (gui_manager* gui = getguimanager()) gui->messagebox(text, 0);
            // The fallback is tried with no fallback of its own, so this goes one level deep at
            // most. The result stays false even when the fallback is entered, since the screen
            // asked for was not.
            if (otherwise && otherwise != &next) enterscreen(*otherwise);
            return false;
        }
    }
    states->gotostate(&next);
    return true;
}
