/*
 * Does all its work in init: loads the logo, blacks the back buffer, draws and flips several
 * times, frees the sprite and asks for the next state. Without a logo the black screen is still
 * flipped and the change of state still follows.
 */
#include "frontend/state_opening_titles.h"

#include <cstdlib>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"

// A 200x100 frame on an 800x600 screen gives left 300, top 250, right 500, bottom 350. Without a
// first frame the result is an empty rectangle at the centre.
uti_rect state_opening_titles::logorect(const spr_sprite& logo, const uti_rect& screen) {
    const spr_spriteframe* f = logo.getframe(0);
    const int w = f ? std::abs(f->getwidth()) : 0, h = f ? std::abs(f->getheight()) : 0;
    const int left = (std::abs(screen.right - screen.left) - w) / 2;
    const int top = (std::abs(screen.bottom - screen.top) - h) / 2;
    return uti_rect(left, top, left + w, top + h);
}

void state_opening_titles::init() {
    uti_log(6, "\nstate_opening_titles::init():  Entered...");
    fio_file archive;
    archive.open(titlearchive);
    uti_log(6, "\nstate_opening_titles::init():  Creating sprite...");
    spr_manager* sprites = m_app.getsprmanager();
    spr_sprite* logo = sprites ? sprites->loadsprite(logofile, 0, &archive) : nullptr;
    uti_log(6, "\nstate_opening_titles::init():  Drawing Rectangle...");
    if (vga_manager* vga = m_app.getvgamanager()) {
        const uti_rect& screen = vga->getscreenrect();
        vga->setactivesurface(vga->getbackbuffer());
        // The corners passed are the last pixels inside: 799 and 599 for an 800x600 screen.
        vga->solidrect(screen.left, screen.top, screen.right - 1, screen.bottom - 1, 0);
        if (logo) {
            logo->setrect(logorect(*logo, screen));
            logo->setcurframe(0);
        }
        uti_log(6, "\nstate_opening_titles::init():  Drawing Sprite...");
        for (int i = 0; i < presents; ++i) {
            if (logo) logo->draw(0);
            vga->flip();
        }
    }
    // A logo exists only if sprites was not null, so the pointer needs no second check.
    if (logo) sprites->deletesprite(logo);
    uti_log(6, "\nstate_opening_titles::init():  Going to state TITLE SCREEN...");
    if (fsm_statemachine* states = m_app.getstatemachine()) states->gotostate(m_next);
}

void state_opening_titles::uninit() { uti_log(6, "\nstate_opening_titles::uninit() called."); }
