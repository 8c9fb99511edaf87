#pragma once
#include <cstdint>
#include <vector>

#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_window_invisible.h"

class spr_sprite;

// Sprites in a grid of equal cells on a black well, scrolled by whole rows with an embedded
// upright scroll bar that shows only while the icons do not fit. A press on a cell selects it
// and tells the parent (oncommand, code 3). The list does not own its sprites. Subclasses fill
// the list and override drawcell to draw more in each cell.
//
// Unlike other invisible-based controls the list itself is hit by the mouse.
//
// Window record part: the scroll bar's whole record. The cell size and the icons are not stored.
class gui_fancyiconlist : public gui_window_invisible {
public:
    gui_fancyiconlist();

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYICONLIST; }
    const char* gettypename() const override { return "IconList"; }
    gui_window* getwindowat(int x, int y, int flags) override { return gui_window::getwindowat(x, y, flags); }
    // The scroll bar's init only.
    int init() override;
    int wm_paint(int x, int y) override;
    // (x, y) in the list's own coordinates.
    int lbuttondown(int x, int y) override;
    // The scroll bar moved: the grid follows on the next paint.
    int oncommand(gui_window* sender, int code, int data) override;
    // Columns, rows and visible cells from the cell size; the scroll bar shown while there are
    // more icons than cells, its range the rows that can be scrolled past.
    int layout() override;
    // A cell of the grid (screen coordinates, right and bottom included): a black box, white
    // edged when selected, and the icon of that index (when there is one) drawn into it.
    virtual int drawcell(int index, const uti_rect& cell);

    // The selection limited to the icons; the grid scrolls to show its row when it lies outside.
    void scrolltoselection();

    const std::vector<spr_sprite*>& geticons() const { return m_icons; }
    int geticoncount() const { return int(m_icons.size()); }
    void addicon(spr_sprite* sprite) { m_icons.push_back(sprite); }
    void clearicons() { m_icons.clear(); }
    int getcellwidth() const { return m_cellwidth; }
    int getcellheight() const { return m_cellheight; }
    // Takes effect with the next layout.
    void setcellsize(int w, int h) { m_cellwidth = w, m_cellheight = h; }
    int getselection() const { return m_selection; }
    void setselection(int i) { m_selection = i; }
    int getcolumns() const { return m_columns; }
    int getrows() const { return m_rows; }
    int getvisiblecells() const { return m_visible; }
    uti_point getorigin() const { return uti_point(m_originx, m_originy); }
    // The first row shown.
    int getscrollposition() { return m_scrollbar.getslider()->getposition(); }
    gui_fancyscrollbar_vert& getscrollbar() { return m_scrollbar; }
    bool isscrollbarshown() const;

protected:
    std::vector<spr_sprite*> m_icons;

private:
    int32_t m_originx = 0, m_originy = 0;
    int32_t m_cellwidth = 0, m_cellheight = 0;
    int32_t m_selection = 0;
    int32_t m_columns = 1, m_rows = 1, m_visible = 1;
    gui_fancyscrollbar_vert m_scrollbar;
};
