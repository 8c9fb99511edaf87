// The list box: rows, selection and the codes a press sends, the scroll bars for lists of none,
// one, a page and ten thousand rows, the first row in view, the cell cache, painting against
// references worked out pixel by pixel, records, and the scripted mouse and keys through the
// window system.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/surface.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancylistbox.h"
#include "gui_lists.h"
#include "gui_pack.h"

using liststest::kback;
using liststest::Reference;

namespace {

constexpr uint32_t fancylistboxwhite = 0xffffff;
constexpr int header = guitest::glyphh + 4, rowh = guitest::glyphh + 3;
// The top of the first row of rowh pixels at or past the position: where a scroll rests.
constexpr int wholerow(int position) { return (position + rowh - 1) / rowh * rowh; }

// A row of its own height that counts what it draws, and can refuse to draw.
class countedrow : public gui_listbox_item {
public:
    explicit countedrow(int height, int* draws = nullptr, bool fail = false)
        : m_height(height), m_draws(draws), m_fail(fail) {}
    int getheight(spr_font*) override { return m_height; }
    void setheight(int height) { m_height = height; }
    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override {
        if (m_fail) throw std::runtime_error("no picture");
        if (m_draws) ++*m_draws;
        return gui_listbox_item::drawcell(sprites, font, column, cell);
    }

private:
    int m_height;
    int* m_draws;
    bool m_fail;
};

} // namespace

