// One frame of the main loop and the window procedure.
#include "app/apx_application.h"

#include "engine/cns/cns_console.h"
#include "engine/fsm/fsm_state.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/core/message_queue.h"
#include "platform/video/presenter.h"
#include "platform/video/video_system.h"
#include "platform/video/window.h"

namespace {
// The longest sleep of one wait while inactive; timers are looked at in between.
constexpr uint32_t waitslice = 100;
} // namespace

void apx_application::doevents() {
    if (!m_running) return;
    if (m_framehook) m_framehook();
    // Every system event of the window becomes a message first; input goes to the input layer.
    if (m_window) m_window->pump_events();

    // At most two messages a frame: one after a waiting timer message, then one more.
    plat::MessageQueue& queue = plat::main_queue();
    plat::Message m;
    if (queue.peek(m, false, plat::msg_timer) && !takemessage()) return;
    if (queue.peek(m, false) && !takemessage()) return;

    if (m_vga && m_active && m_vga->getfrontbuffer()->islost()) {
        m_vga->restore();
        repaintrestored();
    }
    if (m_tim) m_tim->tick();
    if (m_kjm) {
        m_kjm->refreshkeys();
        m_kjm->refreshmouse();
        m_kjm->refreshjoysticks();
    }
    if (m_active && m_cns && m_tim && m_fsm) {
        if (!m_cns->isshown()) {
            m_fsm->process();
            m_fsm->render();
            if (m_snd) m_snd->newframe();
        } else {
            m_cns->update();
            if (!m_cns->isshown()) setdesktopdirty();
        }
        m_tim->countframe();
    }
    if (m_fsm) m_fsm->update();

    // Quitting goes through the application's shut-down and the quit message, never by ending
    // the process on the spot.
    if (m_cns && m_cns->isquitrequested() && !m_quitposted) {
        m_quitposted = true;
        uninit();
        queue.post_quit(-1);
    }
    // Where presenting did not wait for the display, the rest of its refresh is slept here.
    plat::video().presenter().end_frame();
}

bool apx_application::takemessage() {
    plat::Message m;
    if (!plat::main_queue().peek(m, true)) return true;
    if (m.id == plat::msg_quit) {
        stop(0);
        return false;
    }
    windowproc(m_window, m.id, m.wparam, m.lparam);
    return m_running;
}

void apx_application::waitmessage() {
    plat::MessageQueue& queue = plat::main_queue();
    for (;;) {
        if (m_window) m_window->pump_events();
        if (queue.size() > 0 || !m_running) return;
        if (!m_window || m_window->wait_events(waitslice)) return;
    }
}

void apx_application::setdesktopdirty() {
    if (m_gui.setdesktopdirty) m_gui.setdesktopdirty();
}

void apx_application::repaintrestored() {
    if (m_spr) m_spr->restoreall(0);
    setdesktopdirty();
}

int64_t apx_application::windowproc(plat::Window* window, uint32_t message, uint64_t wparam, int64_t lparam) {
    switch (message) {
    case plat::msg_create: return 1;
    case plat::msg_close:
    case plat::msg_destroy: onclose(); return 1;
    case plat::msg_move: onmove(window); return 1;
    case plat::msg_activate: onactivate((wparam & 0xFFFF) != 0); return 1;
    case plat::msg_setcursor:
        if (window) window->set_cursor_visible(showsarrow(int(lparam & 0xFFFF)));
        return 1;
    case plat::msg_timer: ontimer(); return 1;
    default: return 0; // what a default procedure answers
    }
}

void apx_application::onclose() {
    if (m_cns)
        m_cns->setquitrequested(true);
    else
        plat::main_queue().post_quit(-1);
}

void apx_application::onmove(plat::Window* window) {
    if (window && window->minimised()) {
        uti_log(6, "\nwindowproc: app is minimized, pausing");
        m_active = false;
        return;
    }
    if (!m_vga || !m_fsm) return;
    // The front buffer is the client area itself, so the back buffer lands at its origin in a
    // window as in full screen.
    m_vga->setwindoworigin(0, 0);
    if (m_cns && !m_cns->isquitrequested() && m_active && m_tim) {
        if (!m_cns->isshown())
            m_fsm->render();
        else
            m_cns->update();
    }
}

void apx_application::onactivate(bool active) {
    m_active = active;
    if (!m_cns || m_cns->isquitrequested()) return;
    if (m_vga) {
        if (!active) {
            m_vga->fliptogdi();
        } else if (m_vga->restore() > 0) {
            // The display was lost while away and comes back empty; the frame's own check no
            // longer finds it lost, so it is repainted here.
            repaintrestored();
        }
    }
    if (m_kjm) m_kjm->setactive(active);
}

void apx_application::ontimer() {
    if (m_tim) m_tim->onsecond();
    if (m_snd && m_snd->checkmusicloop() && m_fsm && m_fsm->getcurrentstate())
        m_fsm->getcurrentstate()->musicfinished();
}

bool apx_application::showsarrow(int hittest) const {
    if (!m_active) return true;
    const bool windowed = m_vga ? !m_vga->isfullscreen() : (m_flags & apx_fullscreen) == 0;
    if (!windowed) return false;
    if (m_showcursor) return true;
    switch (hittest) {
    case apx_hit_nowhere:
    case apx_hit_caption:
    case apx_hit_sysmenu:
    case apx_hit_menu:
    case apx_hit_minbutton:
    case apx_hit_maxbutton:
    case apx_hit_close: return true;
    default: return false;
    }
}
