/*
 * Opens the window pack inside a team's skin, by way of the skin's tree and cache, and loads the
 * window's style from it.
 */
#include "frontend/app_skinstyle.h"

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_log.h"
#include "game/game_team.h"
#include "gui/gui_fancywindow.h"

namespace {

const char* const skinstylepack = "Window Resources\\Score Window\\WindowPack";

} // namespace

bool app_takeskinstyle(gui_fancywindow& window, game_team* team) {
    if (!team || !team->getskintree()) return false;
    try {
        // Declared before pack, which is opened through it, so that pack is destroyed first.
        fio_file skin(team->getskinfile());
        fio_file pack;
        safereferenceopen(pack, skinstylepack, team->getskintree(), &skin, team->getcache());
        return pack.isopen() && window.loadstyle(&pack) == 0;
    } catch (const uti_string& why) {
        uti_log(3, "\napp_takeskinstyle: %s", why.c_str());
        return false;
    }
}
