#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class spr_font;
class spr_manager;
class vga_manager;
class vga_surface;

// A row of a list box: one text per column, a selected flag, an indent before the text of
// column 0 and a word of user data for the owner. Subclasses give rows their own height and
// draw their own cells.
//
// A cached row draws each cell once into an off-screen surface of the cell's size and later
// only copies it. The cache cannot tell that what a cell shows has changed: setcolumntext
// frees it, and subclasses that change a row's contents otherwise call freecache.
class gui_listbox_item {
public:
    static constexpr uint32_t cachekey = 0x50a;

    gui_listbox_item();
    virtual ~gui_listbox_item();
    gui_listbox_item(const gui_listbox_item&) = delete;
    gui_listbox_item& operator=(const gui_listbox_item&) = delete;

    // The font's line height + 3; 0 without a font.
    virtual int getheight(spr_font* font);
    // A cell of the row (right included, bottom excluded): the column's text at (left + 2, top +
    // 2), column 0 indented, cut at the right edge. -1 when the column has no text.
    virtual int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell);

    // drawcell through the cell cache (directly when the row is not cached or the cache cannot
    // be had).
    int drawcached(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell);
    void freecache();
    int getcachecount() const { return int(m_cache.size()); }
    // The surface cached for a column, or null.
    vga_surface* getcache(int column) const;

    // Slots up to the column are made (empty) as needed; a negative column is ignored.
    void setcolumntext(int column, const uti_string& text);
    // Empty when the slot is missing.
    uti_string getcolumntext(int column) const;
    int gettextcount() const { return int(m_texts.size()); }

    bool iscached() const { return m_cached != 0; }
    void setcached(bool on) { m_cached = on ? 1 : 0; }
    bool isselected() const { return m_selected != 0; }
    void setselected(bool on) { m_selected = on ? 1 : 0; }
    int getindent() const { return m_indent; }
    void setindent(int pixels) { m_indent = pixels; }
    int getuserdata() const { return m_userdata; }
    void setuserdata(int data) { m_userdata = data; }

private:
    // A new cache surface for the cell, drawn; null when it cannot be made.
    std::unique_ptr<vga_surface> makecache(vga_manager& display, spr_manager* sprites, spr_font* font, int column,
                                           int w, int h);

    uint8_t m_cached = 1;
    int32_t m_selected = 0;
    int32_t m_indent = 0;
    int32_t m_userdata = 0;
    std::vector<uti_string> m_texts;
    std::map<int, std::unique_ptr<vga_surface>> m_cache;
};
