/*
 * Default hooks that reach the engine's GUI and timer through the game engine, with a fallback for
 * when either is null.
 */
#include "frontend/teamcfg_hooks.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "game/game_engine.h"
#include "gui/gui_manager.h"

void teamcfg_hooks::messagebox(const uti_string& text) {
    // A negative result also falls through to the log, so the text is not lost.
    if (gui_manager* gui = game_getengine().gui; gui && gui->messagebox(text, 0) >= 0) return;
    uti_log(3, "\n%s", text.c_str());
}

int teamcfg_hooks::frametime() {
    tim_manager* timer = game_getengine().timer;
    return timer ? timer->getframetime() : 0;
}
