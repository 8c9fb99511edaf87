/*
 * Runs the title screen, from which a practice game, an adventure level or the team configuration
 * is reached. init closes the network, then either follows a start given on the command line or
 * builds the desktop with the player list. After that process handles each frame: missing data
 * first, then waiting notices and the welcome, then the windows. The GUI manager owns the desktop,
 * and m_desktop is a plain pointer to it that is null while this screen has none, so it has to be
 * cleared before the desktop goes.
 */
#include "frontend/state_titlescreen.h"

#include <cstring>
#include <memory>
#include <string>

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/net/net_manager.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/app_msgbox.h"
#include "frontend/title_desktop.h"
#include "frontend/title_playerdeletewin.h"
#include "frontend/title_playersetupwin.h"
#include "frontend/title_skinloadwin.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_module.h"

namespace {

// The first two end in their colon so that after() returns the value itself. The last has no
// value; its presence is enough.
const char* const practiceswitch = "/PRACTICE:";
const char* const adventureswitch = "/ADVENTURE:";
const char* const arcadeswitch = "/ARCADE";

// The text after the switch, or null when the line has none. The line is upper case already.
const char* after(const uti_string& line, const char* sw) {
    // The result points into the line's own text and is good only as long as the line is.
    const char* at = std::strstr(line.c_str(), sw);
    return at ? at + std::strlen(sw) : nullptr;
}

} // namespace

state_titlescreen::state_titlescreen(app_application& app) : m_app(app) {}

state_titlescreen::~state_titlescreen() = default;

void state_titlescreen::fadeout(float level) { m_app.fadeoutstep(level); }

void state_titlescreen::fadein(float level) { m_app.fadeinstep(level); }

// Has three outcomes: true with file set, false with why empty when the switch is absent, and
// false with why set when the name is refused. The caller needs why to tell the last two apart.
// The name ends at the first space, so "/PRACTICE:X /ARCADE" gives "X".
bool state_titlescreen::parsepractice(const uti_string& line, uti_string& file, uti_string& why) {
    const char* rest = after(line, practiceswitch);
    if (!rest) return false;
    const char* end = std::strchr(rest, ' ');
    const std::string name = end ? std::string(rest, end) : std::string(rest);
    if (name.empty())
        why = "no player file follows /PRACTICE:";
    else if (!title_playerdeletewin::isdeletable(name.c_str()))
        why.format("%s is not a player file of the game folder", name.c_str());
    else {
        file = name.c_str();
        return true;
    }
    uti_log(3, "\nstate_titlescreen: /PRACTICE: refused: %s.", why.c_str());
    return false;
}

// Splits the value at the first comma. Spaces before it belong to the player, while the level ends
// at the next space: "/ADVENTURE:AL B,MAP1 X" gives "AL B" and "MAP1". Without a comma the level
// is empty.
bool state_titlescreen::parseadventure(const uti_string& line, uti_string& player, uti_string& level) {
    const char* rest = after(line, adventureswitch);
    if (!rest) return false;
    const char* comma = std::strchr(rest, ',');
    if (!comma) {
        player = rest;
        level = uti_string();
        return true;
    }
    player = std::string(rest, comma).c_str();
    const char* end = std::strchr(comma + 1, ' ');
    level = (end ? std::string(comma + 1, end) : std::string(comma + 1)).c_str();
    return true;
}

// Returns true when a game was started; on false init shows the players instead. A refused
// practice switch also keeps the adventure switch from being tried. "/ARCADE" alone sets the mode
// and returns false with the command line kept.
bool state_titlescreen::commandlinestart() {
    const uti_string line = m_app.getcommandline();
    if (after(line, arcadeswitch)) m_app.setarcade(true);
    uti_string file, why;
    const bool practice = parsepractice(line, file, why);
    uti_string player, level;
    const bool adventure = !practice && why.getlength() == 0 && parseadventure(line, player, level);
    if (!practice && !adventure && why.getlength() == 0) return false;
    // Acted on once: a later return to the title screen shows the players.
    m_app.setcommandline(uti_string());
    if (practice) return startpractice(file, false);
    if (!adventure) return false;
    m_app.setadventure(std::make_unique<game_advsavegame>());
    return m_app.startlevel(player, level, nullptr, nullptr);
}

// The computer enters the network's list marked as local, which is how the team configuration
// tells it from the others. The result of addplayer is only logged; the screen changes either way.
void state_titlescreen::gototeamconfig() {
    if (net_manager* net = m_app.getnetmanager()) {
        net_player player;
        player.m_shortname = net_getcomputername();
        player.m_longname = net_getipaddress();
        player.m_local = true;
        // Without a service provider (local multiplayer) there is no session to join.
        const int rc = net->addplayer(player);
        uti_log(6, "\nstate_titlescreen::gototeamconfig: network player \"%s\" (%d).", player.m_shortname.c_str(), rc);
    }
    m_app.enterscreen(m_app.getteamconfig());
}

