/*
 * Runs the menu over a game: open gives it the first team's skin style and fills its labels and
 * sliders, and oncommand sends slider moves to the configuration and clicks to the chooser,
 * quitgame or resume. Volume saving goes through m_saves over the menu's whole span: opened in
 * open, save at each slider command, update with the window, closing in resume. OK, quitting and
 * cancelling all end in resume, which gives up the modal role and tells the team list.
 */
#include "frontend/game_menuwin.h"

#include <algorithm>

#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/app_config.h"
#include "frontend/app_skinstyle.h"
#include "frontend/game_changecontrolswin.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_soundslot.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

namespace {

bool menuwinis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

void menuwinshowchild(gui_window& parent, const char* name, bool shown) {
    if (gui_window* w = parent.getchild(name)) w->sethidden(!shown);
}

// Null when the child is missing or is another kind of window, so callers test the result.
gui_fancyslider* slider(gui_window& parent, const char* name) {
    return dynamic_cast<gui_fancyslider*>(parent.getchild(name));
}

} // namespace

game_menuwin::game_menuwin(game_teamlist& list, app_config& config) : m_list(list), m_config(config), m_saves(config) {}

game_menuwin::~game_menuwin() = default;

// moveto gets the place of the area inside the frame, so the left and top borders are added last.
// A width of 300 with borders of 4 left and 8 right counts as 4 + 300 + 16 = 320; on a screen of
// 800 that leaves 240 at the left, and x becomes 244. A window larger than the screen starts at
// the screen's edge instead of beyond it.
void game_menuwin::centre(gui_fancywindow& window) {
    const gui_frameborders b = window.getframeborders();
    const int outerwidth = b.left + window.getwidth() + 2 * b.right;
    const int outerheight = b.top + window.getheight() + 2 * b.bottom;
    int screenwidth = 800, screenheight = 600;
    if (vga_manager* vga = window.getdisplay()) {
        screenwidth = vga->getscreenrect().right - vga->getscreenrect().left;
        screenheight = vga->getscreenrect().bottom - vga->getscreenrect().top;
    }
    window.moveto(std::max((screenwidth - outerwidth) / 2, 0) + b.left,
                  std::max((screenheight - outerheight) / 2, 0) + b.top);
}

int game_menuwin::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    if (rc != 0) {
        uti_log(3, "\ngame_menuwin::init: %s does not load (%d).", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    centre(*this);
    return 0;
}

void game_menuwin::takeskinstyle() {
    game_team* first = m_list.getteam(0);
    // A skin already applied is not applied again when the menu reopens. m_styledskin changes only
    // on success, so a style that failed is tried again at the next open.
    if (!first || !first->getskintree() || first->getskinfile() == m_styledskin) return;
    if (app_takeskinstyle(*this, first)) {
        m_styledskin = first->getskinfile();
        // centre reckons with the size and the frame borders, so it runs again once the style has
        // been replaced.
        centre(*this);
    }
}

int game_menuwin::open() {
    takeskinstyle();
    gui_manager* gui = game_getengine().gui;
    if (!gui || gui->opendialog(*this) < 0) return -1;
    // The others' grids do not wait for this computer's menu, nor do this computer's.
    const bool goeson = m_list.networkactive();
    menuwinshowchild(*this, "IDC_LBL_TITLE", !goeson);
    menuwinshowchild(*this, "IDC_LBL_GOESON", goeson);
    const bool remote = m_list.hasremoteplayers();
    menuwinshowchild(*this, "IDC_MULTIPLAYER_ICON", remote);
    menuwinshowchild(*this, "IDC_SINGLEPLAYER_ICON", !remote);
    menuwinshowchild(*this, "IDC_QUITGAME", m_list.anyrunning(false));
    // A window file without one of these sliders simply goes without it.
    for (auto [name, value] :
         {std::pair{"IDC_CDVOL", m_config.musicvolume}, std::pair{"IDC_SFXVOL", m_config.sfxvolume}})
        if (gui_fancyslider* s = slider(*this, name)) {
            s->setrange(0, app_config::maxvolume);
            s->setposition(value);
        }
    m_saves.opened();
    setdirty(gui_repaintframes);
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

int game_menuwin::update() {
    m_saves.update("game_menuwin");
    return gui_fancywindow::update();
}

int game_menuwin::oncommand(gui_window* sender, int code, int) {
    // Handled before the click test below, because a slider's commands count whatever their code
    // is.
    if (menuwinis(sender, "IDC_CDVOL") || menuwinis(sender, "IDC_SFXVOL")) {
        // The name alone decides this cast, so the window file must give these two names to fancy
        // sliders only.
        const int value = static_cast<gui_fancyslider*>(sender)->getposition();
        if (menuwinis(sender, "IDC_CDVOL")) {
            m_config.setmusicvolume(value);
        } else {
            m_config.setsfxvolume(value);
        }
        m_saves.save();
        // A sample at the new level.
        if (menuwinis(sender, "IDC_SFXVOL"))
            if (game_team* first = m_list.getteam(0)) first->getsounds().play(game_soundslot_piecedrop);
        return 0;
    }
    if (code != GUI_CMD_CLICK) return 0;
    if (menuwinis(sender, "IDC_CONTROLS")) {
        // Each click builds a new chooser and destroys the one before. It is kept in a member
        // because it must outlive this call to receive its own commands.
        m_chooser = std::make_unique<game_changecontrolswin>(m_list);
        // A chooser whose window file did not load says so as it opens.
        m_chooser->init();
        m_chooser->open();
    } else if (menuwinis(sender, "IDC_QUITGAME")) {
        // The local players are finished before resume lets the game go on.
        quitgame();
        resume();
    } else if (menuwinis(sender, "IDC_OK")) {
        resume();
    }
    return 0;
}

bool game_menuwin::oncancel() {
    resume();
    return true;
}

// Finishes every local player, but ends a grid only when all its players are finished. A grid with
// two local players ends here; one that a local player shares with a remote player still playing
// goes on.
void game_menuwin::quitgame() {
    if (app_application* app = app_application::get()) app->setarcade(false);
    for (int t = 0; t < m_list.countteams(); ++t)
        for (const auto& grid : m_list.getteam(t)->getgrids()) {
            // A grid without players starts as false and so is not ended here.
            bool allfinished = !grid->players.empty();
            for (const auto& p : grid->players) {
                game_player* player = dynamic_cast<game_player*>(p.get());
                if (player && !player->remote) {
                    player->setstate(game_playerstate_finished);
                    player->stopclock();
                }
                // Read after the local players were set to finished, so they count as such. A
                // player that is not a game_player is left alone, yet its state counts too.
                allfinished = allfinished && p->state == game_playerstate_finished;
            }
            // The running test keeps a grid that is already over from being ended again.
            if (allfinished && grid->isrunning(true)) grid->gameover(false, game_endcause_quit);
        }
    // Asked once, after all teams have been gone through, so the check sees the final state of
    // every grid.
    m_list.checkgameend();
}

void game_menuwin::resume() {
    // While the game still waits under the menu.
    m_saves.closing("game_menuwin");
    // Another window that has become modal meanwhile keeps that role.
    if (gui_module* m = gui_module::get(); m && m->getmodal() == this) m->setmodal(nullptr);
    // Last, because the team list owns this menu: neither resume nor its callers touch a member
    // after this call.
    m_list.closemenu();
}
