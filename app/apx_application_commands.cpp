// The frame's console commands.
#include "app/apx_application.h"

#include "engine/cns/cns_console.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/core/message_queue.h"
#include "platform/video/window.h"

namespace {

// "showmouse" and "hidemouse".
int cmd_mouse(cns_command* c) {
    apx_application* app = apx_application::get();
    if (!c || !app) return 0;
    // Both commands share this handler, so the name they were called by decides, in any letter
    // case.
    const bool show = c->name.comparenocase("showmouse") == 0;
    app->setshowcursor(show);
    uti_log(6, show ? "Windows mouse cursor now shown." : "Windows mouse cursor now hidden.");
    return 0;
}

// Answers 1 even when there is no sound manager; -1 is kept for a call without a command or
// console.
int cmd_sndstat(cns_command* c) {
    if (!c || !c->console) return -1;
    apx_application* app = apx_application::get();
    if (app && app->getsndmanager()) app->getsndmanager()->printstatus();
    return 1;
}

int cmd_playsnd(cns_command* c) {
    if (!c || !c->console) return -1;
    apx_application* app = apx_application::get();
    snd_manager* snd = app ? app->getsndmanager() : nullptr;
    // getsound is null outside the list, so a wrong number plays nothing.
    if (snd)
        if (snd_soundeffect* effect = snd->getsound(c->getargint(0))) effect->play();
    return 1;
}

int cmd_togglefullscreen(cns_command*) {
    apx_application* app = apx_application::get();
    if (!app) return 0;
    vga_manager* vga = app->getvgamanager();
    // The sprite manager is required too, because its pictures are restored right after the
    // switch; without it the mode stays as it is.
    if (vga && app->getsprmanager()) {
        vga->togglefullscreen();
        app->getsprmanager()->restoreall(1);
    }
    // Back in a window, the move message leads windowproc to onmove, which sets the window origin
    // to (0, 0) again and, while the program is active, redraws the state or the console.
    if (vga && !vga->isfullscreen() && app->getwindow()) app->getwindow()->send(plat::msg_move);
    return 0;
}

int cmd_togglefps(cns_command*) {
    apx_application* app = apx_application::get();
    if (!app) return 0;
    app->setshowfps(!app->getshowfps());
    uti_log(6, "FPS counter now %s.", app->getshowfps() ? "shown" : "hidden");
    return 0;
}

} // namespace

// Runs after maketoolbox, since the console must exist by then. The handlers are plain functions
// without an object, which is why they look the application up through get().
void apx_application::registercommands() {
    if (!m_cns) return;
    m_cns->addcommand("showmouse", cmd_mouse);
    m_cns->addcommand("hidemouse", cmd_mouse);
    m_cns->addcommand("sndstat", cmd_sndstat);
    m_cns->addcommand("playsnd", cmd_playsnd);
    m_cns->addcommand("togglefullscreen", cmd_togglefullscreen);
    m_cns->addcommand("togglefps", cmd_togglefps);
}