class GuiFancyListbox : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        liststest::writescrollbarskin("hbar.brx", false, 15);
        liststest::writescrollbarskin("vbar.brx", true, 15);
    }
    // A list of 200 x 100 at (20, 20) of a recording parent with the columns "Name" and
    // "Score"; skinned scroll bars are 16 thick, bars without pictures take no room.
    struct scene {
        liststest::recorder parent;
        gui_fancylistbox list;
        explicit scene(bool skinned, int namewidth = 80, int scorewidth = 60) {
            parent.setrect(uti_rect(0, 0, screenw, screenh));
            list.init();
            parent.addchild(&list);
            if (skinned) {
                liststest::skin(list.gethorzbar(), "hbar.brx");
                liststest::skin(list.getvertbar(), "vbar.brx");
            }
            list.setrect(uti_rect(20, 20, 220, 120));
            list.addcolumn("Name", namewidth);
            list.addcolumn("Score", scorewidth);
            list.layout();
        }
        void rows(int n) {
            for (int i = 0; i < n; ++i) {
                gui_listbox_item* item = list.additem(("Row " + std::to_string(i)).c_str());
                item->setcolumntext(1, std::to_string(i * 10).c_str());
            }
        }
        int position() { return list.getvertbar().getslider()->getposition(); }
    };
    void paint(gui_window& w) {
        clear(kback);
        w.setdirty(gui_repaintframes);
        w.drawtree(0, 0, 1);
    }
    void expectscreen(const Reference& ref, const std::string& what) {
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                if (px(x, y) != raw(ref.at(x, y)) && wrong++ == 0)
                    ADD_FAILURE() << what << ": first difference at " << x << "," << y;
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(GuiFancyListbox, TheFirstRowAddedIsSelectedAndAPressSendsItsCodes) {
    scene s(false);
    s.list.additem("Ada");
    EXPECT_EQ(s.list.getselectedindex(), 0);
    s.list.additem("Bob")->setuserdata(77);
    s.list.additem("Cy");
    EXPECT_EQ(s.list.getselectedindex(), 0);
    // Rows on the list: 14..27, 27..40, 40..53.
    const struct {
        int y;
        std::vector<int> codes;
        int selected;
    } single[] = {
        {header + rowh + 3, {GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}, 1},
        {header + rowh + 3, {GUI_CMD_LISTCLICKED, GUI_CMD_SELECTEDAGAIN, GUI_CMD_SELCHANGED}, 1},
        {5, {GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}, 1},  // the header hits nothing
        {90, {GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}, 1}, // nor does the room below the rows
        {header + 2 * rowh, {GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}, 2},
    };
    for (const auto& p : single) {
        s.parent.commands.clear();
        s.list.lbuttondown(30, p.y);
        EXPECT_EQ(s.parent.codes(), p.codes) << "y " << p.y;
        EXPECT_EQ(s.list.getselectedindex(), p.selected) << "y " << p.y;
        EXPECT_EQ(s.parent.commands.front().first, &s.list);
    }
    s.list.selectitem(1);
    EXPECT_EQ(s.list.getselecteddata(), 77);
    EXPECT_EQ(s.list.getselecteditem(), s.list.getitem(1));
    s.list.clearselection();
    EXPECT_EQ(s.list.getselectedindex(), -1);
    EXPECT_EQ(s.list.getselecteditem(), nullptr);
    EXPECT_EQ(s.list.getselecteddata(), 0);

    // Multiple selection: presses toggle rows, and no press is a press on the selected row.
    scene m(false);
    m.list.setmultiselect(true);
    m.list.additem("Ada");
    m.list.additem("Bob");
    const struct {
        int row;
        bool first, second;
    } toggles[] = {{1, true, true}, {0, false, true}, {1, false, false}, {0, true, false}};
    for (const auto& t : toggles) {
        m.parent.commands.clear();
        m.list.lbuttondown(30, header + t.row * rowh + 2);
        EXPECT_EQ(m.parent.codes(), (std::vector<int>{GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}));
        EXPECT_EQ(m.list.getitem(0)->isselected(), t.first);
        EXPECT_EQ(m.list.getitem(1)->isselected(), t.second);
    }
    m.list.selectitem(1);
    m.list.selectitem(0);
    EXPECT_TRUE(m.list.getitem(0)->isselected() && m.list.getitem(1)->isselected());
    EXPECT_EQ(m.list.removeitem(0), 0);
    EXPECT_EQ(m.list.removeitem(5), -1);
    EXPECT_EQ(m.list.getitemcount(), 1);
    m.list.clear();
    EXPECT_EQ(m.list.getitemcount(), 0);
}

TEST_F(GuiFancyListbox, TheScrollBarsShowWhenTheColumnsOrTheRowsDoNotFit) {
    // 200 x 100 with bars 16 thick: the rows have 100 - 14 = 86 pixels, 68 under the bar across.
    const struct {
        int rows, namewidth;
        bool horz, vert;
        int horzmax, vertmax, visible;
    } cases[] = {
        {0, 80, false, false, 0, 0, 0},
        {1, 80, false, false, 0, 0, 1},
        {6, 80, false, false, 0, 0, 6}, // a page: 78 pixels of rows
        {7, 80, false, true, 0, wholerow(91 - 86), 6},
        {10000, 80, false, true, 0, wholerow(130000 - 86), 6},
        {3, 150, true, false, 16 + 272 - 200 - 2, 0, 3}, // columns of 151 + 61: wider than 184
        {7, 150, true, true, 16 + 272 - 200 - 2, wholerow(91 - 68), 5},
    };
    for (const auto& c : cases) {
        scene s(true, c.namewidth, c.namewidth == 80 ? 60 : 120);
        s.rows(c.rows);
        const std::string what = std::to_string(c.rows) + " rows, a column of " + std::to_string(c.namewidth);
        EXPECT_EQ(s.list.ishorzbarshown(), c.horz) << what;
        EXPECT_EQ(s.list.isvertbarshown(), c.vert) << what;
        if (c.horz) {
            EXPECT_EQ(s.list.gethorzbar().getslider()->getmaximum(), c.horzmax) << what;
        }
        EXPECT_EQ(s.list.getvertbar().getslider()->getmaximum(), c.vertmax) << what;
        EXPECT_EQ(s.list.getvisiblerows(), c.visible) << what;
        const uti_rect v = s.list.getvertbar().getrect(), h = s.list.gethorzbar().getrect();
        EXPECT_EQ(v.left, 200 - 16 - 1) << what;
        EXPECT_EQ(v.top, 1);
        EXPECT_EQ(v.bottom - v.top, c.horz ? 100 - 16 - 2 : 100 - 5) << what;
        EXPECT_EQ(h.left, 1);
        EXPECT_EQ(h.top, 100 - 16 - 1);
        // Without the upright bar the one across takes its room as well.
        EXPECT_EQ(h.right - h.left, c.vert ? 200 - 16 - 3 : 200 - 3) << what;
        EXPECT_EQ(s.list.getvertbar().getstep(), gui_fancylistbox::scrollstep);
        EXPECT_EQ(s.list.gethorzbar().getstep(), gui_fancylistbox::scrollstep);
        // Scrolled to the end, a whole row stands under the header and the last row is whole in
        // view, less than a row of room under it.
        s.list.getvertbar().getslider()->setposition(c.vertmax);
        s.list.layout();
        if (c.vertmax > 0) {
            const gui_fancylistbox::firstrow f = s.list.getfirstvisible();
            EXPECT_EQ(f.skip, 0) << what;
            const int lastbottom = (c.rows - f.index) * rowh;
            EXPECT_LE(lastbottom, s.list.getrowsheight()) << what;
            EXPECT_GT(lastbottom + rowh, s.list.getrowsheight()) << what;
        }
        // Emptied, nothing is left to scroll.
        s.list.clear();
        EXPECT_FALSE(s.list.isvertbarshown());
        EXPECT_EQ(s.position(), 0);
    }
}

TEST_F(GuiFancyListbox, TheFirstRowInViewAndTheRowUnderAPressFollowTheScrollPosition) {
    scene s(false);
    s.list.setrowspacing(2);
    for (int height : {20, 13, 30}) s.list.additem(std::make_unique<countedrow>(height));
    // Rows with their spacing span 22, 15 and 32 pixels.
    const struct {
        int position, index, skip;
    } firsts[] = {{0, 0, 0},   {10, 0, 10}, {21, 0, 21}, {22, 1, 0}, {23, 1, 1},
                  {36, 1, 14}, {37, 2, 0},  {68, 2, 31}, {69, 0, 0}, {500, 0, 0}}; // beyond every row: the top
    for (const auto& f : firsts) {
        s.list.getvertbar().getslider()->setposition(f.position);
        const gui_fancylistbox::firstrow got = s.list.getfirstvisible();
        EXPECT_EQ(got.index, f.index) << "position " << f.position;
        EXPECT_EQ(got.skip, f.skip) << "position " << f.position;
    }
    // At 23 row 1 starts a pixel above the rows' top (14): it spans 13..28, row 2 28..60.
    s.list.getvertbar().getslider()->setposition(23);
    const struct { int y, selected; } presses[] = {{13, -1}, {14, 1}, {27, 1}, {28, 2}, {59, 2}, {60, -1}, {99, -1}};
    for (const auto& p : presses) {
        s.list.clearselection();
        s.list.getvertbar().getslider()->setposition(23);
        s.list.lbuttondown(10, p.y);
        EXPECT_EQ(s.list.getselectedindex(), p.selected) << "y " << p.y;
    }
    // A row that grows by itself is followed at the next layout, also by rows added after it:
    // now they span 42, 15, 32 and 7.
    static_cast<countedrow*>(s.list.getitem(0))->setheight(40);
    s.list.layout();
    s.list.additem(std::make_unique<countedrow>(5));
    const struct {
        int position, index, skip;
    } grown[] = {{41, 0, 41}, {42, 1, 0}, {57, 2, 0}, {89, 3, 0}, {95, 3, 6}, {96, 0, 0}};
    for (const auto& f : grown) {
        s.list.getvertbar().getslider()->setposition(f.position);
        const gui_fancylistbox::firstrow got = s.list.getfirstvisible();
        EXPECT_EQ(got.index, f.index) << "grown, position " << f.position;
        EXPECT_EQ(got.skip, f.skip) << "grown, position " << f.position;
    }
}

TEST_F(GuiFancyListbox, ARowIsScrolledDownIntoViewButRowsAboveStayWhereTheyAre) {
    scene s(false);
    s.rows(30); // the view holds 86 pixels
    const struct {
        int index, position;
    } steps[] = {{10, wholerow(11 * rowh - 86)},
                 {2, wholerow(11 * rowh - 86)},
                 {29, wholerow(30 * rowh - 86)},
                 {100, wholerow(30 * rowh - 86)},
                 {-1, wholerow(30 * rowh - 86)}};
    for (const auto& st : steps) {
        s.list.ensurevisible(st.index);
        EXPECT_EQ(s.position(), st.position) << "row " << st.index;
    }
    s.list.getvertbar().getslider()->setposition(0);
    s.list.selectitem(20);
    EXPECT_EQ(s.list.getselectedindex(), 20);
    EXPECT_EQ(s.position(), wholerow(21 * rowh - 86));
    EXPECT_EQ(s.list.getitem(0)->isselected(), false);
    EXPECT_EQ(std::string(s.list.getitem(3)->getcolumntext(1).c_str()), "30");
    EXPECT_EQ(s.list.getitem(3)->getcolumntext(5).getlength(), 0);
    EXPECT_EQ(s.list.getitem(3)->getcolumntext(-1).getlength(), 0);
}

TEST_F(GuiFancyListbox, CachedCellsAreDrawnOnceAndFreedWhenTheyNoLongerFit) {
    scene s(false);
    s.rows(30);
    paint(s.list);
    // Rows 0 to 6 reach the list's bottom; the rest are not drawn.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(s.list.getitem(i)->getcachecount(), i <= 6 ? 2 : 0) << "row " << i;
    vga_surface* cell = s.list.getitem(0)->getcache(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell->getname().c_str(), "Listbox Column Cache");
    EXPECT_EQ(cell->getwidth(), 81);
    EXPECT_EQ(cell->getheight(), rowh);
    EXPECT_EQ(cell->getcolorkeylow(), gui_listbox_item::cachekey);
    EXPECT_EQ(cell->getsurface()->key_low(), cell->convertcolor(gui_listbox_item::cachekey));
    paint(s.list);
    EXPECT_EQ(s.list.getitem(0)->getcache(0), cell); // copied, not drawn again

    // A wider column: the row's narrower cache goes and the cell is drawn directly, then cached.
    s.list.getcolumn(0)->setwidth(100);
    paint(s.list);
    EXPECT_EQ(s.list.getitem(0)->getcache(0), nullptr);
    paint(s.list);
    ASSERT_NE(s.list.getitem(0)->getcache(0), nullptr);
    EXPECT_EQ(s.list.getitem(0)->getcache(0)->getwidth(), 101);
    // New text frees the row's cache.
    s.list.getitem(0)->setcolumntext(0, "Changed");
    EXPECT_EQ(s.list.getitem(0)->getcachecount(), 0);

    // A list without the cache draws every cell each time.
    scene plain(false);
    plain.list.setcachecells(false);
    int draws = 0;
    for (int i = 0; i < 3; ++i) plain.list.additem(std::make_unique<countedrow>(rowh, &draws))->setcolumntext(0, "x");
    paint(plain.list);
    paint(plain.list);
    EXPECT_EQ(draws, 2 * 3 * 2);
    EXPECT_EQ(plain.list.getitem(0)->getcachecount(), 0);
}

TEST_F(GuiFancyListbox, OnlyTheRowsInViewOfTenThousandAreDrawn) {
    scene s(false);
    s.list.setcachecells(false);
    int draws = 0;
    for (int i = 0; i < 10000; ++i)
        s.list.additem(std::make_unique<countedrow>(rowh, &draws))->setcolumntext(0, std::to_string(i).c_str());
    for (int first : {0, 5000, 9993}) {
        s.list.getvertbar().getslider()->setposition(first * rowh);
        draws = 0;
        paint(s.list);
        // Seven rows of 13 reach from the rows' top (34) past the bottom (120), two cells each.
        EXPECT_EQ(draws, 7 * 2) << "from row " << first;
        EXPECT_EQ(s.list.getfirstvisible().index, first);
    }
}

TEST_F(GuiFancyListbox, AListPaintsItsHeaderAndTheRowsInView) {
    struct row {
        std::string name, score;
    };
    const struct {
        const char* what;
        int rows, selected, namewidth, scorewidth, vertical, across;
        uti_rect r;     // the list's outline
        int left;       // where the columns start
        int first, top; // the first row drawn and its top
    } cases[] = {
        {"empty", 0, -1, 80, 60, 0, 0, uti_rect(20, 20, 220, 120), 20, 0, 34},
        {"partly filled", 3, 1, 80, 60, 0, 0, uti_rect(20, 20, 220, 120), 20, 0, 34},
        // 30 rows scrolled by 20 pixels: row 1 starts 7 pixels above the rows' top; the bar
        // (without pictures) still takes its margin of 2.
        {"scrolled", 30, 3, 80, 60, 20, 0, uti_rect(20, 20, 218, 120), 20, 1, 34 - 7},
        // Columns of 151 and 121 moved 30 to the left; the bar across takes its margin.
        {"scrolled across", 3, 0, 150, 120, 0, 30, uti_rect(20, 20, 220, 118), 20 - 30, 0, 34},
    };
    for (const auto& c : cases) {
        scene s(false, c.namewidth, c.scorewidth);
        s.rows(c.rows);
        if (c.selected >= 0) s.list.selectitem(c.selected);
        if (c.selected < 0) s.list.clearselection();
        s.list.getvertbar().getslider()->setposition(c.vertical);
        s.list.gethorzbar().getslider()->setposition(c.across);
        paint(s.list);

        const gui_colorset& colours = s.list.getactivecolors();
        Reference ref(screenw, screenh, kback);
        const uti_rect& r = c.r;
        const uti_rect all(r.left, r.top, r.right + 1, r.bottom + 1),
            below(r.left, r.top + header, r.right + 1, r.bottom + 1);
        auto clipped = [&](const uti_rect& clip, int l, int t, int rr, int b, uint32_t colour) {
            ref.fill(std::max(l, clip.left), std::max(t, clip.top), std::min(rr, clip.right - 1),
                     std::min(b, clip.bottom - 1), colour);
        };
        // Column cells: from their start to start + width, the last to the outline's right.
        const int starts[2] = {c.left, c.left + c.namewidth + 1};
        const int ends[2] = {c.left + c.namewidth, r.right};
        const char* names[2] = {"Name", "Score"};
        for (int k = 0; k < 2; ++k) {
            clipped(all, starts[k], r.top, starts[k], r.top + header - 1, fancylistboxwhite);
            clipped(all, starts[k], r.top + header - 1, ends[k], r.top + header - 1, fancylistboxwhite);
            ref.text(starts[k] + 2, r.top + 2, names[k], ends[k], true, true, all);
        }
        for (int i = c.first, top = c.top; i < c.rows && top <= r.bottom; ++i, top += rowh) {
            const std::string texts[2] = {"Row " + std::to_string(i), std::to_string(i * 10)};
            for (int k = 0; k < 2; ++k) {
                if (i == c.selected)
                    clipped(below, starts[k], top, ends[k], top + rowh - 1, colours.get(GUI_COLOR_BODY));
                ref.text(starts[k] + 2, top + 2, texts[k], ends[k], false, false, below);
            }
        }
        ref.box(r.left, r.top, r.right, r.bottom, colours.get(GUI_COLOR_BORDER));
        expectscreen(ref, c.what);
    }
}

TEST_F(GuiFancyListbox, AFailingRowIsLoggedAndTheOutlineStillDrawn) {
    scene s(false);
    s.list.additem(std::make_unique<countedrow>(rowh, nullptr, true))->setcolumntext(0, "x");
    const int clips = display->getbackclipper().getcount();
    paint(s.list);
    EXPECT_TRUE(logged("gui_fancylistbox::wm_paint: caught exception."));
    EXPECT_EQ(display->getbackclipper().getcount(), clips);
    EXPECT_TRUE(is(20, 20, fancylistboxwhite));
    EXPECT_TRUE(is(220, 120, fancylistboxwhite));
}

TEST_F(GuiFancyListbox, TheLoaderMakesAListBoxAndItsRecordHoldsBarsAndColumns) {
    std::unique_ptr<gui_window> made = gui_createwindow(GUI_TYPE_FANCYLISTBOX);
    auto* fresh = dynamic_cast<gui_fancylistbox*>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->gettypename(), "Fancy ListBox");
    EXPECT_TRUE(fresh->getcachecells());
    EXPECT_FALSE(fresh->ismultiselect());
    EXPECT_EQ(fresh->getrowspacing(), 0);
    EXPECT_FALSE(fresh->ismovable());

    auto write = [](int columns, bool multi) {
        gui_window dialog;
        auto* list = static_cast<gui_fancylistbox*>(dialog.adopt(gui_createwindow(GUI_TYPE_FANCYLISTBOX)));
        list->init();
        dialog.addchild(list);
        liststest::skin(list->gethorzbar(), "hbar.brx");
        liststest::skin(list->getvertbar(), "vbar.brx");
        list->setidname("IDC_LIST");
        list->setrect(uti_rect(40, 40, 340, 240));
        list->setmultiselect(multi);
        for (int i = 0; i < columns; ++i) list->addcolumn(("Column " + std::to_string(i)).c_str(), 90 + 20 * i);
        list->layout();
        fancytest::asloaded(dialog);
        fancytest::asloaded(*list);
        liststest::barasloaded(list->gethorzbar());
        liststest::barasloaded(list->getvertbar());
        fio_archivenames names;
        liststest::scrollbarnames(names, "hbar.brx");
        liststest::scrollbarnames(names, "vbar.brx");
        return guitest::pack(dialog, names);
    };
    auto save = [](const mtools::ArchiveWriter& pack, const char* path) {
        mtools::ArchiveWriter title;
        title.add_archive("list.sre", pack);
        EXPECT_TRUE(title.save(path));
    };
    const mtools::ArchiveWriter pack = write(3, true);
    save(pack, "title.brx");
    fio_file file("title.brx|list.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&file), 0);
    auto* list = dynamic_cast<gui_fancylistbox*>(loaded.getchild("IDC_LIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ismultiselect());
    ASSERT_EQ(list->getcolumncount(), 3);
    EXPECT_STREQ(list->getcolumn(2)->getname().c_str(), "Column 2");
    EXPECT_EQ(list->getcolumn(2)->getwidth(), 130);
    EXPECT_TRUE(list->ishorzbarshown()); // 91 + 111 + 131 columns in 300
    EXPECT_EQ(list->getvertbar().getstep(), gui_fancylistbox::scrollstep);
    EXPECT_TRUE(list->getvertbar().getslider()->ismovable());
    EXPECT_EQ(list->getvertbar().getwidth(), 16);
    fio_archivenames names;
    guitest::packnames(file, names);
    list->gethorzbar().getslider()->setmovable(false); // as they were written
    list->getvertbar().getslider()->setmovable(false);
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(loaded, &names), pack.data(0)));

    // A record without columns ends in its count: a count the bytes cannot hold, or a column cut
    // short, fails the load.
    const mtools::Bytes good = write(0, false).data(0);
    const struct {
        int32_t count;
        int extra; // bytes of columns after the count
    } bad[] = {{-1, 0}, {1, 0}, {1000000, 0}, {2, 12}};
    for (const auto& b : bad) {
        mtools::Bytes bytes(good.begin(), good.end() - 4);
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(uint32_t(b.count) >> (8 * k)));
        bytes.insert(bytes.end(), size_t(b.extra), 0);
        mtools::ArchiveWriter p;
        p.add("RES.RC", bytes);
        save(p, "bad.brx");
        fio_file damaged("bad.brx|list.sre");
        gui_window again;
        EXPECT_EQ(again.loadtree(&damaged), -4) << "count " << b.count;
    }
}

