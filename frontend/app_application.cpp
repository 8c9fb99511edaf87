#include "frontend/app_application.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_consolecommands.h"
#include "frontend/app_displaymodes.h"
#include "frontend/app_levelsetup.h"
#include "frontend/game_playerfile.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"
#include "game/game_engine.h"
#include "gui/gui_manager.h"
#include "platform/core/localdate.h"
#include "platform/fs/file.h"
#include "platform/core/rtrandom.h"

namespace {

// The window title, the window class and the settings' product key.
const char* const productname = "Marbletide";
const char* const nocontrolpack = "app_application::init:  Can't create control pack, aborting...";
const char* const modefallback = "The display mode %d x %d x %d cannot be set; the game uses %d x %d x %d instead.";

// The menus' display mode; the game's own comes from the configuration.
constexpr int menuwidth = 800, menuheight = 600, menudepth = 16;

} // namespace

app_application::app_application()
    : m_openingtitles(*this), m_titlescreen(*this), m_worldselect(*this), m_mapstate(*this), m_game(*this),
      m_closure(*this), m_gamestate(&m_game), m_gamehooks(*this), m_teamlist(std::make_unique<game_teamlist>()),
      m_teamcfghooks(*this), m_teamconfig(std::make_unique<state_teamconfig>(*m_teamlist, &m_teamcfghooks)),
      m_config(*this) {
    m_openingtitles.setnext(&m_titlescreen);
    m_teamlist->sethooks(&m_gamehooks);
    settoolboxlistener([this](apx_application&, bool started) { ontoolbox(started); });
}

app_application::~app_application() {
    // The frame stops the managers in its own destructor, after this part is gone; what points
    // into them goes first.
    if (istoolboxinitialised()) uninittoolbox();
    settoolboxlistener(nullptr);
    game_playerfile::setteller(nullptr);
}

app_application* app_application::get() { return dynamic_cast<app_application*>(apx_application::get()); }

uti_string app_application::getversionstring() {
    uti_string s;
    s.format("Marbletide v1.02, built %s, %s", __DATE__, __TIME__);
    return s;
}

int app_application::preinit(const char*) {
    plat::rt_srand(unsigned(plat::time_seconds()));
    uti_log(6, "\n%s", getversionstring().c_str());
    apx_setproductkey(productname);
    m_config.load();
    // Detail level 0 turns Direct3D off, whatever device is stored.
    setd3dguid(m_config.detaillevel == 0 ? plat::VideoGuid{} : m_config.d3ddeviceguid);
    uti_log(6, "\npreinit... setting mode to 800x600x16, %s...", m_config.fullscreen ? "Full Screen" : "Window");
    setdisplay(menuwidth, menuheight, menudepth, m_config.fullscreen ? apx_fullscreen : 0);
    settitle(productname);
    setclassname(productname);
    setnetguid(netapplication);
    return 0;
}

int app_application::init() {
    uti_log(6, "\napp_application::init():  Entered...");
    if (kjm_manager* kjm = getkjmmanager()) m_controlpack = kjm->newcontrolset();
    if (!m_controlpack) {
        messagebox(nocontrolpack);
        return -1;
    }
    if (cns_console* console = getconsole()) app_registerconsolecommands(*console);
    // Loads from the archive fail one by one when it is missing; the title screen then says so.
    fio_globalarchive().open(state_opening_titles::titlearchive);
    installmsgbox();
    if (gui_manager* gui = getguimanager()) gui->setrefusal(&app_application::tellrefused);
    if (!checkfont()) return 0;
    if (const uti_string settings = app_config::storenotice(); settings.getlength() > 0) addnotice(settings);
    // A saved adventure mended by a save that wrote its file back is told on the next screen.
    game_playerfile::setteller([](const uti_string& text) {
        if (app_application* app = get()) app->addnotice(text);
    });
    checkgamemode();
    uti_log(6, "\napp_application::init():  Ending, going to state OPENING TITLES...");
    if (fsm_statemachine* states = getstatemachine()) states->gotostate(&m_openingtitles);
    return 0;
}

void app_application::addnotice(const uti_string& text) {
    uti_log(3, "\napp_application: %s", text.c_str());
    m_notices.add(text);
}

bool app_application::tellnotice(const char* who) {
    fsm_statemachine* states = getstatemachine();
    gui_manager* gui = getguimanager();
    // The screen being left or a box up: the next screen, or the end of the box, tells it.
    if (!gui || gui->getmsgboxdepth() > 0 || (states && states->haspending())) return false;
    return m_notices.tellnext(who);
}

std::string app_application::workingfolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : here.string();
}

uti_string app_application::putbacktext(const char* removed, const char* file) {
    uti_string text;
    text.format("Remove %s and start the game with ./play in its source folder: it puts the %s it ships in its place.",
                removed, file);
    return text;
}

uti_string app_application::nodatatext(const char* windowfile) {
    const char* archive = state_opening_titles::titlearchive;
    const std::string folder = workingfolder();
    uti_string text;
    if (fio_globalarchive().isopen())
        text.format("Marbletide cannot show its title screen: %s of %s in %s does not load. %s",
                    fio_stripglobalprefix(windowfile).c_str(), archive, folder.c_str(),
                    putbacktext(archive, archive).c_str());
    else if (plat::file_exists(archive))
        text.format("Marbletide cannot read its data: %s in %s does not open (%s). %s", archive, folder.c_str(),
                    fio_globalarchive().getproblem().c_str(), putbacktext("it", archive).c_str());
    else
        text.format("Marbletide cannot find its data: there is no %s in %s. Start the game with ./play in its source "
                    "folder: it makes the data and starts the game where the data is.",
                    archive, folder.c_str());
    return text;
}

