#include "frontend/app_dialog.h"

#include "gui/gui_fancywindow.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

void app_opendialog(gui_fancywindow& dialog) {
    gui_manager* gui = gui_manager::get();
    gui_window* desktop = gui ? gui->getdesktop() : nullptr;
    if (!desktop) return;
    desktop->addchild(&dialog);
    dialog.setfont(nullptr);
    desktop->bringtofront(&dialog);
    gui->getmodule().setmodal(&dialog);
    dialog.center();
    dialog.setdirty(gui_repaintframes);
    dialog.startanimation(GUI_SLIDE_IN_ANY);
}

void app_closedialog(gui_fancywindow& dialog) {
    gui_window* parent = dialog.getparent();
    if (dialog.startanimation(GUI_SLIDE_OUT_ANY) != 0 && parent) parent->removechild(&dialog);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
}

bool app_isdialogopen(const gui_fancywindow& dialog) {
    gui_manager* gui = gui_manager::get();
    return gui && gui->getdesktop() && dialog.getparent() == gui->getdesktop();
}

bool app_modalshown() {
    const gui_module* m = gui_module::get();
    return m && m->getmodal();
}