void state_titlescreen::init() {
    uti_log(6, "\nEntered state_titlescreen::init()...");
    if (net_manager* net = m_app.getnetmanager()) net->close();
    // Cleared before commandlinestart, which may set a new adventure that has to last.
    m_app.setadventure(nullptr);
    // A game that ended here has nothing to tell a map entered later.
    bool won = false;
    m_app.takeleveloutcome(won);
    m_desktop = nullptr;
    title_skinloadwin::install();
    // A start that fails leaves the players on screen rather than a black one.
    if (!commandlinestart()) builddesktop();
    uti_log(6, "\nExited state_titlescreen::init()...");
    m_musicstarted = false;
    loadsounds();
}

void state_titlescreen::builddesktop() {
    gui_manager* gui = m_app.getguimanager();
    if (!gui) return;
    spr_setloadcontext("Titlescreen");
    if (gui_window* old = gui->getdesktop()) old->removeallchildren();
    gui->setclearscreen(1);
    auto desktop = std::make_unique<title_desktop>(m_app.getconfig());
    // On failure m_desktop stays null and m_nodata holds the reason, which process acts on in its
    // next call.
    if (desktop->init() != 0) {
        // Nothing of this screen can work; a bare desktop carries the box that says why.
        auto bare = std::make_unique<gui_window_desktop>();
        bare->init();
        if (vga_manager* vga = m_app.getvgamanager()) bare->setrect(vga->getscreenrect());
        gui->setdesktop(std::move(bare));
        m_nodata = app_application::nodatatext(title_desktop::windowfile);
        return;
    }
    desktop->setstate(this);
    // The plain pointer is taken before the move, after which the local one is empty and the GUI
    // manager is the owner.
    m_desktop = desktop.get();
    m_setup = std::make_unique<title_playersetupwin>();
    m_setup->init();
    gui->setdesktop(std::move(desktop));
    // Comes before gathernotices, which reads the list's item count and the unreadable files from
    // the desktop.
    m_desktop->refreshplayerlist();
    gathernotices();
    // With nothing to tell first, the welcome comes up with the screen.
    if (m_notices.empty() && m_welcomepending) tellnext();
}

void state_titlescreen::gathernotices() {
    for (const uti_string& n : m_app.takenotices()) m_notices.add(n);
    // m_told remembers the files already reported, so building the screen again does not repeat
    // them. Three files are joined as "a (why), b (why) and c (why)", two with "and" alone. A
    // single file gets a sentence of its own.
    std::vector<title_unreadablefile> untold;
    for (const title_unreadablefile& f : m_desktop->getunreadable())
        if (m_told.insert(f.file).second) untold.push_back(f);
    if (!untold.empty()) {
        std::string names;
        for (size_t i = 0; i < untold.size(); ++i)
            names += (i == 0                   ? ""
                      : i + 1 == untold.size() ? " and "
                                               : ", ") +
                     untold[i].file + " (" + untold[i].why + ")";
        uti_string text;
        if (untold.size() == 1)
            text =
                fio_cannotread("player file", untold[0].file.c_str(), untold[0].why.c_str(), "It was left as it is.");
        else
            text.format("The player files %s could not be read. They were left as they are.", names.c_str());
        m_notices.add(text);
    }
    const gui_fancylistbox* list = m_desktop->getlist();
    m_welcomepending = (!list || list->getitemcount() == 0) && title_welcomedlg::isfirststart();
}

// True means a notice was put up, and process then leaves the windows alone for that frame. The
// welcome gives false, so the windows are processed in the same frame, and its flag is cleared
// first so that it shows once.
bool state_titlescreen::tellnext() {
    gui_manager* gui = m_app.getguimanager();
    if (!gui || !m_desktop) return false;
    if (m_notices.tellnext("state_titlescreen")) return true;
    if (m_welcomepending) {
        m_welcomepending = false;
        m_desktop->getwelcome().show();
    }
    return false;
}

// Frees the old sounds first, since each return to this screen comes through here again. The order
// of names has to match the slide, click and hover setters below.
void state_titlescreen::loadsounds() {
    freesounds();
    snd_manager* snd = m_app.getsndmanager();
    if (!snd) return;
    const char* names[3] = {slidesound, clicksound, hoversound};
    for (int i = 0; i < 3; ++i) m_sounds[i] = snd->loadsoundfile(names[i], &fio_globalarchive(), 1, 0);
    if (gui_module* m = gui_module::get()) {
        m->setslidesound(m_sounds[0]);
        m->setclicksound(m_sounds[1]);
        m->sethoversound(m_sounds[2]);
    }
}

void state_titlescreen::freesounds() {
    // The module lets go of the sounds before they are deleted, so it is not left with pointers to
    // them.
    if (gui_module* m = gui_module::get()) {
        m->setslidesound(nullptr);
        m->setclicksound(nullptr);
        m->sethoversound(nullptr);
    }
    snd_manager* snd = m_app.getsndmanager();
    for (snd_soundeffect*& s : m_sounds) {
        if (s && snd) snd->deletesound(s);
        s = nullptr;
    }
}

