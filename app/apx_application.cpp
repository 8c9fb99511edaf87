/*
 * Gives the program its single application object and its main window, and builds the settings
 * key. The constructor registers the object for get(), and the destructor undoes that along with
 * the toolbox and the window procedure. The settings path is built from the product key anew at
 * each use, so that key has to be set before settings are read or written. Window messages reach
 * windowproc through the procedure that initwindow installs, and stop ends the loop through a flag
 * instead of leaving it directly.
 */
#include "app/apx_application.h"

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
#include "platform/core/message_box.h"
#include "platform/core/settings.h"
#include "platform/video/presenter.h"
#include "platform/video/video_system.h"

namespace {

apx_application* g_app = nullptr;
uti_string g_productkey;

const char* const boxtitle = "Kite Foundry Opal Toolbox";

// "Marbletide" gives "Software\Kite Foundry\Marbletide"; an empty product key gives the parent key
// without a trailing backslash.
std::string productregkey() {
    std::string key = "Software\\Kite Foundry";
    if (g_productkey.getlength() > 0) key += std::string("\\") + g_productkey.c_str();
    return key;
}

} // namespace

void apx_setproductkey(const uti_string& key) {
    g_productkey = key;
    // The program keeps all its settings under its one key, so values whose key line was
    // damaged are its own: claimed once, as the settings are read.
    plat::claim_unkeyed_settings(productregkey());
}
const uti_string& apx_getproductkey() { return g_productkey; }

std::string apx_application::regkey() const { return productregkey(); }

apx_application::apx_application() : m_factories(apx_factories::defaults()) { g_app = this; }

apx_application::~apx_application() {
    if (m_toolboxinitialised) uninittoolbox();
    // The procedure captured this, so a message arriving after destruction would otherwise call
    // into a dead object.
    if (m_window) m_window->set_procedure(nullptr);
    // A later application object may have taken the pointer over, and then it must stay.
    if (g_app == this) g_app = nullptr;
}

apx_application* apx_application::get() { return g_app; }

void apx_application::setdisplay(int width, int height, int depth, int flags) {
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_flags = flags;
}

// Upper-casing lets maketoolbox find "/WINDOW" however the user typed it.
void apx_application::setcommandline(const uti_string& line) {
    m_commandline = line;
    m_commandline.makeupper();
}

int apx_application::initwindow(void*, int, plat::Window*& out) {
    plat::Window& w = plat::video().window();
    w.set_title(m_title.c_str());
    // A pop-up of half the screen; the display gives it its real size.
    const plat::DisplayMode desktop = plat::video().config().desktop;
    w.set_position(0, 0);
    w.set_client_size(desktop.width / 2, desktop.height / 2);
    w.set_procedure(
        [this, &w](uint32_t id, uint64_t wparam, int64_t lparam) { return windowproc(&w, id, wparam, lparam); });
    w.post_events_to(plat::main_queue());
    if (!w.open()) {
        uti_log(3, "\napx_application::initwindow: no window (%s)", plat::video().presenter().last_error().c_str());
        w.set_procedure(nullptr);
        return -1;
    }
    // Set only after a successful open, so a failure leaves both m_window and out as they were.
    m_window = &w;
    out = &w;
    return 0;
}

bool apx_application::messagebox(const char* text) {
    if (!text) text = "";
    uti_log(3, "\napx_application::messagebox(): %s", text);
    if (m_vga) m_vga->fliptogdi();
    return plat::message_box(boxtitle, text, plat::MessageKind::error);
}

void apx_application::stop(int exitcode) {
    m_running = false;
    m_exitcode = exitcode;
}

// The function holds a plain this and must not outlive the application. It runs a whole frame
// first and then reports whether the loop may go on.
apx_framefunction apx_application::getframefunction() {
    return [this] {
        doevents();
        return m_running;
    };
}
