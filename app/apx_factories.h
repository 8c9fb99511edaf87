#pragma once
#include <functional>
#include <memory>

#include "engine/uti/uti_string.h"

class cns_console;
class d3d_manager;
class fsm_statemachine;
class gui_manager;
class kjm_manager;
class net_manager;
class snd_manager;
class spr_manager;
class tim_manager;
class vga_manager;
namespace plat {
class MessageQueue;
class Window;
namespace net {
class Transport;
}
} // namespace plat

// Runs one frame of the program: what a nested main loop (a modal box) calls until it is done.
// False once the program is ending; the caller then returns at once.
using apx_framefunction = std::function<bool()>;

// The GUI manager is owned through the deleter its maker gives, so that the frame needs no more
// of it than its name.
using apx_guiowner = std::unique_ptr<gui_manager, void (*)(gui_manager*)>;

// What the GUI step of the start-up makes.
struct apx_gui {
    apx_guiowner manager{nullptr, nullptr};
    // Marks the GUI desktop window dirty with 3 (after a restore or when the console closed).
    std::function<void()> setdesktopdirty;
};

// How inittoolbox makes each manager, in the order it makes them. A maker that throws is a
// manager that cannot be set up. Tests replace makers to inject failures.
struct apx_factories {
    std::function<std::unique_ptr<vga_manager>(int width, int height, int depth, int flags, plat::Window* window)> vga;
    // Only made; the frame calls init with the device.
    std::function<std::unique_ptr<d3d_manager>()> d3d;
    std::function<std::unique_ptr<spr_manager>(vga_manager* vga, d3d_manager* d3d, const uti_string& font, int flags)>
        spr;
    // Only made; the frame calls init with the application identifier.
    std::function<std::unique_ptr<net_manager>()> net;
    std::function<std::unique_ptr<kjm_manager>(vga_manager* vga, plat::Window* window, void* instance)> kjm;
    std::function<std::unique_ptr<cns_console>(spr_manager* spr, kjm_manager* kjm)> cns;
    std::function<std::unique_ptr<tim_manager>(plat::MessageQueue* window, float targetframetime)> tim;
    std::function<std::unique_ptr<fsm_statemachine>()> fsm;
    // Given the frame function, which the GUI's nested message box runs.
    // The state machine's changes wait while the GUI's message box runs.
    std::function<apx_gui(spr_manager* spr, kjm_manager* kjm, cns_console* cns, fsm_statemachine* fsm,
                          const apx_framefunction& frame)>
        gui;
    std::function<std::unique_ptr<snd_manager>(plat::Window* window)> snd;

    // The program's own managers.
    static apx_factories defaults();
};

// The transport of the program's network manager: sockets on the loopback network, so that
// several copies of the program (headless ones too) reach each other; the in-process hub only
// when MARBLETIDE_NET=hub.
std::unique_ptr<plat::net::Transport> apx_createtransport();
