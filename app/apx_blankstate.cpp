/*
 * Turns Escape into a quit request, which doevents picks up later in the same frame, and fills and
 * flips the back buffer each time it renders.
 */
#include "app/apx_blankstate.h"

#include "app/apx_application.h"
#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/vga/vga_manager.h"
#include "platform/input/key_codes.h"

int apx_blankstate::process() {
    kjm_manager* kjm = m_app ? m_app->getkjmmanager() : nullptr;
    cns_console* cns = m_app ? m_app->getconsole() : nullptr;
    if (kjm && cns && (kjm->getkeystate(plat::key::escape) & 0x80)) cns->setquitrequested(true);
    return 0;
}

int apx_blankstate::render() {
    vga_manager* vga = m_app ? m_app->getvgamanager() : nullptr;
    if (!vga) return -1;
    vga->setactivesurface(vga->getbackbuffer());
    const uti_rect& screen = vga->getscreenrect();
    // Right and bottom are passed one lower: a right edge of 800 becomes 799.
    vga->solidrect(screen.left, screen.top, screen.right - 1, screen.bottom - 1, colour);
    return vga->flip();
}
