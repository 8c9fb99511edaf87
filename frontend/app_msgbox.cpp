#include "frontend/app_msgbox.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"

namespace {

const char* const okbutton = "IDC_OK";
const char* const messagelabel = "IDC_LBL_1";

} // namespace

int app_msgbox::init() {
    gui_fancywindow::init();
    fio_file pack(windowfile);
    int rc = loadtree(&pack);
    if (rc == 0 && !getchild(okbutton)) rc = -1;
    if (rc != 0) {
        uti_log(3, "\napp_msgbox::init: %s does not load (%d); the window system's own box stays.", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    // Centred with its frame, which reaches further on the right and below than on the left
    // and above.
    const gui_frameborders b = getframeborders();
    const int outerwidth = b.left + getwidth() + 2 * b.right, outerheight = b.top + getheight() + 2 * b.bottom;
    int screenwidth = 800, screenheight = 600;
    if (vga_manager* vga = getdisplay()) {
        screenwidth = vga->getscreenrect().right - vga->getscreenrect().left;
        screenheight = vga->getscreenrect().bottom - vga->getscreenrect().top;
    }
    moveto(std::max((screenwidth - outerwidth) / 2, 0) + b.left, std::max((screenheight - outerheight) / 2, 0) + b.top);
    return 0;
}

int app_msgbox::show(const uti_string& text, int) {
    if (gui_window* label = getchild(messagelabel)) {
        label->settext(text);
        label->setdirty(gui_repaintframes);
    }
    setdirty(gui_repaintframes);
    // Nothing behind the box can start a second one while it waits.
    if (gui_module* m = gui_module::get()) m->setmodal(this);
    return 0;
}

int app_msgbox::oncommand(gui_window* sender, int, int) {
    if (sender && sender->getidname().comparenocase(okbutton) == 0) m_result = 1;
    return 0;
}
