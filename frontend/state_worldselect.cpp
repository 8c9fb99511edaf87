/*
 * Each entry to the screen gets a newly built desktop, which the GUI manager owns and uninit takes
 * down; m_desktop is a borrowed pointer for the time between. The player file passes through a
 * function-local static that init fills and worldselect_playworld reads, so that free function
 * needs no state object. It checks the world before it touches the map state or the adventure,
 * then sets both and asks the application to change screens.
 */
#include "frontend/state_worldselect.h"

#include <memory>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/map_desktop.h"
#include "frontend/state_map.h"
#include "frontend/worldselect_desktop.h"
#include "gui/gui_manager.h"

uti_string& state_worldselect::playername() {
    static uti_string name;
    return name;
}

void state_worldselect::fadeout(float level) { m_app.fadeoutstep(level); }

void state_worldselect::fadein(float level) { m_app.fadeinstep(level); }

void state_worldselect::init() {
    uti_log(6, "\nEntered state_worldselect::init()...");
    gui_manager* gui = m_app.getguimanager();
    if (!gui) return;
    auto desktop = std::make_unique<worldselect_desktop>();
    spr_setloadcontext(loadcontext);
    if (gui_window* old = gui->getdesktop()) old->removeallchildren();
    desktop->init();
    desktop->setstate(this);
    // Read once per entry: setplayerfile has to come before init, and a later call does not reach
    // the play command until the screen is entered again.
    playername() = m_playerfile;
    // Taken before the move, which leaves the unique_ptr empty.
    m_desktop = desktop.get();
    gui->setdesktop(std::move(desktop));
    uti_log(6, "\nExiting state_worldselect::init()...");
}

void state_worldselect::uninit() {
    m_desktop = nullptr;
    if (gui_manager* gui = m_app.getguimanager()) {
        if (gui_window* d = gui->getdesktop()) d->removeallchildren();
        gui->setdesktop(nullptr);
    }
}

int state_worldselect::process() {
    if (m_app.tellnotice("state_worldselect")) return 0;
    if (gui_manager* gui = m_app.getguimanager()) gui->process(1);
    return 0;
}

int state_worldselect::render() { return m_app.commonrender(); }

bool worldselect_playworld(int i) {
    app_application* app = app_application::get();
    if (!app || i < 0 || i >= game_advsavegame::adventureworlds) return false;
    uti_string entry;
    // Planet 0 gives wrld0001.mcw, planet 5 gives wrld0006.mcw.
    entry.format("wrld%04d.mcw", i + 1);
    fio_file world;
    world.open(entry, &fio_globalarchive());
    if (uti_string why; !map_desktop::checkworld(world, why)) {
        const uti_string text = map_desktop::cannotopen(entry, why, true);
        uti_log(3, "\nworldselect_playworld: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
        return false;
    }
    state_map& map = app->getmapstate();
    map.setworldfile(entry);
    // An empty name leaves the map state's player file as it was.
    if (state_worldselect::playername().getlength() > 0) map.setplayerfile(state_worldselect::playername());
    if (game_advsavegame* adventure = app->getadventure()) adventure->currentworld = i;
    return app->enterscreen(map);
}
