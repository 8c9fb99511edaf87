#include "frontend/title_desktop.h"

#include <memory>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/state_titlescreen.h"
#include "frontend/title_desktopplayerlistitem.h"
#include "frontend/title_dialogs.h"
#include "frontend/title_playersetupwin.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_types.h"
#include "platform/fs/file.h"
#include "platform/fs/scan.h"

namespace {

const char* const listname = "IDC_LIST";
const char* const normalrules = "normal.rul";
const char* const defaultskin = "default.skn";

bool desktopnamed(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

} // namespace

void title_fillplayerlist(gui_fancylistbox& list, std::vector<title_unreadablefile>* unreadable) {
    title_fillplayerlist(
        list, [] { return std::make_unique<title_desktopplayerlistitem>(); }, unreadable);
}

void title_fillplayerlist(gui_fancylistbox& list, const std::function<std::unique_ptr<title_playerlistitem>()>& make,
                          std::vector<title_unreadablefile>* unreadable) {
    for (const std::string& name : plat::scan_directory("*.plr", plat::ScanFor::names)) {
        game_playerfile probe;
        probe.clear();
        if (probe.load(name.c_str()) < 0) {
            if (unreadable) unreadable->push_back({name, probe.getproblem().c_str()});
            continue;
        }
        std::unique_ptr<title_playerlistitem> row = make();
        row->setfilename(name.c_str());
        row->loadrecord();
        list.additem(std::move(row));
    }
    list.layout();
}

int title_desktop::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\ntitle_desktop::init: %s does not load (%d).", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    if (gui_fancylistbox* list = getlist(); list && list->getcolumncount() == 0) {
        list->addcolumn("Portrait", portraitcolumn);
        list->addcolumn("Player", textcolumn);
    }
    m_welcome.init();
    m_stats.init();
    m_deletewin.init();
    m_credits.init();
    m_highscores.init();
    m_volume.init();
    m_display.init();
    m_adventure.init();
    m_serviceprovider.init();
    m_multiplayer.init();
    if (vga_manager* vga = getdisplay()) setrect(vga->getscreenrect());
    // The layout names the style, "desktop.win"; the desktop neither moves nor resizes.
    setmovable(false);
    setframegrab(0);
    return 0;
}

gui_fancylistbox* title_desktop::getlist() const { return dynamic_cast<gui_fancylistbox*>(getchild(listname)); }

uti_string title_desktop::getselectedfile() const {
    gui_fancylistbox* list = getlist();
    auto* row = list ? dynamic_cast<title_playerlistitem*>(list->getselecteditem()) : nullptr;
    return row ? row->getfilename() : uti_string();
}

void title_desktop::refreshplayerlist() {
    gui_fancylistbox* list = getlist();
    if (!list) return;
    list->clear();
    list->layout();
    m_unreadable.clear();
    title_fillplayerlist(*list, &m_unreadable);
    app_application* app = app_application::get();
    if (!app) return;
    const uti_string last = app->getconfig().getlastplayer();
    for (int i = 0; i < list->getitemcount(); ++i) {
        auto* row = dynamic_cast<title_playerlistitem*>(list->getitem(i));
        if (row && row->getfilename() == last) {
            list->selectitem(i);
            list->ensurevisible(i);
            list->layout();
            break;
        }
    }
    list->setdirty(gui_repaintframes);
}

bool title_desktop::showmultiplayerdlg() {
    if (title_opendialog(m_multiplayer, false) < 0) return false;
    // The search holds up the frames for seconds: it starts once the dialog has come in and
    // says that it searches, rather than before it shows.
    m_multiplayer.searchwhenshown();
    m_multiplayer.startanimation(GUI_SLIDE_IN_ANY);
    return true;
}

void title_desktop::openadventure(const uti_string& file) {
    // The custom worlds and levels are listed afresh each time: players add them while it runs.
    if (auto* list = dynamic_cast<gui_fancylistbox*>(m_adventure.getchild("IDC_LIST"))) list->clear();
    m_adventure.filllist(true);
    m_adventure.filllist(false);
    m_adventure.setplayerfile(file);
    m_adventure.show();
}

