/*
 * Turns the team configuration's requests into calls on the application: makescreen puts up a new
 * desktop and remembers it, dropscreen empties and forgets it, and the others pass on fades,
 * drawing and changes of state.
 */
#include "frontend/app_teamcfghooks.h"

#include <memory>

#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/teamcfg_desktop.h"
#include "game/game_engine.h"
#include "gui/gui_manager.h"

teamcfg_screen* app_teamcfghooks::makescreen(state_teamconfig& state) {
    gui_manager* gui = m_app.getguimanager();
    if (!gui) return nullptr;
    if (gui_window* old = gui->getdesktop()) old->removeallchildren();
    gui->setclearscreen(1);
    auto desktop = std::make_unique<teamcfg_desktop>(state, *this);
    desktop->init();
    // Taken before the move below, which leaves the unique_ptr empty; from there on this pointer
    // only observes.
    m_desktop = desktop.get();
    gui->setdesktop(std::move(desktop));
    return m_desktop;
}

void app_teamcfghooks::dropscreen() {
    // The desktop stays until the next screen puts up its own; its windows go now.
    if (m_desktop) m_desktop->removeallchildren();
    // Forgotten though the desktop still exists, so getdesktop answers null between screens.
    m_desktop = nullptr;
}

void app_teamcfghooks::gotogame() {
    uti_log(6, "\napp_teamcfghooks::gotogame: the network game starts.");
    // Set before the change of state, so that the game state starts with the network type in
    // place.
    m_app.setgametype(game_gametype_network);
    fsm_statemachine* states = m_app.getstatemachine();
    if (states && m_app.getgamestate()) states->gotostate(m_app.getgamestate());
}

void app_teamcfghooks::gototitle() { m_app.enterscreen(m_app.gettitlescreen()); }

void app_teamcfghooks::fadeout(float level) { m_app.fadeoutstep(level); }

void app_teamcfghooks::fadein(float level) { m_app.fadeinstep(level); }

int app_teamcfghooks::render() { return m_app.commonrender(); }
