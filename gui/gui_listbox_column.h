#pragma once
#include <cstdint>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class fio_file;
class fio_writer;
class spr_font;
class spr_manager;

// A column of a list box: its name, shown in the header, and its width in pixels.
//
// Stored form (inside the list box's record): string name, int32 width.
class gui_listbox_column {
public:
    gui_listbox_column() = default;
    gui_listbox_column(const uti_string& name, int width) : m_name(name), m_width(width) {}
    virtual ~gui_listbox_column() = default;
    gui_listbox_column(const gui_listbox_column&) = delete;
    gui_listbox_column& operator=(const gui_listbox_column&) = delete;

    // 0, or -1 when writing fails.
    virtual int save(fio_writer& out);
    // 0, or -1 when the record is cut short (the column is unchanged then).
    virtual int load(fio_file* file);
    // The header cell (screen coordinates; the next column starts one pixel right of it): a
    // white line down its left edge and one across above its bottom, the name bold and centred.
    virtual int drawheader(spr_manager* sprites, spr_font* font, const uti_rect& cell);
    // The font's line height + 4.
    virtual int getheight(spr_font* font);
    // The cell width the name needs to be drawn whole: the inset, the text and the bold stroke.
    int getheadingwidth(spr_font* font) const;

    const uti_string& getname() const { return m_name; }
    void setname(const uti_string& name) { m_name = name; }
    int getwidth() const { return m_width; }
    void setwidth(int w) { m_width = w; }

private:
    uti_string m_name;
    int32_t m_width = 0;
};
