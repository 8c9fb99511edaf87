/*
 * Puts up a centred logo with a line of text near the bottom and waits for a new press. init
 * builds the desktop, hands it to the GUI manager and records which keys are held; process steps
 * the GUI and compares the input with that record through pressed(). The first press sets
 * m_leaving and sends the state machine to no state. uninit then takes the desktop away and asks
 * the console to quit only if that flag is set.
 */
#include "frontend/state_logoscreen.h"

#include <memory>

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"

namespace {

// Also the size of m_keys, which the loops below index up to this count.
constexpr int keycount = 256;
constexpr uint8_t down = 0x80;

} // namespace

void state_logoscreen::fadeout(float level) { m_app.fadeoutstep(level); }

void state_logoscreen::fadein(float level) { m_app.fadeinstep(level); }

void state_logoscreen::init() {
    uti_log(6, "\nstate_logoscreen::init():  Entered...");
    // A flag left set from an earlier visit would make process ignore every press.
    m_leaving = false;
    gui_manager* gui = m_app.getguimanager();
    vga_manager* vga = m_app.getvgamanager();
    spr_manager* sprites = m_app.getsprmanager();
    if (!gui || !vga || !sprites) return;
    const uti_rect& screen = vga->getscreenrect();
    auto desktop = std::make_unique<gui_window_desktop>();
    desktop->init();
    desktop->setrect(screen);

    // Without the sprite the screen still comes up, with the hint alone.
    if (spr_sprite* logo = sprites->loadsprite(state_opening_titles::logofile, 0, &fio_globalarchive())) {
        auto icon = std::make_unique<gui_window_labelicon>();
        icon->init();
        icon->setrect(state_opening_titles::logorect(*logo, screen));
        icon->seticonsprite(logo);
        icon->geticon().calcsize();
        desktop->addchild(desktop->adopt(std::move(icon)));
    }
    auto hint = std::make_unique<gui_window_labeltext>();
    hint->init();
    hint->settext(hinttext);
    const int width = hint->getfont() ? hint->getfont()->gettextwidth(hinttext) : 0;
    // On an 800x600 screen a text 100 wide starts at (800 - 100) / 2 = 350 and its band runs from
    // 552 to 576. Without a font the width is 0 and so the rectangle is empty.
    const int left = (screen.right - screen.left - width) / 2, top = screen.bottom - hintbottom;
    hint->setrect(uti_rect(left, top, left + width, top + hintheight));
    desktop->addchild(desktop->adopt(std::move(hint)));
    gui->setdesktop(std::move(desktop));

    // What is held already (the key that ended the last screen) is no press.
    if (kjm_manager* kjm = m_app.getkjmmanager()) {
        for (int k = 0; k < keycount; ++k) m_keys[k] = kjm->getkeystate(k) & down;
        m_buttons = kjm->getmousestate().buttons[0] & down;
    }
}

void state_logoscreen::uninit() {
    uti_log(6, "\nstate_logoscreen::uninit() called.");
    if (gui_manager* gui = m_app.getguimanager()) gui->setdesktop(nullptr);
    if (m_leaving)
        if (cns_console* console = m_app.getconsole()) console->setquitrequested(true);
}

// Compares each key with its state at the last call, so a held key counts once: up then down gives
// true, down then down gives false. The loop has no early exit, because every entry of m_keys must
// be brought up to date even after a press was found.
bool state_logoscreen::pressed() {
    kjm_manager* kjm = m_app.getkjmmanager();
    if (!kjm) return false;
    bool any = false;
    for (int k = 0; k < keycount; ++k) {
        const uint8_t now = kjm->getkeystate(k) & down;
        any = any || (now && !m_keys[k]);
        m_keys[k] = now;
    }
    const uint8_t button = kjm->getmousestate().buttons[0] & down;
    any = any || (button && !m_buttons);
    m_buttons = button;
    return any;
}

int state_logoscreen::process() {
    gui_manager* gui = m_app.getguimanager();
    if (gui) gui->process(1);
    // What answers a message box over the screen is not a press for the screen.
    const bool boxed = gui && gui->getmsgboxdepth() > 0;
    // pressed() stands first so that its record is renewed also while a box is up; a key recorded
    // as held then is no new press once the box has gone.
    if (pressed() && !boxed && !m_leaving) {
        m_leaving = true;
        // No screen follows: the fade out runs, then uninit ends the program.
        if (fsm_statemachine* states = m_app.getstatemachine()) states->gotostate(nullptr);
    }
    return 0;
}

int state_logoscreen::render() { return m_app.commonrender(); }
