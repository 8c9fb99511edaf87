#pragma once
#include <cstdint>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"
#include "gui/gui_types.h"

class fio_archivenames;
class fio_file;
class fio_writer;
class spr_erasearray;
class spr_sprite;

// A picture: a sprite (not owned: the owning window or the sprite manager releases it) and a
// frame range, drawn animated by a frame counter.
//
// Window-file record: rect (left, right, top, bottom), flag, first frame, last frame, width,
// height (int32 each), the sprite's draw mode (2 centre, 4 tile, 8 stretch, other plain), the
// sprite's file name (string).
//
// Style record: width, height, first frame, last frame, draw mode (the image's own modes, low
// byte), flag, horizontal align, vertical align (1 byte each), 13 reserved bytes, file name.
class gui_image {
public:
    static constexpr int stylereserved = 13;

    gui_image() = default;
    virtual ~gui_image() = default;
    gui_image(const gui_image&) = default;
    gui_image& operator=(const gui_image&) = default;

    // Frames 0..count-1, rect (0, 0, sprite width, sprite height), size from the frames; a null
    // sprite zeroes the rect.
    void setsprite(spr_sprite* sprite);
    // Width and height := the largest frame over first..last.
    void calcsize();
    // Negative frames become 0.
    void clamp();
    // counter -1 = the GUI frame counter. With clip set the background is saved into the
    // erasers first.
    void draw(int x, int y, int counter, bool clip, spr_erasearray* erasers);
    // The frame drawn at a counter: first + counter mod (last - first + 1); 0 when last < first.
    int framefor(int counter) const;

    // 0, or -1 when writing fails. With names, a file outside the global archive is written
    // under the archive name the table gives it (a new unique one the first time).
    int save(fio_writer& out, fio_archivenames* names) const;
    // Reads the record and loads the named sprite from the pack into the slot (the slot's old
    // sprite is released through the sprite manager). 0; -1 when the record is cut short.
    // A sprite that does not load is logged and leaves the image without a picture.
    int load(fio_file& file, spr_sprite*& slot, fio_file* pack, bool translucent);
    // The style record. Without a sprite only the name is kept; otherwise the named file loads
    // into the sprite (from the global archive for a "~\" name, else from the container). 0;
    // -1 when the record is cut short.
    int loadstyle(fio_file& file, fio_file* container, bool translucent);
    int savestyle(fio_writer& out) const;

    spr_sprite* getsprite() const { return m_sprite; }
    const uti_rect& getrect() const { return m_rect; }
    void setrect(const uti_rect& r) { m_rect = r; }
    int getfirst() const { return m_first; }
    int getlast() const { return m_last; }
    void setframes(int first, int last) { m_first = first, m_last = last; }
    int getwidth() const { return m_width; }
    int getheight() const { return m_height; }
    void setsize(int w, int h) { m_width = w, m_height = h; }
    int getflag() const { return m_flag; }
    void setflag(int f) { m_flag = f; }
    uint8_t getdrawmode() const { return m_drawmode; }
    void setdrawmode(uint8_t mode) { m_drawmode = mode; }
    uint8_t gethalign() const { return m_halign; }
    uint8_t getvalign() const { return m_valign; }
    void setalign(uint8_t h, uint8_t v) { m_halign = h, m_valign = v; }
    const uti_string& getfilename() const { return m_filename; }
    void setfilename(const uti_string& name) { m_filename = name; }

    // The sprite draw mode of an image draw mode, and the image mode a stored sprite mode reads as.
    static int tospritemode(uint8_t mode);
    static uint8_t fromspritemode(int spritemode);

private:
    uint8_t m_halign = GUI_ALIGN_START;
    uint8_t m_valign = GUI_ALIGN_START;
    uti_string m_filename;
    spr_sprite* m_sprite = nullptr;
    int32_t m_first = 0, m_last = 0;
    int32_t m_flag = 0;
    uti_rect m_rect;
    int32_t m_width = 0, m_height = 0;
    uint8_t m_drawmode = GUI_IMAGE_STRETCH;
};
