/*
 * Deletes one named file when its OK button is pressed. setfilename() must come first, as it both
 * stores the name and writes the question; oncommand() then acts on that name, forgets it, slides
 * the window out and has the title screen rebuild its list. Any sender but OK takes the same way
 * out without the deletion, and a failed deletion is told at the end.
 */
#include "frontend/title_playerdeletewin.h"

#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_msgbox.h"
#include "frontend/title_desktop.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"
#include "platform/fs/file.h"
#include "platform/fs/scan.h"

namespace {

const char* const playerdeletewinokbutton = "IDC_OK";
const char* const questionlabel = "IDC_LBL_1";

} // namespace

int title_playerdeletewin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\ntitle_playerdeletewin::init: %s does not load (%d).", windowfile, rc);
        // Any result but 0 is a failure here; a positive one is turned into -1 for callers that
        // test for less than 0.
        return rc < 0 ? rc : -1;
    }
    center();
    return 0;
}

void title_playerdeletewin::setfilename(const uti_string& name) {
    m_filename = name;
    // The title screen asks only for a chosen player: with none, its button is refused first.
    if (gui_window* label = getchild(questionlabel)) {
        uti_string text;
        text.format("Delete the player file %s?\nIts saved games go with it.", name.c_str());
        label->settext(text);
    }
}

bool title_playerdeletewin::isdeletable(const uti_string& name) {
    const char* s = name.c_str();
    // Refuses "skins\a.plr", "C:a.plr" and also "a..b.plr", since two dots anywhere are enough; an
    // empty name goes out before the pattern is tried.
    if (!s || !*s || std::strpbrk(s, "/\\:") || std::strstr(s, "..")) return false;
    return plat::wildcard_match("*.plr", s);
}

int title_playerdeletewin::oncommand(gui_window* sender, int, int) {
    // Stays empty unless the file is still there after a failed deletion; its text decides below
    // whether the player is told.
    uti_string kept;
    if (sender && sender->getidname().comparenocase(playerdeletewinokbutton) == 0 && m_filename.getlength() > 0) {
        std::string why;
        if (!isdeletable(m_filename)) {
            uti_log(3, "\ntitle_playerdeletewin: %s is not a player file of the game folder; kept.",
                    m_filename.c_str());
        } else if (plat::remove_file(m_filename.c_str(), &why)) {
            uti_log(6, "\ntitle_playerdeletewin: deleted %s.", m_filename.c_str());
        } else if (!plat::file_exists(m_filename.c_str())) {
            // Gone already: the list loses it all the same.
            uti_log(3, "\ntitle_playerdeletewin: %s was gone already.", m_filename.c_str());
        } else {
            kept.format("The player file %s could not be deleted (%s). The player stays.", m_filename.c_str(),
                        why.c_str());
        }
    }
    // A stale name must never be deleted by a later OK.
    m_filename = uti_string();
    startanimation(GUI_SLIDE_OUT_ANY);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) {
            desktop->setdirty(gui_repaintframes);
            if (auto* title = dynamic_cast<title_desktop*>(desktop)) title->refreshplayerlist();
        }
    if (kept.getlength() > 0) app_tell("title_playerdeletewin", kept);
    return 0;
}