void title_desktop::newplayer() {
    game_playerfile& record = m_state->getrecord();
    record.clear();
    game_rules& rules = record.getprofile().rules;
    fio_file normal;
    uti_string why;
    // Without the file the defaults are the new player's rules; anything else of its name is told.
    if (normal.open(normalrules, nullptr) < 0) {
        rules.setdefaults();
        if (plat::file_exists(normalrules)) why = normal.getproblem();
    } else {
        rules.loadfile(normal, why, uti_string(normalrules));
    }
    if (why.getlength() > 0) {
        const uti_string text =
            fio_cannotread("rules file", normalrules, why, "The new player starts with the default rules.");
        uti_log(3, "\ntitle_desktop: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
    }
    record.makenewfilename();
    record.getprofile().skinfile = defaultskin;
    if (spr_manager* sprites = getspritemanager()) record.loadportrait(*sprites);
    if (title_playersetupwin* setup = m_state->getsetupwin()) setup->show(&record);
}

void title_desktop::multiplayer(const uti_string& file) {
    // The players added in team configuration start from this record.
    if (m_state->getrecord().load(file) < 0)
        uti_log(3, "\ntitle_desktop: the player file %s does not read.", file.c_str());
    m_serviceprovider.show(*this);
}

void title_desktop::editplayer(const uti_string& file) {
    game_playerfile& record = m_state->getrecord();
    // An editor over a file that no longer reads would write the defaults over it.
    if (record.load(file) < 0) {
        const uti_string text = fio_cannotread("player file", file, record.getproblem(), "It was left as it is.");
        uti_log(3, "\ntitle_desktop: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
        return;
    }
    if (spr_manager* sprites = getspritemanager()) record.loadportrait(*sprites);
    if (title_playersetupwin* setup = m_state->getsetupwin()) setup->show(&record);
}

void title_desktop::refusewithoutplayer() {
    // The list's first row is chosen as it is added: no row chosen is no player made.
    uti_log(6, "\ntitle_desktop: %s", makeplayer);
    if (gui_manager* gui = gui_manager::get()) gui->messagebox(makeplayer, 0);
}

int title_desktop::oncommand(gui_window* sender, int, int) {
    if (!m_state || !sender) return -1;
    setdirty(gui_repaintframes);
    const uti_string selected = getselectedfile();
    const bool hasrow = selected.getlength() > 0;
    app_application* app = app_application::get();

    if (desktopnamed(sender, listname)) {
        if (app && hasrow) app->getconfig().setlastplayer(selected);
        return 0;
    }
    // The buttons that act for the chosen player: refused with a word when there is none.
    const bool forplayer = desktopnamed(sender, "IDC_STATS") || desktopnamed(sender, "IDC_STARTQUICKGAME") ||
                           desktopnamed(sender, "IDC_SINGLEPLAYER") || desktopnamed(sender, "IDC_EDITPLAYERFILE") ||
                           desktopnamed(sender, "IDC_DELETEPLAYERFILE") || desktopnamed(sender, "IDC_MULTIPLAYER");
    if (forplayer && !hasrow) {
        refusewithoutplayer();
    } else if (desktopnamed(sender, "IDC_STATS")) {
        m_stats.setplayerfilename(selected);
        m_stats.show();
    } else if (desktopnamed(sender, "IDC_CREDITS")) {
        m_credits.show(false);
    } else if (desktopnamed(sender, "IDC_CONFIG")) {
        m_display.show();
    } else if (desktopnamed(sender, "IDC_HIGHSCORES")) {
        m_highscores.show();
    } else if (desktopnamed(sender, "IDC_STARTQUICKGAME")) {
        m_state->startpractice(selected, true);
    } else if (desktopnamed(sender, "IDC_SINGLEPLAYER")) {
        openadventure(selected);
    } else if (desktopnamed(sender, "IDC_NEWPLAYERFILE")) {
        newplayer();
    } else if (desktopnamed(sender, "IDC_EDITPLAYERFILE")) {
        editplayer(selected);
    } else if (desktopnamed(sender, "IDC_DELETEPLAYERFILE")) {
        m_deletewin.setfilename(selected);
        title_opendialog(m_deletewin);
    } else if (desktopnamed(sender, "IDC_MULTIPLAYER")) {
        multiplayer(selected);
    } else if (desktopnamed(sender, "IDC_EXIT")) {
        m_state->exitprogram();
    }
    return 0;
}

bool title_desktop::oncancel() {
    // With a dialog up Escape is its Cancel, as Enter is its OK (the window system asks the
    // modal window first): doing nothing here instead would leave Escape dead in every title
    // dialog. Without one it opens the volume window.
    gui_module* m = gui_module::get();
    if (m && m->getmodal() && m->getmodal() != this) return gui_fancywindow::oncancel();
    // A dialog that is up without being modal (Display, or one whose sub-dialog let go) is
    // still what Escape speaks to: the volume window never comes up over a dialog. One that
    // is sliding is left to arrive or leave.
    for (auto c = m_children.rbegin(); c != m_children.rend(); ++c) {
        if ((*c)->gettype() < GUI_TYPE_WINDOW || (*c)->ishidden()) continue;
        auto* dialog = dynamic_cast<gui_fancywindow*>(*c);
        if (!dialog || dialog->getslidecounter() == 0) (*c)->oncancel();
        return true;
    }
    m_volume.show();
    return true;
}