// A list of 10,000 rows in a dialog that, like the game's dialogs, moves the selection with
// the arrow keys.
class GuiFancyListboxInput : public GuiListsInput {
protected:
    class owner : public liststest::recorder {
    public:
        gui_fancylistbox list;
        kjm_manager* input = nullptr;
        int update() override {
            const int key = input ? input->getlastnewkey() : 0;
            if (key != plat::key::down && key != plat::key::up) return 0;
            input->setlastnewkey(0);
            list.selectitem(list.getselectedindex() + (key == plat::key::down ? 1 : -1));
            return 0;
        }
    };
    void SetUp() override {
        GuiListsInput::SetUp();
        liststest::writescrollbarskin("hbar.brx", false, 15);
        liststest::writescrollbarskin("vbar.brx", true, 15);
        dialog.input = input.get();
        dialog.setrect(uti_rect(20, 20, 300, 220));
        desktop().addchild(&dialog);
        gui_fancylistbox& list = dialog.list;
        list.init();
        dialog.addchild(&list);
        liststest::skin(list.gethorzbar(), "hbar.brx");
        liststest::skin(list.getvertbar(), "vbar.brx");
        // On the screen 30..270 x 30..190; its client area, where the bars sit, one further in.
        list.setrect(uti_rect(10, 10, 250, 170));
        list.addcolumn("Name", 120);
        list.addcolumn("Score", 80);
        for (int i = 0; i < 10000; ++i) list.additem(("Row " + std::to_string(i)).c_str());
        mouse(300, 230);
        frame();
    }
    void TearDown() override {
        desktop().removechild(&dialog);
        // The scroll bars give their pictures back to the sprite manager, which goes next.
        made.reset();
        GuiListsInput::TearDown();
    }
    int position() { return dialog.list.getvertbar().getslider()->getposition(); }

