// The fades between screens and the screens' common drawing.
#include "frontend/app_application.h"

#include "engine/snd/snd_manager.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_manager.h"
#include "platform/core/clock.h"

// Gives solidrect corners that lie inside the area, so a right edge of 800 becomes 799. Without a
// display manager it does nothing.
void app_application::blackframe() {
    vga_manager* vga = getvgamanager();
    if (!vga) return;
    const uti_rect& s = vga->getscreenrect();
    vga->setactivesurface(vga->getbackbuffer());
    vga->solidrect(s.left, s.top, s.right - 1, s.bottom - 1, 0);
    vga->flip();
}

void app_application::fadeoutstep(float level) {
    vga_manager* vga = getvgamanager();
    snd_manager* snd = getsndmanager();
    if (vga) vga->getgammamanager().setgamma(level, level, level);
    // The comparison is exact: a fade that stops just above 0 would leave the volumes lowered and
    // the music playing.
    if (level == 0.0f) {
        blackframe();
        if (snd) {
            snd->setmusicvolume(m_fademusicvolume);
            snd->stopmusic();
            snd->setvolume(m_fadesfxvolume);
        }
        // Every buffer of a flip chain black.
        blackframe();
        blackframe();
    }
    // A fade has to begin at exactly 1.0, or the steps below scale the volumes left from an
    // earlier fade. Scaling starts from the remembered values, so steps do not compound: music at
    // 80 plays at 40 for level 0.5.
    if (level == 1.0f && snd) {
        m_fademusicvolume = snd->getmusicvolume();
        m_fadesfxvolume = int(snd->getvolume());
    }
    if (level != 0.0f && snd) {
        snd->setmusicvolume(int(float(m_fademusicvolume) * level));
        snd->setvolume(int(float(m_fadesfxvolume) * level));
    }
    plat::sleep_ms(fadepause);
}

void app_application::fadeinstep(float level) {
    if (gui_manager* gui = getguimanager()) gui->render(0, 0);
    if (vga_manager* vga = getvgamanager()) {
        // Flipped before the gamma rises, so the brighter step falls on the new picture.
        vga->flip();
        vga->getgammamanager().setgamma(level, level, level);
    }
}

int app_application::commonrender() {
    if (gui_manager* gui = getguimanager()) gui->render(0, 0);
    if (vga_manager* vga = getvgamanager()) vga->flip();
    return 0;
}
