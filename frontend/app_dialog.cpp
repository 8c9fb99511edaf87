/*
 * Small queries about the GUI and the frame time, answering false or 0 while the object they ask
 * is absent.
 */
#include "frontend/app_dialog.h"

#include "engine/tim/tim_manager.h"
#include "frontend/app_application.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

bool app_isdialogopen(const gui_fancywindow& dialog) {
    gui_manager* gui = gui_manager::get();
    // Being parented to the desktop is what counts as open.
    return gui && gui->getdesktop() && dialog.getparent() == gui->getdesktop();
}

bool app_modalshown() {
    const gui_module* m = gui_module::get();
    return m && m->getmodal();
}

int32_t app_framems() {
    const app_application* app = app_application::get();
    const tim_manager* tim = app ? app->gettimmanager() : nullptr;
    return tim ? tim->getframetime() : 0;
}
