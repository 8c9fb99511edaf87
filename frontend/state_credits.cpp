/*
 * Shows the credits dialog over a bare desktop and moves on to the title screen when it closes.
 * init puts up the desktop first and then the dialog; process takes a dialog without a parent as
 * closed.
 */
#include "frontend/state_credits.h"

#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/title_creditsdlg.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"

state_credits::state_credits(app_application& app) : m_app(app) {}

state_credits::~state_credits() = default;

void state_credits::fadeout(float level) { m_app.fadeoutstep(level); }

void state_credits::fadein(float level) { m_app.fadeinstep(level); }

void state_credits::init() {
    uti_log(6, "\nstate_credits::init():  Entered...");
    m_leaving = false;
    gui_manager* gui = m_app.getguimanager();
    vga_manager* vga = m_app.getvgamanager();
    if (!gui || !vga) return;
    auto desktop = std::make_unique<gui_window_desktop>();
    desktop->init();
    desktop->setrect(vga->getscreenrect());
    gui->setdesktop(std::move(desktop));
    m_dialog = std::make_unique<title_creditsdlg>();
    m_dialog->init();
    m_dialog->show(false);
}

void state_credits::uninit() {
    uti_log(6, "\nstate_credits::uninit() called.");
    if (gui_manager* gui = m_app.getguimanager()) gui->setdesktop(nullptr);
    m_dialog.reset();
}

// The dialog leaves its parent before it is deleted, so that the parent keeps no pointer to it. A
// second call finds m_dialog null and does nothing.
void state_credits::release() {
    if (m_dialog && m_dialog->getparent()) m_dialog->getparent()->removechild(m_dialog.get());
    m_dialog.reset();
}

int state_credits::process() {
    gui_manager* gui = m_app.getguimanager();
    if (gui) gui->process(1);
    // Closed: it has slid out and left the desktop.
    if (m_dialog && !m_dialog->getparent() && !m_leaving) {
        // The dialog stays without a parent in later frames, so this flag keeps them from asking
        // for the title screen again.
        m_leaving = true;
        if (fsm_statemachine* states = m_app.getstatemachine()) states->gotostate(&m_app.gettitlescreen());
    }
    return 0;
}

int state_credits::render() { return m_app.commonrender(); }
