/*
 * Runs a modal chat prompt of one line: open empties the text box and gives it the caret, OK makes
 * a line of the text and hands it to the two callbacks, and Cancel drops it. init has to load the
 * window file first, since the text box comes from it.
 */
#include "frontend/game_popupchatwin.h"

#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "game/game_engine.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

namespace {

const char* const textbox = "IDC_TEXT";

} // namespace

game_popupchatwin::game_popupchatwin(sender send, sender show) : m_send(std::move(send)), m_show(std::move(show)) {}

int game_popupchatwin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\ngame_popupchatwin::init: %s does not load (%d).", windowfile, rc);
        // A positive code becomes -1, because a failure is promised to be negative.
        return rc < 0 ? rc : -1;
    }
    moveto(left, top);
    return 0;
}

int game_popupchatwin::open() {
    gui_manager* gui = game_getengine().gui;
    if (!gui || gui->opendialog(*this) < 0) return -1;
    if (gui_window* text = getchild(textbox)) {
        text->settext("");
        text->lbuttondown(0, 0);
    }
    setdirty(gui_repaintframes);
    return 0;
}

uti_string game_popupchatwin::chatline(const uti_string& computer, const uti_string& text) {
    uti_string line;
    // The typed text is an argument, never the format.
    line.format("%s: %s", computer.c_str(), text.c_str());
    return line;
}

bool game_popupchatwin::onok() {
    gui_window* text = getchild(textbox);
    // Fetched before the window closes; without a text box the line goes out with an empty text.
    const uti_string typed = text ? text->gettext() : uti_string();
    close();
    const uti_string line = chatline(net_getcomputername(), typed);
    if (m_send) m_send(line);
    if (m_show) m_show(line);
    return true;
}

bool game_popupchatwin::oncancel() {
    close();
    return true;
}

void game_popupchatwin::close() {
    // Gives up the modal place only while this window holds it, so another window's hold stays.
    if (gui_module* m = gui_module::get(); m && m->getmodal() == this) m->setmodal(nullptr);
    if (gui_window* parent = getparent()) {
        parent->removechild(this);
        parent->setdirty(gui_repaintframes);
    }
}