void app_application::endfornodata(const uti_string& text) {
    uti_log(3, "\napp_application: %s", text.c_str());
    gui_manager* gui = getguimanager();
    spr_manager* sprites = getsprmanager();
    // The window system's box says nothing without a font.
    if (gui && gui->getdesktop() && sprites && sprites->isdefaultfontloaded()) {
        std::fprintf(stderr, "marbletide: %s\n", text.c_str());
        std::fflush(stderr);
        gui->messagebox(text, 0);
    } else if (messagebox(text.c_str())) {
        // Shown in the system's box; without one the text went to standard error already.
        std::fprintf(stderr, "marbletide: %s\n", text.c_str());
    }
    stop(apx_exit_nodata);
}

bool app_application::checkfont() {
    spr_manager* sprites = getsprmanager();
    if (!sprites || sprites->isdefaultfontloaded() || !fio_globalarchive().isopen()) return true;
    const char* font = apx_defaultfont;
    uti_string text;
    if (plat::file_exists(font)) {
        const uti_string where = uti_string(font) + " in " + workingfolder().c_str();
        text.format("%s, so the game cannot show any text. %s",
                    fio_couldnotread("The font", where, uti_string()).c_str(), putbacktext("it", font).c_str());
    } else {
        text.format("There is no font %s in %s, so the game cannot show any text. Start the game with ./play in its "
                    "source folder: it makes the data and starts the game where the data is.",
                    font, workingfolder().c_str());
    }
    endfornodata(text);
    return false;
}

void app_application::installmsgbox() {
    gui_manager* gui = getguimanager();
    if (!gui) return;
    auto box = std::make_unique<app_msgbox>();
    // Without its window file the box would have no OK to answer it: the window system's own
    // box stands in, and says so on the title screen (an archive that does not open is told
    // there already).
    if (box->init() != 0) {
        const uti_string& why = box->getpackproblem();
        if (fio_globalarchive().isopen())
            addnotice(damagedpacktext(app_msgbox::windowfile, why.getlength() > 0 ? why : uti_string("it is damaged"),
                                      false));
        return;
    }
    gui->setmsgbox(box.get());
    m_msgbox = std::move(box);
}

bool app_application::checkgamemode() {
    vga_manager* vga = getvgamanager();
    const vga_displaydriver* driver = vga ? app_displaydriver(vga->getdrivers()) : nullptr;
    // Without a driver list there is nothing to check against; setting the mode will tell.
    if (!driver || app_offersmode(*driver, {m_config.screenwidth, m_config.screenheight, m_config.colordepth}))
        return true;
    gamemodefailed();
    return false;
}

void app_application::gamemodefailed() {
    uti_string text;
    text.format(modefallback, m_config.screenwidth, m_config.screenheight, m_config.colordepth, app_menumode.width,
                app_menumode.height, app_menumode.bpp);
    m_config.screenwidth = app_menumode.width;
    m_config.screenheight = app_menumode.height;
    m_config.colordepth = app_menumode.bpp;
    messagebox(text.c_str());
}

int app_application::uninit() {
    // The screen is going: a box could hold up the end. The log and the terminal keep it.
    if (m_config.save() != 0) {
        const uti_string text = app_config::savefailure("The settings of this run are not kept.");
        uti_log(3, "\napp_application::uninit: %s", text.c_str());
        std::fprintf(stderr, "marbletide: %s\n", text.c_str());
    }
    return 0;
}

uti_string app_application::levelnotstarted(const uti_string& why) {
    uti_string text;
    text.format("The level could not be started: %s.", why.c_str());
    return text;
}

bool app_application::startlevel(const uti_string& playerfile, const uti_string& levelfile, fio_file* container,
                                 const game_advsavegame* adventure, uti_string* notstarted) {
    uti_string why;
    bool ok = app_levelsetup::setupteam(*m_teamlist, playerfile, levelfile, container, adventure, &m_skincache, why);
    fsm_statemachine* states = getstatemachine();
    if (ok && (!m_gamestate || !states)) {
        m_teamlist->clear();
        why = "there is no game screen";
        ok = false;
    }
    if (!ok) {
        // The callers show nothing of a failed start; the log says why.
        uti_log(3, "\napp_application::startlevel: level %s not started: %s.", levelfile.c_str(), why.c_str());
        if (notstarted) *notstarted = why;
        return false;
    }
    // The level plays, but on other rules than it names: the player is told before it starts.
    if (why.getlength() > 0)
        if (gui_manager* gui = getguimanager()) gui->messagebox(why, 0);
    states->gotostate(m_gamestate);
    return true;
}

int app_application::getgametype() const { return game_getengine().gametype; }

void app_application::setgametype(int type) { game_getengine().gametype = type; }

void app_application::ontoolbox(bool started) {
    game_engine& e = game_getengine();
    if (!started) {
        // Teams, skins and bindings go while the layers they point into still exist.
        m_game.dropwindows();
        m_closure.toolboxstopping();
        m_teamlist->clear();
        m_titlescreen.toolboxstopping();
        m_skincache.clear();
        m_controlpack.reset();
        if (gui_manager* gui = getguimanager(); gui && m_msgbox && gui->getmsgbox() == m_msgbox.get())
            gui->setmsgbox(nullptr);
        m_msgbox.reset();
        const int type = e.gametype;
        e = game_engine{};
        e.gametype = type;
        return;
    }
    e.vga = getvgamanager();
    e.d3d = getd3dmanager();
    e.spr = getsprmanager();
    // A font that does not load again when the display comes back is told as at the start.
    if (e.spr) e.spr->setfontlosthandler([this] { checkfont(); });
    e.net = getnetmanager();
    e.kjm = getkjmmanager();
    e.console = getconsole();
    e.timer = gettimmanager();
    e.gui = getguimanager();
    e.snd = getsndmanager();
}
