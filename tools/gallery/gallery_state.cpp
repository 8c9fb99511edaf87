/*
 * Hands each frame to the GUI manager: process() runs its input, render() draws it into the back
 * buffer and flips, and both give -1 without their managers.
 */
#include "tools/gallery/gallery_state.h"

#include "app/apx_application.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_manager.h"

int gallery_state::process() {
    gui_manager* gui = m_app ? m_app->getguimanager() : nullptr;
    return gui ? gui->process(1) : -1;
}

int gallery_state::render() {
    gui_manager* gui = m_app ? m_app->getguimanager() : nullptr;
    vga_manager* vga = m_app ? m_app->getvgamanager() : nullptr;
    if (!gui || !vga) return -1;
    vga->setactivesurface(vga->getbackbuffer());
    gui->render(0, 0);
    return vga->flip();
}
