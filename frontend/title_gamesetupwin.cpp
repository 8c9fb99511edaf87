#include "frontend/title_gamesetupwin.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_screen.h"
#include "frontend/title_dialogs.h"
#include "game/game_grid.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/fs/scan.h"

namespace {

const char* const gamesetupwinlistname = "IDC_LIST";
const char* const gamesetupwinokbutton = "IDC_OK";
const char* const gamesetupwincancelbutton = "IDC_CANCEL";
// The list's column that holds a row's file name.
const int filecolumn = 1;

bool gamesetupwinnamed(const gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// What a damaged rules file's row shows in place of its rules' name.
const char* const unreadablerow = "%s (cannot be read)";

// Reads a rules file whole into the rules, as a new player's and a level's are read; false with
// why when it does not open or read, and the rules are then as they were.
bool readrulesfile(const uti_string& file, game_rules& rules, uti_string& why) {
    fio_file f;
    if (f.open(file, nullptr) < 0) {
        why = f.getproblem();
        return false;
    }
    game_rules read;
    if (!read.loadfile(f, why, file)) return false;
    rules.copy(read);
    return true;
}

} // namespace

gui_fancyslider* title_gamesetupwin::slider(const sliderspec& s) const {
    gui_window* c = getchild(s.slider);
    const int type = c ? c->gettype() : 0;
    return type == GUI_TYPE_FANCYSLIDER_HORZ || type == GUI_TYPE_FANCYSLIDER_VERT ? static_cast<gui_fancyslider*>(c)
                                                                                  : nullptr;
}

gui_fancylistbox* title_gamesetupwin::list() const {
    gui_window* c = getchild(gamesetupwinlistname);
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

int title_gamesetupwin::init() {
    gui_fancywindow::init();
    const int rc = title_loaddialog(*this, windowfile, "title_gamesetupwin");
    const bool complete = std::all_of(std::begin(sliders), std::end(sliders),
                                      [this](const sliderspec& s) { return slider(s) != nullptr; });
    if (complete)
        for (const sliderspec& s : sliders) slider(s)->setrange(s.minimum, s.maximum);
    showvalues();
    return rc;
}

int title_gamesetupwin::showforplayer(game_rules& rules, gui_window* opener) {
    m_desktop = nullptr;
    m_forteam = false;
    m_state = nullptr;
    m_opener = opener;
    return open(rules);
}

int title_gamesetupwin::showforteam(game_rules& rules, teamcfg_screen* desktop, game_team* team,
                                    state_teamconfig* state) {
    m_desktop = desktop;
    m_forteam = team != nullptr;
    m_teamguid = team ? team->guid : plat::Guid{};
    m_state = state;
    m_opener = nullptr;
    return open(rules);
}

int title_gamesetupwin::open(game_rules& rules) {
    m_target = &rules;
    m_working.copy(rules);
    const int rc = title_opendialog(*this, false);
    showvalues();
    filllist();
    if (rc == 0) startanimation(GUI_SLIDE_IN_ANY);
    return rc;
}

void title_gamesetupwin::showvalues() {
    for (const sliderspec& s : sliders) {
        const int value = m_working.*s.field;
        if (gui_window* label = getchild(s.label)) {
            uti_string text;
            text.format(s.percent ? "%d%%" : "%d", value);
            label->settext(text);
            label->autosize();
        }
        if (gui_fancyslider* bar = slider(s)) bar->setposition(std::clamp(value, bar->getminimum(), bar->getmaximum()));
    }
}

void title_gamesetupwin::filllist() {
    gui_fancylistbox* rows = list();
    if (!rows) return;
    rows->clear();
    rows->layout();
    for (const std::string& file : plat::scan_directory(rulesfiles, plat::ScanFor::names)) {
        game_rules rules;
        uti_string why, text;
        // Listed all the same: chosen, it says what is wrong with it.
        const bool readable = readrulesfile(file.c_str(), rules, why);
        if (readable)
            text.format("%s (%s)", rules.name.c_str(), file.c_str());
        else
            text.format(unreadablerow, file.c_str());
        gui_listbox_item* row = rows->additem(text);
        if (!row) continue;
        row->setcolumntext(filecolumn, uti_string(file.c_str()));
        // A list selects its first row by itself; one that does not read is never chosen so.
        if (!readable) row->setselected(false);
        if (readable && rules.name == m_working.name) {
            rows->selectitem(rows->getitemcount() - 1);
            rows->ensurevisible(rows->getitemcount() - 1);
            rows->layout();
        }
    }
}

int title_gamesetupwin::oncommand(gui_window* sender, int code, int) {
    if (code == GUI_CMD_CLICK && gamesetupwinnamed(sender, gamesetupwinokbutton) && m_target) {
        accept();
        close(true);
    } else if (code == GUI_CMD_CLICK && gamesetupwinnamed(sender, gamesetupwincancelbutton)) {
        close(false);
    }
    if (gamesetupwinnamed(sender, gamesetupwinlistname)) choosefile(code == GUI_CMD_SELCHANGED);
    readsliders();
    showvalues();
    return 0;
}

void title_gamesetupwin::accept() {
    if (!m_state || !m_forteam) {
        m_target->copy(m_working);
        if (m_desktop) m_desktop->refreshlists();
        return;
    }
    // The target is the rules of one of the team's grids: both may have gone with the team, or
    // the grid alone.
    game_team* team = m_state->getteams().findteambyguid(m_teamguid);
    if (!team) {
        uti_log(3, "\ntitle_gamesetupwin: the team has left the configuration; its rules are not set.");
        return;
    }
    for (const auto& grid : team->getgrids())
        if (&grid->rules == m_target) m_target->copy(m_working);
    if (m_desktop) m_desktop->refreshlists();
    m_state->setteamrules(team, m_working);
}

void title_gamesetupwin::close(bool ok) {
    title_slideout(*this);
    if (gui_manager* gui = gui_manager::get())
        if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
    if (gui_window* opener = m_opener) {
        m_opener = nullptr;
        if (gui_module* m = gui_module::get()) m->setmodal(opener);
        opener->oncommand(this, GUI_CMD_CHILDFINISHED, ok ? 1 : 0);
    }
}

void title_gamesetupwin::choosefile(bool picked) {
    gui_fancylistbox* rows = list();
    const gui_listbox_item* row = rows ? rows->getselecteditem() : nullptr;
    if (!row) return;
    const uti_string file = row->getcolumntext(filecolumn);
    // A damaged file, or one gone since the list was made, leaves the rules as they were; it is
    // told when it is picked, and the list's other news of the row change nothing either.
    if (uti_string why; !readrulesfile(file, m_working, why)) {
        if (!picked) return;
        const uti_string text = fio_cannotread("rules file", file, why, "The rules stay as they were.");
        uti_log(3, "\ntitle_gamesetupwin: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
        // The row of a file that does not read is not left chosen.
        rows->clearselection();
        rows->setdirty(gui_repaintframes);
    }
    showvalues();
}

void title_gamesetupwin::readsliders() {
    for (const sliderspec& s : sliders)
        if (!slider(s)) return;
    for (const sliderspec& s : sliders) m_working.*s.field = std::clamp(slider(s)->getposition(), s.lowest, s.highest);
}
