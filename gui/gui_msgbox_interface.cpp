/*
 * Destroying a box uninstalls it only if the current module still holds it.
 */
#include "gui/gui_msgbox_interface.h"

#include "gui/gui_module.h"

gui_msgbox_interface::~gui_msgbox_interface() {
    gui_module* m = gui_module::get();
    if (m && m->getmsgbox() == this) m->setmsgbox(nullptr);
}
