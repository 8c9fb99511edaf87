#include "gui/gui_window_labelicon.h"

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "gui/gui_module.h"

gui_window_labelicon::~gui_window_labelicon() { releaseicon(); }

void gui_window_labelicon::releaseicon() {
    // Through the window system's sprite manager: once the window system is gone, so may be
    // the sprite manager, which deletes its sprites itself.
    gui_module* m = gui_module::get();
    spr_manager* sprites = m ? m->getsprites() : nullptr;
    if (m_iconsprite && sprites) sprites->deletesprite(m_iconsprite);
    m_iconsprite = nullptr;
    m_icon.setsprite(nullptr);
}

void gui_window_labelicon::seticonsprite(spr_sprite* sprite) {
    if (sprite == m_iconsprite) return;
    releaseicon();
    m_iconsprite = sprite;
    m_icon.setsprite(sprite);
}

int gui_window_labelicon::load(fio_file* file, bool relative) {
    if (gui_window::load(file, relative) < 0) return -1;
    fillmanagers();
    // The pictures of a pack are entries beside its window file.
    fio_file* pack = file->getcontainer();
    return m_icon.load(*file, m_iconsprite, pack, false);
}

int gui_window_labelicon::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0) return -1;
    return m_icon.save(out, names);
}

int gui_window_labelicon::wm_paint(int x, int y) {
    m_icon.setrect(uti_rect(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y));
    m_icon.draw(m_rect.left + x, m_rect.top + y, -1, false, nullptr);
    return 0;
}
