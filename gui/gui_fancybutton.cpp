#include "gui/gui_fancybutton.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"

namespace {

// The order of the pictures in the window record.
constexpr gui_fancystate recordorder[] = {GUI_FANCY_DEPRESSED, GUI_FANCY_INACTIVE, GUI_FANCY_NORMAL, GUI_FANCY_OVER};
// By state: the files of a control skin pack and the keys of a resource node.
const char* const packfiles[GUI_FANCY_STATES] = {"normal.s16", "dep.s16", "inactive.s16", "over.s16"};
const char* const resourcekeys[GUI_FANCY_STATES] = {"Normal Image", "Depressed Image", "Inactive Image",
                                                    "MouseOver Image"};

} // namespace

// Sprites held for as long as a button shows them, released through the sprite manager.
struct gui_fancybutton::spriteset {
    spr_sprite* slot[GUI_FANCY_STATES] = {};

    spriteset() = default;
    spriteset(const spriteset&) = delete;
    spriteset& operator=(const spriteset&) = delete;
    ~spriteset() {
        // Through the window system's sprite manager: once the window system is gone, so may be
        // the sprite manager, which deletes its sprites itself.
        gui_module* m = gui_module::get();
        spr_manager* sprites = m ? m->getsprites() : nullptr;
        for (spr_sprite*& s : slot)
            if (s && sprites) sprites->deletesprite(s);
    }
};

gui_fancybutton::gui_fancybutton() {
    m_movable = 1;
    setsize(0, 0);
}

gui_fancybutton::~gui_fancybutton() = default;

spr_sprite* gui_fancybutton::getsprite(gui_fancystate s) const { return m_pictures ? m_pictures->slot[s] : nullptr; }

gui_fancybutton::spriteset& gui_fancybutton::ownsprites() {
    fillmanagers();
    if (!m_pictures || m_pictures.use_count() > 1) {
        m_pictures = std::make_shared<spriteset>();
        for (gui_image& i : m_images) i.setsprite(nullptr);
    }
    m_shared = 0;
    return *m_pictures;
}

void gui_fancybutton::releasesprites() {
    m_pictures.reset();
    m_shared = 0;
    for (gui_image& i : m_images) i.setsprite(nullptr);
}

int gui_fancybutton::autosize() {
    int w = 0, h = 0;
    for (int s = 0; s < GUI_FANCY_STATES; ++s)
        if (const spr_sprite* p = getsprite(gui_fancystate(s))) {
            w = std::max(w, p->getwidth());
            h = std::max(h, p->getheight());
        }
    setsize(w, h);
    return 0;
}

int gui_fancybutton::load(fio_file* file, bool relative) {
    if (!file || gui_window::load(file, relative) < 0) return -1;
    spriteset& set = ownsprites();
    // The pictures of a pack are entries beside its window file.
    fio_file* pack = file->getcontainer();
    for (gui_fancystate s : recordorder)
        if (m_images[s].load(*file, set.slot[s], pack, false) < 0) return -1;
    // A picture the file leaves out shows the normal one.
    if (set.slot[GUI_FANCY_NORMAL] && m_sprites) {
        const gui_image& normal = m_images[GUI_FANCY_NORMAL];
        for (gui_fancystate s : {GUI_FANCY_INACTIVE, GUI_FANCY_DEPRESSED, GUI_FANCY_OVER}) {
            if (set.slot[s]) continue;
            set.slot[s] = m_sprites->loadsprite(normal.getfilename(), SPR_LOAD_SYSMEM, pack);
            m_images[s].setsprite(set.slot[s]);
            if (!set.slot[s]) continue;
            set.slot[s]->setdrawmode(set.slot[GUI_FANCY_NORMAL]->getdrawmode());
            m_images[s].setdrawmode(normal.getdrawmode());
        }
    }
    gui_recordreader r(*file);
    const int32_t x = r.readint(), y = r.readint();
    if (!r.ok()) return -1;
    m_captionoffset = uti_point(gui_clampcoordinate(x), gui_clampcoordinate(y));
    return 0;
}

int gui_fancybutton::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0) return -1;
    for (gui_fancystate s : recordorder)
        if (m_images[s].save(out, names) < 0) return -1;
    gui_recordwriter w(out);
    w.writeint(m_captionoffset.x);
    w.writeint(m_captionoffset.y);
    return w.ok() ? 0 : -1;
}

int gui_fancybutton::copyimages(gui_fancybutton& other) {
    if (&other == this) return 0;
    other.ownsprites(); // a button without pictures yet gets its (empty) set to share
    m_pictures = other.m_pictures;
    m_shared = 1;
    for (int s = 0; s < GUI_FANCY_STATES; ++s) {
        m_images[s].setsprite(m_pictures->slot[s]);
        m_images[s].setdrawmode(other.m_images[s].getdrawmode());
    }
    return 0;
}

int gui_fancybutton::loadskin(fio_file* pack) {
    spriteset& set = ownsprites();
    for (int s = 0; s < GUI_FANCY_STATES; ++s) gui_window::loadresource(pack, set.slot[s], packfiles[s], m_images[s]);
    autosize();
    return 0;
}

int gui_fancybutton::loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache) {
    if (!node) {
        uti_log(3, "\ngui_fancybutton::loadresource: no resource node.");
        return -1;
    }
    spriteset& set = ownsprites();
    for (gui_fancystate s : recordorder)
        if (fio_resitem* key = node->findchild(resourcekeys[s]))
            gui_window::loadresource(key, container, cache, set.slot[s], m_images[s]);
    return 0;
}

int gui_fancybutton::mouseover() {
    m_hover = HOVER_NOW;
    invalidatewindow(gui_repaintframes);
    return 0;
}

bool gui_fancybutton::isownerinfront() {
    gui_window* w = m_parent;
    if (!w) return true;
    // A button inside a control (a check box, a scroll bar) goes by the window around that.
    if (w->gettype() < GUI_TYPE_WINDOW) w = w->getparent() ? w->getparent()->gettoplevel() : w;
    return w->isfrontmost();
}

gui_fancystate gui_fancybutton::choosepicture() {
    if (!isownerinfront()) {
        m_hover = HOVER_NONE;
        return GUI_FANCY_INACTIVE;
    }
    if (m_pressed) {
        m_hover = HOVER_NONE;
        return GUI_FANCY_DEPRESSED;
    }
    if (m_hover != HOVER_NONE && !m_hoverplayed) {
        gui_module* m = gui_module::get();
        if (m && m->gethoversound()) m->gethoversound()->play();
        m_hoverplayed = 1;
    }
    if (m_hover == HOVER_PAINTED) {
        // The mouse left: the sound plays again next time it comes.
        m_hover = HOVER_NONE;
        m_hoverplayed = 0;
        return GUI_FANCY_NORMAL;
    }
    if (m_hover == HOVER_NOW) {
        m_hover = HOVER_PAINTED;
        return GUI_FANCY_OVER;
    }
    return GUI_FANCY_NORMAL;
}

int gui_fancybutton::wm_paint(int x, int y) {
    gui_image& picture = m_images[choosepicture()];
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    picture.setrect(r);
    picture.draw(r.left, r.top, -1, false, nullptr);
    spr_font* f = getfont();
    if (f && m_text.getlength() > 0) f->print(r.left + m_captionoffset.x, r.top + m_captionoffset.y, m_text.c_str());
    return 0;
}