    std::unique_ptr<owner> made = std::make_unique<owner>();
    owner& dialog = *made;
};

TEST_F(GuiFancyListboxInput, TheMouseSelectsRowsAndTheScrollBarScrollsThem) {
    gui_fancylistbox& list = dialog.list;
    EXPECT_TRUE(list.isvertbarshown());
    EXPECT_EQ(list.getvertbar().getslider()->getmaximum(), wholerow(10000 * rowh - 146));
    click(60, 30 + header + 2 * rowh + 5);
    EXPECT_EQ(list.getselectedindex(), 2);
    EXPECT_EQ(dialog.codes(), (std::vector<int>{GUI_CMD_LISTCLICKED, GUI_CMD_SELCHANGED}));
    // The bar's lower arrow (on the screen at 254..270 x 173..189) held down.
    mouse(262, 180);
    button(true);
    frame(4);
    button(false);
    frame();
    EXPECT_EQ(position() % gui_fancylistbox::scrollstep, 0);
    EXPECT_GE(position(), 3 * gui_fancylistbox::scrollstep);
    // A press at the end of the slider's travel shows the last rows; the last row is pressed.
    click(262, 171);
    EXPECT_EQ(position(), wholerow(10000 * rowh - 146));
    // The rows start at 44 on the screen: the last spans 174..187, the view ends at 190.
    click(60, 30 + 153);
    EXPECT_EQ(list.getselectedindex(), 9999);
    mouse(300, 230);
    frame();
    // Its fill fills the row, under "Row 9999"; below it the view is empty.
    EXPECT_TRUE(is(140, 185, list.getactivecolors().get(GUI_COLOR_BODY)));
    EXPECT_FALSE(is(140, 188, list.getactivecolors().get(GUI_COLOR_BODY)));
}

