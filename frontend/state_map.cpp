/*
 * Runs the map screen by handing a map_desktop to the GUI manager and stepping it each frame. init
 * installs the desktop before initialising it, and uninit empties and drops it.
 */
#include "frontend/state_map.h"

#include <memory>

#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/map_desktop.h"
#include "gui/gui_manager.h"

void state_map::fadeout(float level) { m_app.fadeoutstep(level); }

void state_map::fadein(float level) { m_app.fadeinstep(level); }

void state_map::init() {
    uti_log(6, "\nEntered state_map::init()...");
    gui_manager* gui = m_app.getguimanager();
    if (!gui) return;
    auto desktop = std::make_unique<map_desktop>();
    spr_setloadcontext(loadcontext);
    if (gui_window* old = gui->getdesktop()) old->removeallchildren();
    desktop->setstate(this);
    // The GUI manager owns the desktop after the move below, so this plain pointer is valid only
    // until uninit.
    m_desktop = desktop.get();
    // Installed first: the desktop's init may already leave the screen, and its dialogs open
    // on the GUI's desktop.
    gui->setdesktop(std::move(desktop));
    m_desktop->init();
    uti_log(6, "\nExiting state_map::init()...");
}

void state_map::uninit() {
    // Cleared before the desktop is torn down, so getdesktop() gives null meanwhile.
    m_desktop = nullptr;
    if (gui_manager* gui = m_app.getguimanager()) {
        if (gui_window* d = gui->getdesktop()) d->removeallchildren();
        gui->setdesktop(nullptr);
    }
}

int state_map::process() {
    // A frame in which tellnotice returns true does not step the GUI.
    if (m_app.tellnotice("state_map")) return 0;
    if (gui_manager* gui = m_app.getguimanager()) gui->process(1);
    return 0;
}

int state_map::render() { return m_app.commonrender(); }
