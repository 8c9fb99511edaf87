/*
 * Sets up an 800 x 600 window, then loads the gallery and makes it the desktop before the state
 * machine enters the state that runs it.
 */
#include "tools/gallery/gallery_application.h"

#include <memory>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "gui/gui_manager.h"
#include "tools/gallery/gallery_window.h"

int gallery_application::preinit(const char*) {
    apx_setproductkey("Marbletide");
    setdisplay(800, 600, 16, 0);
    settitle("Marbletide: every control");
    setclassname("Marbletide Gallery");
    return 0;
}

int gallery_application::init() {
    gui_manager* gui = getguimanager();
    if (!getstatemachine() || !gui) return -1;
    if (fio_globalarchive().open("title.brx") < 0) {
        messagebox("The gallery needs title.brx in its working directory (the game folder).");
        return -1;
    }
    auto gallery = std::make_unique<gallery_window>(gui, getkjmmanager(), getsprmanager(), getconsole());
    std::string why;
    if (gallery->open(why) < 0) {
        messagebox(why.c_str());
        return -1;
    }
    // Ownership passes to the GUI manager only after open() succeeded; on failure the unique_ptr
    // destroys the window.
    gui->setdesktop(std::move(gallery));
    getstatemachine()->gotostate(&m_state);
    return 0;
}