// The arrows move the rows by pixels while held; let go, the rows settle on a row's top in the
// way they went, so no row is left cut under the header. The slider stays where it is put.
TEST_F(GuiFancyListboxInput, AnArrowLetGoLeavesAWholeRowUnderTheHeader) {
    gui_fancylistbox& list = dialog.list;
    gui_fancyslider& slider = *list.getvertbar().getslider();
    // The arrows on the screen: the upper at 254..270 x 31..47, the lower at 173..189.
    auto arrow = [&](bool down, int frames) {
        mouse(262, down ? 180 : 38);
        button(true);
        frame(frames);
        button(false);
        frame(2);
    };
    const struct {
        const char* what;
        int from;
        bool down;
        int frames;
        int at;
    } cases[] = {
        {"a click down", 0, true, 1, rowh},
        {"another", rowh, true, 1, 2 * rowh},
        {"a click up", 2 * rowh, false, 1, rowh},
        {"up from a row dragged half out", 5 * rowh + 7, false, 1, 5 * rowh},
        {"down from a row dragged half out", 5 * rowh + 7, true, 1, 6 * rowh},
        {"up at the top", 0, false, 1, 0},
        {"down at the end", wholerow(10000 * rowh - 146), true, 1, wholerow(10000 * rowh - 146)},
    };
    for (const auto& c : cases) {
        slider.setposition(c.from);
        list.layout();
        arrow(c.down, c.frames);
        EXPECT_EQ(slider.getposition(), c.at) << c.what;
    }
    // Held for frames, 5 pixels a frame: on to a row's top past them, or back to one before.
    slider.setposition(0);
    arrow(true, 9);
    EXPECT_EQ(slider.getposition() % rowh, 0);
    EXPECT_GE(slider.getposition(), 9 * gui_fancylistbox::scrollstep);
    EXPECT_LT(slider.getposition(), 10 * gui_fancylistbox::scrollstep + rowh);
    slider.setposition(20 * rowh);
    arrow(false, 5);
    EXPECT_EQ(slider.getposition() % rowh, 0);
    EXPECT_LE(slider.getposition(), 20 * rowh - 5 * gui_fancylistbox::scrollstep);
    EXPECT_GT(slider.getposition(), 20 * rowh - 6 * gui_fancylistbox::scrollstep - rowh);
    slider.setposition(5 * rowh + 7);
    frame(3);
    EXPECT_EQ(slider.getposition(), 5 * rowh + 7) << "a position set stays";
}

TEST_F(GuiFancyListboxInput, TheDownArrowMovesTheSelectionAndTheViewFollowsIt) {
    gui_fancylistbox& list = dialog.list;
    EXPECT_EQ(list.getselectedindex(), 0);
    for (int i = 0; i < 15; ++i) key(plat::key::down);
    EXPECT_EQ(list.getselectedindex(), 15);
    // Row 15 whole in view, from a row's top: on the screen 174..187 of a view ending at 190.
    EXPECT_EQ(position(), wholerow(16 * rowh - 146));
    frame();
    const uint32_t fill = list.getactivecolors().get(GUI_COLOR_BODY);
    EXPECT_TRUE(is(140, 185, fill));
    EXPECT_FALSE(is(140, 185 - rowh, fill));
    key(plat::key::up);
    EXPECT_EQ(list.getselectedindex(), 14);
    EXPECT_EQ(position(), wholerow(16 * rowh - 146));
}
