// Start and stop of the engine's managers.
#include "app/apx_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "engine/cns/cns_console.h"
#include "engine/d3d/d3d_manager.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/net/net_manager.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/core/fdio.h"
#include "platform/core/file_open.h"
#include "platform/core/message_queue.h"
#include "platform/fs/path.h"
#include "platform/video/frame_rate.h"
#include "platform/video/window.h"

namespace {

const char* const displaytext = "There was an error initializing the display driver.  Ensure your display settings and "
                                "DirectDraw drivers are OK, then try again,";
const char* const d3dtext = "There was an error initializing your 3D card via the Direct3D drivers.  Ensure your "
                            "Direct3D settings are correct, and try again.";
const char* const gametext = "There was an error initializing the game.  Ensure your display settings and DirectDraw "
                             "drivers are OK, then try again,";
const char* const crashlogtext =
    "apx_application::initOpal(): caught unhandled exception, error log generated at C:\\opalinit.log.";
const char* const nocrashlogtext =
    "apx_application::initOpal(): caught unhandled exception, no error log available.  Please contact Kite Foundry.";

// The frame timer's target: the game's frame.
constexpr float targetframetime = 1000.0f / plat::game_frames_per_second;

// An all-zero device id, which is also the initial value of m_d3dguid, means that no 3D device was
// chosen.
bool allzero(const plat::VideoGuid& g) {
    for (uint8_t b : g)
        if (b) return false;
    return true;
}

} // namespace

int apx_application::inittoolbox(plat::Window* window, void* instance) {
    m_showcursor = false;
    m_window = window;
    m_instance = instance;
    // A second call empties the buffer that exists instead of leaking it.
    uti_loginitbuffer();
    // On a repeated call only the window, the instance, the cursor flag and the log buffer are
    // renewed; the managers keep running.
    if (m_toolboxinitialised) return apx_ok;
    try {
        int rc = maketoolbox();
        if (rc != apx_ok) return rc;
        registercommands();
        m_toolboxinitialised = true;
        // Told only now, when the managers are made and the commands registered, so a listener can
        // fetch them from the application.
        if (m_toolboxlistener) m_toolboxlistener(*this, true);
        // Takes the path of a real move: onmove sets the window origin and draws a first picture
        // before the loop starts.
        if (m_window) m_window->send(plat::msg_move);
        return apx_ok;
    } catch (...) {
        // Reached by exceptions that maketoolbox did not turn into a result code, such as one
        // thrown while commands are registered.
        writecrashlog();
        return apx_unexpected;
    }
}

int apx_application::maketoolbox() {
    m_vga.reset();
    m_tim.reset();
    m_spr.reset();
    m_kjm.reset();
    m_cns.reset();
    m_gui = apx_gui{};
    m_fsm.reset();

    uti_log(6, "\ninittoolbox:  newing vga...");
    m_windowforced = m_commandline.find("/WINDOW") >= 0;
    // Cleared in the member itself, so getflags and showsarrow also see a windowed run afterwards.
    if (m_windowforced) m_flags &= ~apx_fullscreen;
    try {
        m_vga = m_factories.vga(m_width, m_height, m_depth, m_flags + VGA_3DBUFFERS, m_window);
    } catch (...) {
        m_vga.reset();
        messagebox(displaytext);
        return apx_nodisplay;
    }

    if (allzero(m_d3dguid)) {
        uti_log(6, "\ninittoolbox:  d3d not being used...");
    } else {
        uti_log(6, "\ninittoolbox:  newing d3d...");
        try {
            m_d3d = m_factories.d3d();
            m_d3d->init(m_vga.get(), m_d3dguid);
        } catch (...) {
            // 3D is optional: after the error box the start goes on, and makegame hands the sprite
            // manager a null d3d pointer.
            m_d3d.reset();
            messagebox(d3dtext);
        }
    }

    try {
        return makegame();
    } catch (...) {
        // Some managers may exist already when a later one throws, so they are all taken down
        // before the box appears. The toolbox is not marked as initialised yet, so the listener is
        // not told of a stop it never saw start.
        uninittoolbox();
        messagebox(gametext);
        return apx_nogame;
    }
}

// The order follows what each factory is given: the sprite manager takes vga and d3d, the console
// takes the sprite and input managers, and the gui takes all of these but the display plus the
// state machine. Moving a line up would pass a null pointer.
int apx_application::makegame() {
    uti_log(6, "\ninittoolbox:  newing spr...");
    m_spr = m_factories.spr(m_vga.get(), m_d3d.get(), apx_defaultfont, 0);
    // COM has nothing to start on this platform.
    uti_log(6, "\ninittoolbox:  CoInitilize...");
    uti_log(6, "\ninittoolbox:  newing net...");
    m_net = m_factories.net();
    if (m_net) m_net->init(m_netguid);
    uti_log(6, "\ninittoolbox:  newing kjm...");
    m_kjm = m_factories.kjm(m_vga.get(), m_window, m_instance);
    uti_log(6, "\ninittoolbox:  newing cns...");
    m_cns = m_factories.cns(m_spr.get(), m_kjm.get());
    uti_log(6, "\ninittoolbox:  newing tim...");
    m_tim = m_factories.tim(&plat::main_queue(), targetframetime);
    m_fsm = m_factories.fsm();
    // The frame function lets a nested gui loop run whole frames and learn when the program is
    // ending.
    m_gui = m_factories.gui(m_spr.get(), m_kjm.get(), m_cns.get(), m_fsm.get(), getframefunction());
    m_snd = m_factories.snd(m_window);
    return apx_ok;
}

void apx_application::writecrashlog() {
    std::string text;
    // Without a log buffer there is nothing to write, so no file is touched and the other text is
    // shown.
    if (!uti_getlogbuffer(text)) {
        messagebox(nocrashlogtext);
        return;
    }
    const std::string path = plat::resolve_path("C:\\OPALINIT.LOG");
    // O_TRUNC empties the log of an earlier failed start, so the file holds only this one.
    int fd = plat::open_regular(path, O_CREAT | O_TRUNC | O_RDWR);
    if (fd >= 0) {
        plat::write_full(fd, text.data(), text.size());
        ::close(fd);
    }
    messagebox(crashlogtext);
}

int apx_application::uninittoolbox() {
    uti_logfreebuffer();
    // Told while the managers still exist, so a listener can let go of them first, and only if the
    // start was completed.
    if (m_toolboxinitialised && m_toolboxlistener) m_toolboxlistener(*this, false);
    // Users go before what they were given: the gui before the console, the console before the
    // sprite manager, and that before d3d and vga. The state machine stays until maketoolbox
    // replaces it on the next start.
    m_gui = apx_gui{};
    m_cns.reset();
    m_spr.reset();
    m_d3d.reset();
    m_vga.reset();
    m_tim.reset();
    m_kjm.reset();
    m_snd.reset();
    if (m_net) {
        m_net->uninit();
        m_net.reset();
    }
    m_toolboxinitialised = false;
    return 0;
}
