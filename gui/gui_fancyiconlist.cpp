/*
 * Lays sprites out in a grid, paints the part scrolled into view and turns presses into a selected
 * index. layout derives columns, rows and the scroll range from the list's size, the cell size and
 * the icon count, so it must run again after any of these change. wm_paint centres the grid and
 * stores its origin, which lbuttondown later subtracts to find the cell under the mouse. The
 * scroll position counts rows, not pixels.
 */
#include "gui/gui_fancyiconlist.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"

namespace {

constexpr uint32_t black = 0, white = 0xffffff;
// Room between the scroll bar and the list's edges.
constexpr int barmargin = 2;

// Sums are made in 64 bits and limited here, so 3000000000 becomes 2147483647 instead of wrapping
// negative.
int clampint(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

gui_fancyiconlist::gui_fancyiconlist() = default;

int gui_fancyiconlist::init() { return m_scrollbar.init(); }

// Being a child of the list is the only record of whether the bar shows; layout adds and removes
// it.
bool gui_fancyiconlist::isscrollbarshown() const { return m_scrollbar.getparent() == this; }

int gui_fancyiconlist::load(fio_file* file, bool relative) {
    if (!file || gui_window::load(file, relative) < 0) return -1;
    if (m_scrollbar.load(file, false) < 0) return -1;
    layout();
    return 0;
}

int gui_fancyiconlist::save(fio_writer& out, fio_archivenames* names) {
    if (gui_window::save(out, names) < 0) return -1;
    return m_scrollbar.save(out, names);
}

int gui_fancyiconlist::layout() {
    m_scrollbar.autosize();
    const int sbw = m_scrollbar.getwidth();
    // The bar's width is set aside even while it is hidden, so the column count does not change
    // when it appears. With width 120, a bar of 16 and cells of 32, usable is 102, which gives 3
    // columns.
    int usable = getwidth() - sbw - barmargin;
    if (usable <= 0) usable = 1;
    if (m_cellwidth > 0 && m_cellheight > 0) {
        m_columns = usable / m_cellwidth;
        m_rows = std::max(0, getheight() / m_cellheight);
        m_visible = clampint(int64_t(m_columns) * m_rows);
    } else {
        m_columns = m_rows = m_visible = 0;
    }
    gui_fancyslider& slider = *m_scrollbar.getslider();
    // A positive m_visible also means at least one column, which keeps the division below from
    // dividing by zero. With 20 icons in 3 columns and 3 rows, rowsneeded is 7 and the range is 0
    // to 4.
    if (m_visible > 0 && geticoncount() > m_visible) {
        m_scrollbar.moveto(getwidth() - sbw - barmargin, barmargin);
        m_scrollbar.setsize(sbw, getheight() - 2 * barmargin);
        addchild(&m_scrollbar);
        // Scrolled to the end, the last row of icons is the bottom row of the grid.
        const int64_t rowsneeded = (int64_t(geticoncount()) + m_columns - 1) / m_columns;
        slider.setrange(0, clampint(std::max<int64_t>(0, rowsneeded - m_rows)));
    } else {
        // Everything fits (or nothing can show): nothing to scroll.
        removechild(&m_scrollbar);
        slider.setrange(0, 0);
    }
    // The range may have shrunk, so the old position is brought back inside it.
    slider.setposition(slider.clampposition(slider.getposition()));
    return 0;
}

int gui_fancyiconlist::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    m_display->filledbox(r.left, r.top, r.right, r.bottom, black, getpaintcolors().get(GUI_COLOR_BORDER));
    if (m_visible <= 0 || m_cellwidth <= 0 || m_cellheight <= 0) return 0;
    const int areaw = getwidth() - (isscrollbarshown() ? m_scrollbar.getwidth() + barmargin : 0);
    m_originx = clampint((int64_t(areaw) - int64_t(m_cellwidth) * m_columns) / 2);
    m_originy = clampint((int64_t(getheight()) - int64_t(m_cellheight) * m_rows) / 2);
    const int64_t x0 = int64_t(r.left) + m_originx, y0 = int64_t(r.top) + m_originy;
    // Scrolled down 2 rows of 3 columns, painting starts at icon 6.
    int64_t index = int64_t(std::max(0, getscrollposition())) * m_columns;
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column, ++index) {
            const int64_t left = x0 + int64_t(column) * m_cellwidth, top = y0 + int64_t(row) * m_cellheight;
            const uti_rect cell(clampint(left), clampint(top), clampint(left + m_cellwidth - 1),
                                clampint(top + m_cellheight - 1));
            // Cells past the last icon are drawn too, as empty boxes.
            drawcell(clampint(index), cell);
        }
    return 0;
}

int gui_fancyiconlist::drawcell(int index, const uti_rect& cell) {
    if (!m_display) return 0;
    const bool selected = index == m_selection;
    m_display->filledbox(cell.left, cell.top, cell.right, cell.bottom, black, selected ? white : black);
    if (index < 0 || index >= geticoncount() || !m_icons[size_t(index)]) return 0;
    spr_sprite* icon = m_icons[size_t(index)];
    icon->setrect(cell);
    icon->setcurframe(0);
    icon->draw(0);
    // The edge is drawn again because the icon may have covered it.
    if (selected) m_display->box(cell.left, cell.top, cell.right, cell.bottom, white);
    return 0;
}

int gui_fancyiconlist::lbuttondown(int x, int y) {
    gui_window::lbuttondown(x, y);
    if (m_cellwidth <= 0 || m_cellheight <= 0) return 0;
    // With origin (3, 2), cells of 32, 3 columns and scroll position 2, a press at (70, 40) is row
    // 2 + 1 and column 2, so index 11.
    const int64_t row = int64_t(getscrollposition()) + (int64_t(y) - m_originy) / m_cellheight;
    m_selection = clampint(row * m_columns + (int64_t(x) - m_originx) / m_cellwidth);
    scrolltoselection();
    setdirty(gui_repaintframes);
    if (m_parent) m_parent->oncommand(this, GUI_CMD_SELCHANGED, 0);
    return 0;
}

void gui_fancyiconlist::scrolltoselection() {
    // The outer max makes the selection 0 in an empty list.
    m_selection = std::max(0, std::min(m_selection, geticoncount() - 1));
    if (geticoncount() <= m_visible || m_columns <= 0) return;
    const int row = m_selection / m_columns;
    const int top = getscrollposition();
    if (row >= top && row <= int64_t(top) + m_rows - 1) return;
    gui_fancyslider& slider = *m_scrollbar.getslider();
    // The row becomes the top one where the range allows it: row 6 with a range ending at 4 gives
    // 4, which still shows it as the last of 3 rows.
    slider.setposition(slider.clampposition(row));
    setdirty(gui_repaintframes);
}

int gui_fancyiconlist::oncommand(gui_window* sender, int, int) {
    if (sender == &m_scrollbar) setdirty(gui_repaintframes);
    return 0;
}