void state_titlescreen::uninit() {
    uti_log(6, "\nstate_titlescreen::uninit() called.");
    m_desktop = nullptr;
    m_welcomepending = false;
    m_setup.reset();
    if (gui_manager* gui = m_app.getguimanager()) {
        if (gui_window* desktop = gui->getdesktop()) desktop->removeallchildren();
        gui->setdesktop(nullptr);
    }
}

// The text is copied and cleared before it is used, so that missing data is acted on once. A new
// notice waits until the one on screen is done, and the welcome waits for the last notice.
int state_titlescreen::process() {
    if (m_nodata.getlength() > 0) {
        const uti_string text = m_nodata;
        m_nodata = uti_string();
        m_app.endfornodata(text);
        return 0;
    }
    // Notices added while the screen is up (a player's edit that wrote a file back).
    for (const uti_string& n : m_app.takenotices()) m_notices.add(n);
    if (!m_notices.telling() && (!m_notices.empty() || m_welcomepending) && tellnext()) return 0;
    if (gui_manager* gui = m_app.getguimanager()) gui->process(1);
    return 0;
}

int state_titlescreen::render() {
    if (!m_musicstarted) {
        if (snd_manager* snd = m_app.getsndmanager()) snd->playmusic(music);
        m_app.getconfig().setmusicvolume(m_app.getconfig().musicvolume);
        m_app.getconfig().setsfxvolume(m_app.getconfig().sfxvolume);
        m_musicstarted = true;
    }
    return m_app.commonrender();
}

// Builds a game of one team, one grid and one player from the player file, then switches to the
// game state. why holds the first failure, and the later steps run only while it is empty, so
// there is one way out that clears the unfinished team list. From the command line interactive is
// false: the reason goes to the log alone and the title screen appears instead.
bool state_titlescreen::startpractice(const uti_string& playerfile, bool interactive) {
    uti_log(6, "\nstate_titlescreen::startpractice: %s.", playerfile.c_str());
    m_app.setgametype(0);
    game_playerfile file;
    file.clear();
    file.load(playerfile);
    const game_playerprofile& profile = file.getprofile();
    game_teamlist& teams = m_app.getteamlist();
    teams.clear();
    uti_string why;
    game_team* team = teams.addteam();
    game_grid* grid = team ? team->addgrid() : nullptr;
    if (!grid) why = "the team cannot be made";
    if (grid) {
        team->name = profile.teamname;
        // Set before loadskin, so that this load can use the cache.
        team->setcache(&m_app.getskincache());
        if (uti_string problem; team->loadskin(profile.skinfile, &problem) < 0)
            why = fio_couldnotread("the skin", profile.skinfile, problem);
    }
    if (why.getlength() == 0) {
        grid->rules.copy(profile.rules);
        grid->rules.fastdropspeed = practicefastdrop;
        grid->attach(team);
        for (int i = 0; i < practicepowerups; ++i) grid->startinventory[i] = grid->inventory[i] = practicestock;
        auto player = std::make_unique<game_player>();
        const kjm_controlset* selected = profile.getselectedcontrolset();
        kjm_controlset none;
        player->init(grid, playerfile, profile.name, selected ? *selected : none);
        if (!grid->addplayer(std::move(player))) why = "the player cannot be added";
    }
    fsm_statemachine* states = m_app.getstatemachine();
    // Checked before anything is started, since the switch below uses both.
    if (why.getlength() == 0 && (!m_app.getgamestate() || !states)) why = "there is no game screen";
    if (why.getlength() > 0) {
        teams.clear();
        uti_log(3, "\nstate_titlescreen::startpractice: no practice game for %s: %s.", playerfile.c_str(), why.c_str());
        if (interactive) {
            uti_string text;
            text.format("The practice game could not start: %s.", why.c_str());
            if (gui_manager* gui = m_app.getguimanager()) gui->messagebox(text, 0);
        }
        return false;
    }
    states->gotostate(m_app.getgamestate());
    return true;
}

void state_titlescreen::toolboxstopping() {
    // Its thumbnail belongs to the sprite manager, which goes now.
    m_setup.reset();
    m_record.clear();
    // The sounds are forgotten here, not deleted; freesounds skips null entries if it runs later.
    for (snd_soundeffect*& s : m_sounds) s = nullptr;
    m_desktop = nullptr;
}

// A failed save does not stop the exit; the player is told and the program ends all the same.
void state_titlescreen::exitprogram() {
    // What was chosen on this screen (the last player) is kept, or the player hears why not
    // while the screen is still there.
    if (m_app.getconfig().save() != 0) {
        const uti_string text = app_config::savefailure("The game ends without keeping its settings.");
        app_tell("state_titlescreen", text);
    }
    if (cns_console* console = m_app.getconsole()) console->setquitrequested(true);
    m_app.stop(0);
}
