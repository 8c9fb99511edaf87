#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/gui_fancyscrollbar_horz.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_listbox_column.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_window.h"

// A list of rows under a header of columns, each row with a text per column, in the order the
// rows were added. Single or multiple selection; scroll bars across and upright, each shown
// only while the columns or the rows do not fit, both scrolled in pixels (the upright one by
// how far the rows are moved up, the one across by how far the columns are moved left). Every
// scroll the list makes rests on a row's top: an arrow let go, a row scrolled into view, the
// end of the range (the room under the last row left empty). Rows
// may be of any height; only the rows in view are drawn (found by where the rows start, so a
// long list scrolls as fast as a short one), and cached rows copy their cells from surfaces
// drawn once.
//
// A press tells the parent (oncommand) code 4 before the selection changes, 6 when it lands
// on the row already selected (single selection), and 3 after.
//
// The list paints no background of its own: repainting it repaints its parent.
//
// Window record part: the scroll bar across's whole record, the upright one's, int32
// multi-select, int32 column count, then each column's (string name, int32 width). Rows are
// not stored.
class gui_fancylistbox : public gui_window {
public:
    static constexpr int scrollstep = 5;
    // Room between the scroll bars and what the list draws.
    static constexpr int bargap = 2;

    // The first row in view and how many of its pixels lie above the list.
    struct firstrow {
        int index = 0;
        int skip = 0;
    };

    gui_fancylistbox();
    ~gui_fancylistbox() override;

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYLISTBOX; }
    const char* gettypename() const override { return "Fancy ListBox"; }
    // The scroll bars' init; they become children and step 5 pixels.
    int init() override;
    int wm_paint(int x, int y) override;
    // (x, y) in the list's own coordinates.
    int lbuttondown(int x, int y) override;
    // The scroll bars moved: the list repaints with its parent.
    int oncommand(gui_window* sender, int code, int data) override;
    // Once an arrow of the upright bar is let go, the rows settle on a row's top.
    int update() override;
    // The scroll bars' places, which of them show and their ranges.
    int layout() override;
    int setdirty(int n) override;

    // -1 when it cannot be made, else 0.
    int addcolumn(const uti_string& name, int width);
    // A row with the text in column 0, cached as the list says; the first row of a list is
    // selected. Null when it cannot be made.
    gui_listbox_item* additem(const uti_string& text);
    // A row of the owner's own kind, taken as the text form above takes its row.
    gui_listbox_item* additem(std::unique_ptr<gui_listbox_item> item);
    // -1 for an index outside the rows, else 0.
    int removeitem(int index);
    void clear();
    void clearselection();
    // Outside the rows: nothing. Single selection clears the others first.
    void selectitem(int index);
    int getselectedindex() const;
    gui_listbox_item* getselecteditem() const;
    int getselecteddata() const;
    // Scrolls down until the row's bottom is in view, to a row's top (rows above the view stay
    // where they are).
    void ensurevisible(int index);

    int getitemcount() const { return int(m_items.size()); }
    gui_listbox_item* getitem(int index) const;
    int getcolumncount() const { return int(m_columns.size()); }
    gui_listbox_column* getcolumn(int index) const;

    // The tallest column header (2 when a header cannot tell).
    int getheaderheight();
    firstrow getfirstvisible();
    // The rows that fit from the first row in view, as the last layout found.
    int getvisiblerows() const { return m_visiblerows; }
    // The height the rows are shown in: below the header, above the scroll bar across.
    int getrowsheight();

    bool getcachecells() const { return m_cachecells != 0; }
    void setcachecells(bool on) { m_cachecells = on ? 1 : 0; }
    int getrowspacing() const { return m_rowspacing; }
    void setrowspacing(int pixels) { m_rowspacing = pixels; }
    bool ismultiselect() const { return m_multiselect != 0; }
    void setmultiselect(bool on) { m_multiselect = on ? 1 : 0; }
    gui_fancyscrollbar_horz& gethorzbar() { return m_horzbar; }
    gui_fancyscrollbar_vert& getvertbar() { return m_vertbar; }
    bool ishorzbarshown() const { return m_horzbar.getparent() == this; }
    bool isvertbarshown() const { return m_vertbar.getparent() == this; }

private:
    // The first row's top at or below the position (the rows' end past the last).
    int64_t rowtopfrom(int64_t position);
    // A row's height with the spacing after it.
    int64_t rowspan(int index);
    // Where each row starts below the first, and after the last where all of them end. Measured
    // by layout, and again when rows, the font or the spacing changed since; a row added is
    // measured alone, and a row that grows by itself is followed at the next layout.
    void measurerows();
    bool topsarecurrent();
    void appendtop();
    const std::vector<int64_t>& tops();
    void paintheader(const uti_rect& r, int left, int headerheight);
    void paintrows(const uti_rect& r, int left, int headerheight);
    // The cell of a column starting at left in a row from top to bottom, or false when the
    // column starts right of the list.
    bool columncell(const uti_rect& r, int column, int64_t left, int top, int bottom, uti_rect& cell) const;
    int hitrow(int y);

    uint8_t m_cachecells = 1;
    int32_t m_visiblerows = 0;
    int32_t m_rowspacing = 0;
    gui_fancyscrollbar_horz m_horzbar;
    gui_fancyscrollbar_vert m_vertbar;
    int32_t m_multiselect = 0;
    std::vector<std::unique_ptr<gui_listbox_item>> m_items;
    std::vector<std::unique_ptr<gui_listbox_column>> m_columns;
    std::vector<int64_t> m_tops;
    spr_font* m_topsfont = nullptr;
    int32_t m_topsspacing = 0;
    bool m_topsrising = true;
    // Set while a row is added: its layout keeps the tops measured so far.
    bool m_keeptops = false;
    // The way the upright bar's arrow last moved the rows, till they settle (0: nothing to do).
    int32_t m_settle = 0;
};
