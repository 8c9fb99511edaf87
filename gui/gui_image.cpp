/*
 * Draws a picture from a sprite it does not own, and reads and writes it in two record forms.
 * setsprite derives the frame range, rect and size from the sprite, and draw picks a frame of that
 * range and pushes position, frame and mode into the sprite each time. load replaces the sprite in
 * the caller's slot, while loadstyle keeps the sprite object and loads the named file into it.
 * Both read their fields in exactly the order that save and savestyle write them.
 */
#include "gui/gui_image.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_writer.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"

namespace {

// The sprite draw modes an image draw mode maps to, by image mode.
constexpr int spritemodes[] = {DRAWMODE_TILE, DRAWMODE_STRETCH, DRAWMODE_CENTER, DRAWMODE_UPPERLEFT};

} // namespace

// The mode is the index into spritemodes, so the table's order must follow the image mode values.
// A mode above GUI_IMAGE_PLAIN would index past the table and maps to the upper left instead.
int gui_image::tospritemode(uint8_t mode) { return mode <= GUI_IMAGE_PLAIN ? spritemodes[mode] : DRAWMODE_UPPERLEFT; }

uint8_t gui_image::fromspritemode(int spritemode) {
    switch (spritemode) {
    case DRAWMODE_CENTER: return GUI_IMAGE_CENTRE;
    case DRAWMODE_TILE: return GUI_IMAGE_TILE;
    case DRAWMODE_STRETCH: return GUI_IMAGE_STRETCH;
    default: return GUI_IMAGE_PLAIN;
    }
}

void gui_image::setsprite(spr_sprite* sprite) {
    m_sprite = sprite;
    m_first = 0;
    if (!sprite) {
        // A last frame below the first marks an empty range, which framefor answers with 0.
        m_last = -1;
        m_rect = uti_rect();
        m_width = m_height = 0;
        return;
    }
    // A sprite of 5 frames gives the range 0 to 4; one without frames gives 0 to -1, the empty
    // range again.
    m_last = sprite->getframecount() - 1;
    m_rect = uti_rect(0, 0, sprite->getwidth(), sprite->getheight());
    calcsize();
}

void gui_image::calcsize() {
    if (!m_sprite) {
        m_width = m_height = 0;
        return;
    }
    int w = 0, h = 0;
    m_sprite->calcbounds(m_first, m_last, &w, &h);
    m_width = w;
    m_height = h;
}

void gui_image::clamp() {
    m_first = std::max(m_first, 0);
    // An empty range of 0 to -1 becomes 0 to 0 here, a single frame.
    m_last = std::max(m_last, 0);
}

int gui_image::framefor(int counter) const {
    if (m_last < m_first) return 0;
    // The span is computed in 64 bits because last - first + 1 can exceed an int.
    const int64_t span = int64_t(m_last) - m_first + 1;
    int64_t step = int64_t(counter) % span;
    // The remainder takes the sign of the counter. With frames 2 to 5 the span is 4: counter 9
    // leaves 1 and gives frame 3, counter -1 leaves -1, is raised to 3 and gives frame 5.
    if (step < 0) step += span;
    return int(m_first + step);
}

void gui_image::draw(int x, int y, int counter, bool clip, spr_erasearray* erasers) {
    gui_module* module = gui_module::get();
    if (counter == -1) counter = module ? module->getframecounter() : 0;
    uti_rect dest = m_rect;
    dest.moveto(x, y);
    spr_sprite* tint = module ? module->gettint() : nullptr;
    // The tint goes under the picture, so it is drawn first, and also for an image without a
    // sprite. The module's one tint sprite serves any flagged image, hence its rect, mode and
    // frame are set anew each time.
    if (m_flag && tint && tint->getframecount() > 0) {
        tint->setrect(dest);
        tint->setdrawmode(DRAWMODE_STRETCH);
        tint->setcurframe(0);
        tint->draw(0);
    }
    if (!m_sprite) return;
    m_sprite->setrect(dest);
    m_sprite->setcurframe(framefor(counter));
    m_sprite->setdrawmode(tospritemode(m_drawmode));
    // The background has to be saved before the draw, or the erasers would put the picture itself
    // back.
    if (clip && erasers) m_sprite->savebackground(erasers);
    m_sprite->draw(0);
}

