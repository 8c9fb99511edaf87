/*
 * Builds the managers the start-up needs, behind replaceable functions. defaults() fills each slot
 * with a maker that constructs the program's own class from the arguments the caller passes. The
 * makers keep no state between calls, so whoever calls them owns the results and must keep alive
 * the managers handed to later makers.
 */
#include "app/apx_factories.h"

#include <cstdlib>
#include <cstring>

#include "engine/cns/cns_console.h"
#include "engine/d3d/d3d_manager.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/net/net_manager.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_manager.h"
#include "gui/gui_window.h"
#include "platform/net/hub.h"
#include "platform/net/hub_transport.h"
#include "platform/net/socket_transport.h"

std::unique_ptr<plat::net::Transport> apx_createtransport() {
    // The hub cannot leave the process, so a program with peers never wants it by default.
    const char* v = std::getenv("MARBLETIDE_NET");
    // Exact match, letter case included: "HUB", an empty value or no variable at all gives
    // sockets.
    if (v && std::strcmp(v, "hub") == 0)
        return std::make_unique<plat::net::HubTransport>(plat::net::Hub::process_hub());
    return std::make_unique<plat::net::SocketTransport>();
}

apx_factories apx_factories::defaults() {
    apx_factories f;
    f.vga = [](int width, int height, int depth, int flags, plat::Window* window) {
        return std::make_unique<vga_manager>(width, height, depth, flags, window);
    };
    f.d3d = [] { return std::make_unique<d3d_manager>(); };
    f.spr = [](vga_manager* vga, d3d_manager* d3d, const uti_string& font, int flags) {
        return std::make_unique<spr_manager>(vga, d3d, font, flags);
    };
    // The function itself is handed over, not a transport, so the choice between hub and sockets
    // is made when net_manager calls it.
    f.net = [] { return std::make_unique<net_manager>(apx_createtransport); };
    f.kjm = [](vga_manager* vga, plat::Window* window, void* instance) {
        return std::make_unique<kjm_manager>(vga, window, instance);
    };
    f.cns = [](spr_manager* spr, kjm_manager* kjm) { return std::make_unique<cns_console>(spr, kjm); };
    f.tim = [](plat::MessageQueue* window, float target) { return std::make_unique<tim_manager>(window, target); };
    f.fsm = [] { return std::make_unique<fsm_statemachine>(); };
    f.gui = [](spr_manager* spr, kjm_manager* kjm, cns_console* cns, fsm_statemachine* fsm,
               const apx_framefunction& frame) {
        // The sound manager comes after the GUI; the GUI's sounds are set up by the screens.
        auto* gui = new gui_manager(spr ? spr->getvgamanager() : nullptr, spr, kjm, nullptr, cns);
        gui->setframerunner(frame);
        gui->setstatemachine(fsm);
        apx_gui made;
        // Deleting takes the complete gui_manager type, which this file includes and the header
        // just names.
        made.manager = apx_guiowner(gui, [](gui_manager* g) { delete g; });
        // Holds a plain pointer to the manager, so it must not be called once made.manager is
        // gone. The desktop is looked up at each call, since there may be none yet.
        made.setdesktopdirty = [gui] {
            if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(3);
        };
        return made;
    };
    f.snd = [](plat::Window* window) { return std::make_unique<snd_manager>(window); };
    return f;
}
