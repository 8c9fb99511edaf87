/*
 * Shows rows of text in columns, scrolled by pixels both ways, with single or multiple selection.
 * m_tops holds the running sum of row heights: entry i is the top of row i and the last entry is
 * the height of them all. Scrolling, painting and hit testing work from it. layout measures the
 * rows, decides which bars show, sets their ranges and counts the rows in view, so changes to rows
 * or selection end with it. Presses select a row and tell the parent; update later lines the rows
 * up after an arrow scroll.
 */
#include "gui/gui_fancylistbox.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_recordreader.h"

namespace {

// The smallest stored column: an empty name and a width.
constexpr int storedcolumnbytes = 8;

int fancylistboxclampint(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

gui_fancylistbox::gui_fancylistbox() = default;

gui_fancylistbox::~gui_fancylistbox() {
    // The rows' cache surfaces go before the bars leave the tree.
    m_items.clear();
}

int gui_fancylistbox::init() {
    for (gui_fancyscrollbar* bar :
         {static_cast<gui_fancyscrollbar*>(&m_horzbar), static_cast<gui_fancyscrollbar*>(&m_vertbar)}) {
        bar->init();
        addchild(bar);
        bar->setstep(scrollstep);
    }
    return 0;
}

// ---- records ----

int gui_fancylistbox::load(fio_file* file, bool relative) {
    if (!file || gui_window::load(file, relative) < 0) return -1;
    if (m_horzbar.load(file, false) < 0 || m_vertbar.load(file, false) < 0) return -1;
    gui_recordreader r(*file);
    const int32_t multiselect = r.readint(), count = r.readint();
    // The count is believed only as far as the bytes left can hold that many columns.
    if (!r.ok() || count < 0 || int64_t(count) * storedcolumnbytes > r.remaining()) return -1;
    // The columns are collected aside, so a bad one in the middle leaves the list's earlier
    // columns and selection mode as they were. The window's own part and the bars have been loaded
    // over by then.
    std::vector<std::unique_ptr<gui_listbox_column>> columns;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<gui_listbox_column>();
        if (c->load(file) < 0) return -1;
        columns.push_back(std::move(c));
    }
    m_multiselect = multiselect;
    m_columns = std::move(columns);
    layout();
    return 0;
}

int gui_fancylistbox::save(fio_writer& out, fio_archivenames* names) {
    // The order must stay that of load: window, horizontal bar, vertical bar, selection mode,
    // column count, columns.
    if (gui_window::save(out, names) < 0) return -1;
    if (m_horzbar.save(out, names) < 0 || m_vertbar.save(out, names) < 0) return -1;
    gui_recordwriter w(out);
    w.writeint(m_multiselect);
    w.writeint(getcolumncount());
    if (!w.ok()) return -1;
    for (auto& c : m_columns)
        if (c->save(out) < 0) return -1;
    return 0;
}

// ---- columns and rows ----

int gui_fancylistbox::addcolumn(const uti_string& name, int width) {
    try {
        // No layout follows, so the bars take the new column into account only at the next one.
        m_columns.push_back(std::make_unique<gui_listbox_column>(name, gui_clampcoordinate(width)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

gui_listbox_column* gui_fancylistbox::getcolumn(int index) const {
    return index >= 0 && index < getcolumncount() ? m_columns[size_t(index)].get() : nullptr;
}

gui_listbox_item* gui_fancylistbox::getitem(int index) const {
    return index >= 0 && index < getitemcount() ? m_items[size_t(index)].get() : nullptr;
}

gui_listbox_item* gui_fancylistbox::additem(const uti_string& text) {
    try {
        auto item = std::make_unique<gui_listbox_item>();
        item->setcolumntext(0, text);
        return additem(std::move(item));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The list takes ownership. The returned pointer is for use only while the row stays in the list;
// null means the row was not added.
gui_listbox_item* gui_fancylistbox::additem(std::unique_ptr<gui_listbox_item> item) {
    if (!item) return nullptr;
    item->setcached(m_cachecells != 0);
    gui_listbox_item* added = item.get();
    // Asked before the row goes in, because afterwards the tops are one entry short and would no
    // longer count as current.
    const bool measured = topsarecurrent();
    try {
        m_items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Only the new row is measured, so that filling a long list does not grow with its square.
    try {
        if (measured) appendtop();
    } catch (const std::bad_alloc&) {
        // Empty tops never count as current, so the layout below measures every row afresh.
        m_tops.clear();
    }
    // Tells layout to accept current tops instead of measuring all rows again.
    m_keeptops = true;
    setdirty(gui_repaintframes);
    layout();
    m_keeptops = false;
    // The first row put into an empty list is selected at once.
    if (getitemcount() == 1) {
        if (!m_multiselect) clearselection();
        added->setselected(true);
        ensurevisible(0);
        layout();
    }
    return added;
}

int gui_fancylistbox::removeitem(int index) {
    if (!getitem(index)) return -1;
    // This destroys the row, so pointers to it end here. If it was selected, no other row takes
    // its place.
    m_items.erase(m_items.begin() + index);
    setdirty(gui_repaintframes);
    layout();
    return 0;
}

void gui_fancylistbox::clear() {
    m_items.clear();
    setdirty(gui_repaintframes);
    layout();
}

void gui_fancylistbox::clearselection() {
    for (auto& i : m_items) i->setselected(false);
    setdirty(gui_repaintframes);
    layout();
}

void gui_fancylistbox::selectitem(int index) {
    gui_listbox_item* item = getitem(index);
    if (!item) return;
    // With multiple selection the row joins those already selected.
    if (!m_multiselect) clearselection();
    item->setselected(true);
    ensurevisible(index);
    setdirty(gui_repaintframes);
    layout();
}

// With several rows selected, this is the topmost one.
int gui_fancylistbox::getselectedindex() const {
    for (int i = 0; i < getitemcount(); ++i)
        if (m_items[size_t(i)]->isselected()) return i;
    return -1;
}

gui_listbox_item* gui_fancylistbox::getselecteditem() const { return getitem(getselectedindex()); }

int gui_fancylistbox::getselecteddata() const {
    const gui_listbox_item* item = getselecteditem();
    // 0 also stands for no selection; a caller that stores 0 as data must check getselectedindex
    // to tell them apart.
    return item ? item->getuserdata() : 0;
}

// ---- geometry ----

int64_t gui_fancylistbox::rowspan(int index) {
    // A row's span includes the spacing below it, so spans add up to the tops without further
    // terms.
    return int64_t(m_items[size_t(index)]->getheight(getfont())) + m_rowspacing;
}

int gui_fancylistbox::getheaderheight() {
    try {
        int h = 0;
        for (auto& c : m_columns) h = std::max(h, c->getheight(getfont()));
        return h;
    } catch (...) {
        return 2;
    }
}

// Depends on whether the horizontal bar is shown, so layout settles that bar before it asks for
// this height.
int gui_fancylistbox::getrowsheight() {
    return getheight() - getheaderheight() - (ishorzbarshown() ? m_horzbar.getheight() + bargap : 0);
}

// Rows of 20 with no spacing give tops 0, 20, 40, 60 for three rows. The leading 0 means
// m_tops.back() is valid even for an empty list.
void gui_fancylistbox::measurerows() {
    m_tops.assign(1, 0);
    m_tops.reserve(m_items.size() + 1);
    m_topsfont = getfont();
    m_topsspacing = m_rowspacing;
    m_topsrising = true;
    for (int i = 0; i < getitemcount(); ++i) {
        const int64_t span = rowspan(i);
        // A negative span breaks the ascending order that the binary searches rely on; the flag
        // makes them step aside.
        if (span < 0) m_topsrising = false;
        m_tops.push_back(m_tops.back() + span);
    }
}

// Notices a changed row count, font or spacing, but not a row that changed its own height. That is
// picked up when layout measures in full.
bool gui_fancylistbox::topsarecurrent() {
    return m_tops.size() == m_items.size() + 1 && m_topsfont == getfont() && m_topsspacing == m_rowspacing;
}

void gui_fancylistbox::appendtop() {
    const int64_t span = rowspan(getitemcount() - 1);
    if (span < 0) m_topsrising = false;
    m_tops.push_back(m_tops.back() + span);
}

const std::vector<int64_t>& gui_fancylistbox::tops() {
    if (!topsarecurrent()) measurerows();
    return m_tops;
}

// Rounds a position up to the next row top: with tops 0, 20, 40, 60, position 25 gives 40 and 40
// stays 40. Past the end it gives the total height.
int64_t gui_fancylistbox::rowtopfrom(int64_t position) {
    const std::vector<int64_t>& t = tops();
    // Rows of negative height leave no order to look a top up in: the position stays.
    if (!m_topsrising) return position;
    const auto at = std::lower_bound(t.begin(), t.end(), position);
    return at == t.end() ? t.back() : *at;
}

// Returns the first row in view and how many of its pixels are scrolled off. With rows of 20,
// position 25 gives row 1 with a skip of 5, and position 20 gives row 1 with a skip of 0.
gui_fancylistbox::firstrow gui_fancylistbox::getfirstvisible() {
    const int64_t position = m_vertbar.getslider()->getposition();
    const std::vector<int64_t>& t = tops();
    const int n = getitemcount();
    // The first row whose bottom lies below the position (a row whose bottom is the view's
    // top is out of view); rows of negative height leave the tops unordered.
    int i = 0;
    if (m_topsrising) {
        i = int(std::upper_bound(t.begin() + 1, t.end(), position) - (t.begin() + 1));
    } else {
        while (i < n && t[size_t(i) + 1] <= position) ++i;
    }
    if (i >= n) return firstrow{};
    return firstrow{i, fancylistboxclampint(std::abs(t[size_t(i)] - position))};
}

// The steps depend on each other: tops first, then the horizontal bar, which changes the height
// left for rows, then the vertical bar and its range, and last the count of visible rows, which
// needs the final scroll position.
int gui_fancylistbox::layout() {
    // Rows are as tall as the font makes them, also in a list made before the window system.
    fillmanagers();
    if (m_keeptops)
        tops();
    else
        measurerows();
    m_horzbar.autosize();
    m_vertbar.autosize();
    const int w = getwidth(), h = getheight();
    const int vbw = m_vertbar.getwidth(), hbh = m_horzbar.getheight();
    m_vertbar.moveto(w - vbw - 1, 1);
    m_vertbar.setsize(vbw, h - hbh - 2);
    m_horzbar.moveto(1, h - hbh - 1);
    m_horzbar.setsize(w - vbw - 3, hbh);

    int64_t columns = 0;
    for (auto& c : m_columns) columns += int64_t(c->getwidth()) + 1;
    // Each column takes its width plus 1. With a list 200 wide, a vertical bar of 16 and columns
    // of 100 and 90, the sum 192 exceeds 184, so the bar shows with a range of 0 to 6.
    if (columns > int64_t(w) - vbw) {
        addchild(&m_horzbar);
        m_horzbar.getslider()->setrange(0, fancylistboxclampint(vbw + columns - w - 2));
    } else {
        removechild(&m_horzbar);
        // Without the horizontal bar, the vertical one takes over the height kept free for it.
        m_vertbar.setsize(vbw, h - 5);
    }

    // The rows are measured against the height they are shown in, and scrolled at most until
    // the last row is in view below a whole row: the end rests on a row's top whatever the
    // list's height, the room left under the last row empty.
    const int64_t view = getrowsheight();
    const int64_t all = m_tops.back();
    gui_fancyslider& slider = *m_vertbar.getslider();
    if (all <= view) {
        removechild(&m_vertbar);
        slider.setrange(0, 0);
        // The horizontal bar likewise gains the width of the hidden vertical one.
        m_horzbar.setsize(m_horzbar.getwidth() + vbw, hbh);
    } else {
        addchild(&m_vertbar);
        // Three rows of 20 in a view of 35 overflow by 25, which is rounded up to 40, the top of
        // the last row.
        slider.setrange(0, fancylistboxclampint(rowtopfrom(all - view)));
    }
    // Removed rows or a larger list can leave the old position beyond the new range.
    slider.setposition(slider.clampposition(slider.getposition()));

    const firstrow first = getfirstvisible();
    // Starting below zero lets a first row that is partly scrolled off count as visible. With a
    // skip of 5, rows of 20 and a view of 50, the bottoms are 15, 35 and 55, so two rows count.
    int64_t run = -first.skip;
    m_visiblerows = 0;
    for (int i = first.index; i < getitemcount(); ++i) {
        run += rowspan(i);
        if (run > view) break;
        ++m_visiblerows;
    }
    return 0;
}

void gui_fancylistbox::ensurevisible(int index) {
    if (!getitem(index)) return;
    // The top of the next entry is this row's bottom. For row 3 of height 20 it is 80; in a view
    // of 50 the position must be at least 30, which rounds up to 40.
    const int64_t bottom = tops()[size_t(index) + 1];
    gui_fancyslider& slider = *m_vertbar.getslider();
    const int64_t view = getrowsheight();
    if (view + slider.getposition() >= bottom) return;
    // Down to the first row's top that shows the row whole, so none is cut under the header.
    slider.setposition(slider.clampposition(rowtopfrom(bottom - view)));
    setdirty(gui_repaintframes);
}

// ---- painting ----

bool gui_fancylistbox::columncell(const uti_rect& r, int column, int64_t left, int top, int bottom,
                                  uti_rect& cell) const {
    // False means this column starts at or past the right edge; the callers stop there, as later
    // columns lie further right still.
    if (left >= r.right) return false;
    const bool last = column == getcolumncount() - 1;
    // The last column stretches to the edge, so no bare strip is left beside it.
    const int64_t right = last ? r.right : std::min<int64_t>(left + m_columns[size_t(column)]->getwidth(), r.right);
    cell = uti_rect(fancylistboxclampint(left), top, fancylistboxclampint(right), bottom);
    return true;
}

void gui_fancylistbox::paintheader(const uti_rect& r, int left, int headerheight) {
    int64_t start = left;
    uti_rect cell;
    for (int i = 0; i < getcolumncount(); ++i) {
        if (!columncell(r, i, start, r.top, r.top + headerheight, cell)) break;
        m_columns[size_t(i)]->drawheader(m_sprites, getfont(), cell);
        // The extra pixel matches the column sum in layout and the step in paintrows; all three
        // must agree for header, cells and scroll range to line up.
        start += int64_t(m_columns[size_t(i)]->getwidth()) + 1;
    }
}

void gui_fancylistbox::paintrows(const uti_rect& r, int left, int headerheight) {
    spr_font* font = getfont();
    const uint32_t selectedfill = m_activecolors.get(GUI_COLOR_BODY);
    const firstrow first = getfirstvisible();
    // The start moves up by the part scrolled off, so the first row can begin behind the header;
    // the clip set in wm_paint hides that part.
    int64_t top = int64_t(r.top) + headerheight - first.skip;
    // Only the rows from the first in view to the list's bottom are drawn.
    for (int i = first.index; i < getitemcount() && top <= r.bottom; ++i) {
        gui_listbox_item& item = *m_items[size_t(i)];
        const int64_t h = item.getheight(font);
        const int t = fancylistboxclampint(top), b = fancylistboxclampint(top + h);
        int64_t start = left;
        uti_rect cell;
        for (int c = 0; c < getcolumncount() && h > 0; ++c) {
            if (!columncell(r, c, start, t, b, cell)) break;
            if (item.isselected()) m_display->solidrect(cell.left, cell.top, cell.right, cell.bottom - 1, selectedfill);
            item.drawcached(m_sprites, font, c, cell);
            start += int64_t(m_columns[size_t(c)]->getwidth()) + 1;
        }
        // Spacing is added here and not to the cell, so the selection fill does not cover the gap
        // between rows.
        top += h + m_rowspacing;
    }
}

int gui_fancylistbox::wm_paint(int x, int y) {
    if (!m_display) return 0;
    uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    int left = r.left;
    if (isvertbarshown()) r.right -= m_vertbar.getwidth() + bargap;
    if (ishorzbarshown()) {
        r.bottom -= m_horzbar.getheight() + bargap;
        // Header and rows both start from this shifted edge, so they scroll sideways together.
        left = fancylistboxclampint(int64_t(r.left) - m_horzbar.getslider()->getposition());
    }
    vga_clipper& clip = m_display->getbackclipper();
    bool pushed = false;
    try {
        const int headerheight = getheaderheight();
        pushed = clip.push(uti_rect(r.left, r.top, r.right + 1, r.bottom + 1), vga_clipper::CLIP_INTERSECT, 1) == 0;
        paintheader(r, left, headerheight);
        if (pushed) clip.pop(1);
        // A row scrolled partly out of view stays below the header.
        const int rowstop = fancylistboxclampint(int64_t(r.top) + headerheight);
        // The max keeps the clip's bottom from lying above its top when the header is taller than
        // the list.
        pushed = clip.push(uti_rect(r.left, rowstop, r.right + 1, std::max(rowstop, r.bottom + 1)),
                           vga_clipper::CLIP_INTERSECT, 1) == 0;
        paintrows(r, left, headerheight);
    } catch (...) {
        uti_log(3, "gui_fancylistbox::wm_paint: caught exception.");
    }
    // Undoes whichever clip is still in force, also after an exception, so that later drawing is
    // not cut to this list.
    if (pushed) clip.pop(1);
    m_display->box(r.left, r.top, r.right, r.bottom, getpaintcolors().get(GUI_COLOR_BORDER));
    return 0;
}

int gui_fancylistbox::setdirty(int n) {
    gui_window::setdirty(n);
    // The parent's count is raised but never lowered, so a longer repaint already asked for is
    // kept.
    if (m_parent && m_parent->getdirty() < n) m_parent->setdirty(n);
    return 0;
}

// ---- input ----

int gui_fancylistbox::hitrow(int y) {
    const int headerheight = getheaderheight();
    // The header and the band below the rows hit nothing.
    if (y < headerheight || y >= int64_t(headerheight) + getrowsheight()) return -1;
    const firstrow first = getfirstvisible();
    int64_t y0 = int64_t(headerheight) - first.skip;
    for (int i = first.index; i < getitemcount() && y0 <= y; ++i) {
        const int64_t span = rowspan(i);
        // The spacing under a row belongs to that row. With a header of 18, rows of 20 and a skip
        // of 5, y = 30 is in row 0, which spans 13 to 33, and y = 33 is in row 1.
        if (y < y0 + span) return i;
        y0 += span;
    }
    return -1;
}

// The parent hears of the press before the selection changes and again after it. The last message
// is sent even when no row was hit or the selection stayed the same.
int gui_fancylistbox::lbuttondown(int x, int y) {
    gui_window::lbuttondown(x, y);
    if (m_parent) m_parent->oncommand(this, GUI_CMD_LISTCLICKED, 0);
    const int hit = hitrow(y);
    // Only in single selection does a press on the selected row send this message; with multiple
    // selection the same press deselects it.
    if (getitem(hit) && !m_multiselect && m_items[size_t(hit)]->isselected() && m_parent)
        m_parent->oncommand(this, GUI_CMD_SELECTEDAGAIN, 0);
    // The handlers may have changed the rows: the row is looked up again.
    if (gui_listbox_item* item = getitem(hit)) {
        bool select = true;
        if (m_multiselect && item->isselected()) {
            item->setselected(false);
            layout();
            select = false;
        } else if (!m_multiselect) {
            for (auto& i : m_items) i->setselected(false);
        }
        if (select) {
            item->setselected(true);
            ensurevisible(hit);
            layout();
        }
    }
    if (m_parent) m_parent->oncommand(this, GUI_CMD_SELCHANGED, 0);
    setdirty(gui_repaintframes);
    return 0;
}

int gui_fancylistbox::oncommand(gui_window* sender, int, int) {
    if (sender == &m_horzbar || sender == &m_vertbar) setdirty(gui_repaintframes);
    // Kept until update runs, which takes the sign as the direction to settle in.
    if (sender == &m_vertbar) m_settle = m_vertbar.getlaststep();
    return 0;
}

int gui_fancylistbox::update() {
    // The arrows scroll by pixels while held; let go, the rows settle on the next row's top in
    // the way they went, so no part of a row is left cut under the header. A drag of the
    // slider stays where it is put.
    if (m_settle == 0 || m_vertbar.isstepping()) return 0;
    const int direction = m_settle;
    // Cleared before the early returns below, so one scroll settles at most once.
    m_settle = 0;
    const std::vector<int64_t>& t = tops();
    if (!m_topsrising || t.size() < 2) return 0;
    gui_fancyslider& slider = *m_vertbar.getslider();
    const int64_t position = slider.getposition();
    int64_t to = position;
    if (direction > 0) {
        // The search leaves out the last entry, which is the total height and not a row's top.
        // Going down from 25 with tops 0, 20, 40 leads to 40; past the last row's top the position
        // stays.
        const auto next = std::lower_bound(t.begin(), t.end() - 1, position);
        to = next == t.end() - 1 ? position : *next;
    } else {
        // Going up from 25 leads to 20, the last top not beyond the position; a position already
        // on a top stays.
        const auto after = std::upper_bound(t.begin(), t.end() - 1, position);
        to = after == t.begin() ? 0 : *(after - 1);
    }
    // Limited before the comparison, so a target outside the range does not cause a needless
    // layout and repaint.
    to = slider.clampposition(to);
    if (to == position) return 0;
    slider.setposition(fancylistboxclampint(to));
    layout();
    setdirty(gui_repaintframes);
    return 0;
}