int gui_image::save(fio_writer& out, fio_archivenames* names) const {
    gui_recordwriter w(out);
    w.writerect(m_rect);
    w.writeint(m_flag);
    w.writeint(m_first);
    w.writeint(m_last);
    w.writeint(m_width);
    w.writeint(m_height);
    // The mode stored is the one the sprite holds now; m_drawmode reaches the sprite only in draw.
    w.writeint(m_sprite ? m_sprite->getdrawmode() : 0);
    uti_string name = m_sprite ? m_sprite->getfilename() : uti_string();
    if (names && name.getlength() > 0 && !fio_isinglobalarchive(name)) {
        // The same file keeps the one archive name it got first.
        int found = -1;
        for (int i = 0; i < names->getcount() && found < 0; ++i)
            if (names->getfilename(i).comparenocase(name.c_str()) == 0) found = i;
        if (found < 0) {
            names->add(name, names->makeuniquename());
            found = names->getcount() - 1;
        }
        name = names->getarchivename(found);
    }
    w.writestring(name);
    return w.ok() ? 0 : -1;
}

int gui_image::load(fio_file& file, spr_sprite*& slot, fio_file* pack, bool translucent) {
    gui_recordreader r(file);
    m_rect = r.readrect();
    m_flag = r.readint();
    m_first = r.readint();
    m_last = r.readint();
    m_width = r.readint();
    m_height = r.readint();
    const int spritemode = r.readint();
    const uti_string name = r.readstring();
    // A record cut short leaves the slot and the sprite alone, but rect, flag, range and size have
    // been overwritten by now.
    if (!r.ok()) return -1;

    gui_module* module = gui_module::get();
    spr_manager* sprites = module ? module->getsprites() : nullptr;
    if (slot && sprites) sprites->deletesprite(slot);
    slot = nullptr;
    m_filename = name;
    // The old sprite may just have been deleted, so the image must not keep pointing at it.
    m_sprite = nullptr;
    if (name.getlength() > 0 && sprites) {
        slot = sprites->loadsprite(name, translucent ? SPR_LOAD_3D : SPR_LOAD_SYSMEM, pack);
        if (!slot && pack)
            uti_log(3, "\ngui_image::load: %s not found in pack %s!", name.c_str(), pack->getname().c_str());
        else if (!slot)
            uti_log(3, "\ngui_image::load: %s not found!", name.c_str());
    }
    // This replaces the rect, range and size read above with those of the loaded sprite, or
    // empties them when nothing loaded. The flag is kept from the record, and the draw mode is
    // taken from it below.
    setsprite(slot);
    if (slot) slot->setdrawmode(spritemode);
    m_drawmode = fromspritemode(spritemode);
    return 0;
}

int gui_image::loadstyle(fio_file& file, fio_file* container, bool translucent) {
    gui_recordreader r(file);
    // Everything is read into locals first, so a record cut short leaves the image unchanged. The
    // declarators of one line are evaluated left to right, which keeps the reads in record order.
    const int32_t width = r.readint(), height = r.readint();
    const int32_t first = r.readint(), last = r.readint();
    const int32_t mode = r.readint();
    const uint8_t flag = r.readbyte(), halign = r.readbyte(), valign = r.readbyte();
    r.skip(stylereserved);
    const uti_string name = r.readstring();
    if (!r.ok()) return -1;

    m_width = gui_clampcoordinate(width);
    m_height = gui_clampcoordinate(height);
    m_first = first;
    m_last = last;
    clamp();
    // Only the low byte counts: a stored 0x102 gives mode 2.
    m_drawmode = uint8_t(mode & 0xff);
    m_flag = flag;
    m_halign = halign;
    m_valign = valign;
    m_filename = name;
    if (!m_sprite) return 0;
    if (name.getlength() == 0) {
        m_sprite->reset();
        return 0;
    }
    const int flags = translucent ? SPR_LOAD_3D : 0;
    // The sprite is reloaded in place without setsprite, so the range and size from the record
    // stand. A failed load is logged and still returns 0, as the record itself was read whole.
    const int rc =
        fio_isinglobalarchive(name) ? m_sprite->load(name, flags, nullptr) : m_sprite->load(name, flags, container);
    if (rc < 0) uti_log(3, "\ngui_image::loadstyle: %s does not load.", name.c_str());
    return 0;
}

int gui_image::savestyle(fio_writer& out) const {
    gui_recordwriter w(out);
    w.writeint(m_width);
    w.writeint(m_height);
    w.writeint(m_first);
    w.writeint(m_last);
    w.writeint(m_drawmode);
    // The flag takes one byte here, against four in save.
    w.writebyte(uint8_t(m_flag));
    w.writebyte(m_halign);
    w.writebyte(m_valign);
    w.writezeros(stylereserved);
    w.writestring(m_filename);
    return w.ok() ? 0 : -1;
}
