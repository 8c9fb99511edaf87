#include "frontend/app_dialog.h"

#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

bool app_isdialogopen(const gui_fancywindow& dialog) {
    gui_manager* gui = gui_manager::get();
    return gui && gui->getdesktop() && dialog.getparent() == gui->getdesktop();
}

bool app_modalshown() {
    const gui_module* m = gui_module::get();
    return m && m->getmodal();
}
