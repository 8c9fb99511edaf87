#include "frontend/app_msgbox.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_textfit.h"

namespace {

const char* const okbutton = "IDC_OK";
const char* const messagelabel = "IDC_LBL_1";

} // namespace

int app_msgbox::init() {
    gui_fancywindow::init();
    int rc = loadpack(windowfile);
    if (rc == 0 && !getchild(okbutton)) rc = -1;
    if (rc != 0) {
        uti_log(3, "\napp_msgbox::init: %s does not load (%d); the window system's own box stays.", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    title_centredialog(*this);
    m_laidout = getrect();
    if (gui_window* label = getchild(messagelabel)) m_labelrect = label->getrect();
    m_okrect = getchild(okbutton)->getrect();
    return 0;
}

int app_msgbox::show(const uti_string& text, int) {
    gui_window* label = getchild(messagelabel);
    gui_window* ok = getchild(okbutton);
    if (label && ok) {
        // As laid out, then taller by the lines that do not fit: the text stays above OK.
        setrect(m_laidout);
        label->setrect(m_labelrect);
        ok->setrect(m_okrect);
        // The label prints one line up to its right edge: a longer message goes on more lines.
        label->settext(gui_wraptext(label->getfont(), text, label->getwidth()));
        label->setdirty(gui_repaintframes);
        int lines = 1;
        for (const char* c = label->gettext().c_str(); *c; ++c) lines += *c == '\n';
        const int needed = label->getfont() ? lines * label->getfont()->getlineheight() : 0;
        const int grow = std::max(needed - label->getheight(), 0);
        if (grow > 0) {
            uti_rect r = m_labelrect;
            r.bottom += grow;
            label->setrect(r);
            ok->moveto(m_okrect.left, m_okrect.top + grow);
            uti_rect w = m_laidout;
            w.bottom += grow;
            setrect(w);
            layout();
        }
    }
    // In the middle of the screen it shows on, which may not be the one it was made for.
    title_centredialog(*this);
    setdirty(gui_repaintframes);
    // Nothing behind the box can start a second one while it waits.
    if (gui_module* m = gui_module::get()) m->setmodal(this);
    return 0;
}

int app_msgbox::oncommand(gui_window* sender, int, int) {
    if (sender && sender->getidname().comparenocase(okbutton) == 0) m_result = 1;
    return 0;
}

void app_tell(const char* who, const uti_string& text) {
    uti_log(3, "\n%s: told: %s", who, text.c_str());
    if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
}

bool app_notices::tellnext(const char* who) {
    if (m_telling || m_waiting.empty()) return false;
    const uti_string text = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    m_telling = true;
    app_tell(who, text);
    m_telling = false;
    return true;
}
