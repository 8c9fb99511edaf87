/*
 * Loads the dialog's window pack, draws a sprite handed in from outside over the frame control,
 * and switches screens when OK is pressed. The sprite must stay alive while it is set here,
 * because painting uses the pointer directly.
 */
#include "frontend/map_mapcompletedlg.h"

#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "game/game_engine.h"

int map_mapcompletedlg::init() {
    gui_fancywindow::init();
    const int rc = loadpack(windowfile);
    // A positive result is only logged and then returned as 0, so just a negative one makes init
    // fail.
    if (rc != 0) uti_log(3, "\nmap_mapcompletedlg::init: %s does not load (%d).", windowfile, rc);
    return rc < 0 ? rc : 0;
}

int map_mapcompletedlg::wm_paint(int x, int y) {
    gui_fancywindow::wm_paint(x, y);
    gui_window* frame = getchild("IDC_FRAME");
    if (!m_part || !frame) return 0;
    const uti_point o = getclientoffset();
    const uti_rect r = frame->getrect();
    // The frame's rectangle is relative to the client area, so the passed origin, the window's
    // position and the client offset are all added.
    const int left = x + m_rect.left + o.x + r.left, top = y + m_rect.top + o.y + r.top;
    m_part->setrect(uti_rect(left, top, left + r.right - r.left, top + r.bottom - r.top));
    m_part->setcurframe(0);
    m_part->setdrawmode(2);
    m_part->draw(0);
    return 0;
}

int map_mapcompletedlg::oncommand(gui_window* sender, int, int) {
    app_application* app = app_application::get();
    if (!sender || sender->getidname().comparenocase("IDC_OK") != 0 || !app) return 0;
    if (app->getgametype() == game_gametype_customworld)
        app->enterscreen(app->gettitlescreen());
    else
        app->enterscreen(app->getworldselect());
    return 0;
}
