// The icon list: the grid and its scroll bar for lists of none, one, a page and ten thousand
// icons, presses that select and scroll, painting against references worked out pixel by
// pixel, records, and selection by the scripted mouse and keys through the window system.
#include <memory>
#include <string>

#include "gui/gui_createwindow.h"
#include "gui/gui_fancyiconlist.h"
#include "gui_lists.h"
#include "gui_pack.h"

using liststest::kback;
using liststest::Reference;

namespace {

constexpr int iconside = 24; // the pictures' frames; the sprites measure one more
constexpr uint32_t white = 0xffffff;

uint32_t iconcolour(int i) { return guitest::rgb(8 + 8 * (i % 30), 4 + 4 * (i * 7 % 62), 8 + 8 * (i * 3 % 30)); }

} // namespace

class GuiFancyIconList : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        liststest::writescrollbarskin("bar.brx", true, 15);
        for (int i = 0; i < picturecount; ++i) {
            const std::string name = "icon" + std::to_string(i) + ".s16";
            ASSERT_TRUE(fancytest::solid(iconside, iconside, iconcolour(i)).save(name));
            pictures[i] = sprites->loadsprite(name.c_str(), 0, nullptr);
            ASSERT_NE(pictures[i], nullptr);
        }
    }
    // A list of 150 x 100 at (20, 20) of a parent, cells of 32 x 32, n icons; with a skinned
    // scroll bar 16 wide, or one without pictures (no width).
    struct scene {
        liststest::recorder parent;
        gui_fancyiconlist list;
        scene(GuiFancyIconList& t, int n, bool skinned, int cell = 32) {
            parent.setrect(uti_rect(0, 0, screenw, screenh));
            list.init();
            parent.addchild(&list);
            if (skinned) liststest::skin(list.getscrollbar(), "bar.brx");
            list.setrect(uti_rect(20, 20, 170, 120));
            list.setcellsize(cell, cell);
            for (int i = 0; i < n; ++i) list.addicon(t.pictures[i % picturecount]);
            list.layout();
        }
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

    static constexpr int picturecount = 16;
    spr_sprite* pictures[picturecount] = {};
};

TEST_F(GuiFancyIconList, TheGridFillsTheListAndTheScrollBarShowsOnlyWhenIconsDoNotFit) {
    const struct {
        int icons, cell, width;
        int columns, rows, visible;
        bool bar;
        int maximum; // of the scroll range: the rows that can be scrolled past
    } cases[] = {
        {0, 32, 150, 4, 3, 12, false, 0},
        {1, 32, 150, 4, 3, 12, false, 0},
        {12, 32, 150, 4, 3, 12, false, 0}, // a page: 132 usable pixels give 4 columns
        {13, 32, 150, 4, 3, 12, true, 1},
        {10000, 32, 150, 4, 3, 12, true, 2500 - 3},
        {10001, 32, 150, 4, 3, 12, true, 2501 - 3},
        {13, 200, 150, 0, 0, 0, false, 0}, // a cell wider than the list: nothing shows
        {13, 0, 150, 0, 0, 0, false, 0},   // no cell size
        {13, 32, 10, 0, 3, 0, false, 0},   // no usable width
    };
    for (const auto& c : cases) {
        scene s(*this, c.icons, true, c.cell);
        s.list.setsize(c.width, 100);
        const std::string what = std::to_string(c.icons) + " icons of " + std::to_string(c.cell);
        EXPECT_EQ(s.list.getcolumns(), c.columns) << what;
        EXPECT_EQ(s.list.getrows(), c.rows) << what;
        EXPECT_EQ(s.list.getvisiblecells(), c.visible) << what;
        EXPECT_EQ(s.list.isscrollbarshown(), c.bar) << what;
        EXPECT_EQ(s.list.getscrollbar().getslider()->getmaximum(), c.maximum) << what;
        if (c.bar) {
            const uti_rect r = s.list.getscrollbar().getrect();
            EXPECT_EQ(r.left, 150 - 16 - 2);
            EXPECT_EQ(r.top, 2);
            EXPECT_EQ(r.right - r.left, 16);
            EXPECT_EQ(r.bottom - r.top, 96);
        }
        // Scrolled to the end and laid out with fewer icons again, it shows from the top.
        s.list.getscrollbar().getslider()->setposition(c.maximum);
        s.list.clearicons();
        s.list.layout();
        EXPECT_EQ(s.list.getscrollposition(), 0) << what;
        EXPECT_FALSE(s.list.isscrollbarshown());
    }
}

TEST_F(GuiFancyIconList, APressSelectsTheCellUnderItAndScrollsItsRowIntoView) {
    scene s(*this, 13, true);
    s.list.getscrollbar().getslider()->setposition(1);
    paint(s.list); // the grid's origin: (132 - 128) / 2, (100 - 96) / 2
    EXPECT_EQ(s.list.getorigin().x, 2);
    EXPECT_EQ(s.list.getorigin().y, 2);
    const struct {
        int x, y, selection;
    } presses[] = {
        {2 + 32 + 5, 2 + 5, 5},        // row 0 on the screen is row 1 of the icons
        {2 + 5, 2 + 64 + 5, 12},       // the last icon
        {2 + 128 + 1, 2 + 64 + 5, 12}, // right of the last column, past the last icon: clamped
        {2 + 96 + 5, 2 + 32 + 5, 11},
    };
    for (const auto& p : presses) {
        s.parent.commands.clear();
        s.list.lbuttondown(p.x, p.y);
        EXPECT_EQ(s.list.getselection(), p.selection) << p.x << "," << p.y;
        EXPECT_EQ(s.parent.codes(), std::vector<int>{GUI_CMD_SELCHANGED});
        EXPECT_EQ(s.list.getscrollposition(), 1);
    }
    // A selection above the view scrolls up to its row; one past the end is the last icon.
    s.list.setselection(0);
    s.list.scrolltoselection();
    EXPECT_EQ(s.list.getscrollposition(), 0);
    s.list.setselection(400);
    s.list.scrolltoselection();
    EXPECT_EQ(s.list.getselection(), 12);
    EXPECT_EQ(s.list.getscrollposition(), 1); // row 3 shows at the bottom
    s.list.setselection(-7);
    s.list.scrolltoselection();
    EXPECT_EQ(s.list.getselection(), 0);

    // Without a cell size a press does nothing.
    s.list.setcellsize(0, 0);
    s.list.layout();
    s.parent.commands.clear();
    s.list.lbuttondown(10, 10);
    EXPECT_TRUE(s.parent.commands.empty());
    EXPECT_EQ(s.list.getselection(), 0);
    // The scroll bar's moves repaint the list.
    s.list.setdirty(0);
    s.list.oncommand(&s.list.getscrollbar(), GUI_CMD_MOVED, 0);
    EXPECT_EQ(s.list.getdirty(), gui_repaintframes);
}

TEST_F(GuiFancyIconList, AListPaintsItsCellsAndIconsFromTheScrollPosition) {
    const struct {
        const char* what;
        int icons, selection, position, cell;
    } cases[] = {
        {"empty", 0, 0, 0, 32},     {"partly filled", 5, 2, 0, 32}, {"a page", 12, 11, 0, 32},
        {"scrolled", 13, 6, 1, 32}, {"no cell size", 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        scene s(*this, c.icons, false, c.cell);
        s.list.setselection(c.selection);
        s.list.getscrollbar().getslider()->setposition(c.position);
        paint(s.list);
        Reference ref(screenw, screenh, kback);
        ref.filledbox(20, 20, 170, 120, 0, white);
        if (c.cell) {
            // Without pictures the scroll bar has no width; shown, it still takes its margin.
            const int area = s.list.isscrollbarshown() ? 148 : 150;
            const int x0 = 20 + (area - 128) / 2, y0 = 20 + 2;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column) {
                    const int index = (c.position + row) * 4 + column;
                    const int l = x0 + 32 * column, t = y0 + 32 * row;
                    ref.filledbox(l, t, l + 31, t + 31, 0, index == c.selection ? white : 0);
                    if (index >= c.icons) continue;
                    ref.fill(l, t, l + iconside - 1, t + iconside - 1, iconcolour(index % picturecount));
                    if (index == c.selection) ref.box(l, t, l + 31, t + 31, white);
                }
        }
        expectscreen(ref, c.what);
    }
}

TEST_F(GuiFancyIconList, TheLoaderMakesAnIconListAndItsRecordHoldsTheScrollBar) {
    std::unique_ptr<gui_window> made = gui_createwindow(GUI_TYPE_FANCYICONLIST);
    auto* fresh = dynamic_cast<gui_fancyiconlist*>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->gettypename(), "IconList");
    EXPECT_EQ(fresh->getcolumns(), 1);
    EXPECT_EQ(fresh->getrows(), 1);
    EXPECT_EQ(fresh->getvisiblecells(), 1);
    EXPECT_EQ(fresh->getcellwidth(), 0);
    EXPECT_EQ(fresh->getselection(), 0);

    mtools::Bytes first;
    {
        gui_window dialog;
        auto* list = static_cast<gui_fancyiconlist*>(dialog.adopt(gui_createwindow(GUI_TYPE_FANCYICONLIST)));
        list->init();
        dialog.addchild(list);
        liststest::skin(list->getscrollbar(), "bar.brx");
        list->setidname("IDC_ICONLIST");
        list->setrect(uti_rect(40, 40, 240, 140));
        list->layout();
        fancytest::asloaded(dialog);
        fancytest::asloaded(*list);
        liststest::barasloaded(list->getscrollbar());
        fio_archivenames names;
        liststest::scrollbarnames(names, "bar.brx");
        mtools::ArchiveWriter pack = guitest::pack(dialog, names);
        first = pack.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("icons.sre", pack);
        ASSERT_TRUE(title.save("title.brx"));
    }
    fio_file pack("title.brx|icons.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    auto* list = dynamic_cast<gui_fancyiconlist*>(loaded.getchild("IDC_ICONLIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getscrollbar().getwidth(), 16);
    EXPECT_TRUE(list->getscrollbar().getslider()->ismovable());
    EXPECT_EQ(list->getscrollbar().getchildcount(), 3);
    // Cell size and icons are not stored: an empty list with nothing to scroll.
    EXPECT_EQ(list->getcellwidth(), 0);
    EXPECT_FALSE(list->isscrollbarshown());
    fio_archivenames names;
    guitest::packnames(pack, names);
    list->getscrollbar().getslider()->setmovable(false); // as it was written
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(loaded, &names), first));

    // A record cut inside the scroll bar's part fails to load.
    mtools::Bytes cut(first.begin(), first.end() - 40);
    mtools::ArchiveWriter shortpack;
    shortpack.add("RES.RC", cut);
    mtools::ArchiveWriter title;
    title.add_archive("icons.sre", shortpack);
    ASSERT_TRUE(title.save("short.brx"));
    fio_file damaged("short.brx|icons.sre");
    gui_window again;
    EXPECT_LT(again.loadtree(&damaged), 0);
}

// An icon list of 10,000 icons in a dialog that, like the game's powerup window, moves the
// selection with the arrow keys.
class GuiFancyIconListInput : public GuiListsInput {
protected:
    class owner : public liststest::recorder {
    public:
        gui_fancyiconlist list;
        kjm_manager* input = nullptr;
        int update() override {
            const int key = input ? input->getlastnewkey() : 0;
            const int step = key == plat::key::down    ? list.getcolumns()
                             : key == plat::key::up    ? -list.getcolumns()
                             : key == plat::key::right ? 1
                             : key == plat::key::left  ? -1
                                                       : 0;
            if (!step) return 0;
            input->setlastnewkey(0);
            list.setselection(list.getselection() + step);
            list.scrolltoselection();
            list.setdirty(gui_repaintframes);
            return 0;
        }
    };
    void SetUp() override {
        GuiListsInput::SetUp();
        liststest::writescrollbarskin("bar.brx", true, 15);
        ASSERT_TRUE(fancytest::solid(iconside, iconside, iconcolour(3)).save("icon.s16"));
        picture = sprites->loadsprite("icon.s16", 0, nullptr);
        dialog.input = input.get();
        dialog.setrect(uti_rect(20, 20, 260, 200));
        desktop().addchild(&dialog);
        dialog.list.init();
        dialog.addchild(&dialog.list);
        liststest::skin(dialog.list.getscrollbar(), "bar.brx");
        dialog.list.setrect(uti_rect(10, 10, 160, 110)); // on the screen 30..180 x 30..130
        dialog.list.setcellsize(32, 32);
        for (int i = 0; i < 10000; ++i) dialog.list.addicon(picture);
        dialog.list.layout();
        mouse(300, 230);
        frame(); // the grid's origin on the screen: (32, 32)
    }
    void TearDown() override {
        desktop().removechild(&dialog);
        // The scroll bars give their pictures back to the sprite manager, which goes next.
        made.reset();
        GuiListsInput::TearDown();
    }
    // The screen point inside a cell of the view.
    static int cellx(int column) { return 32 + 32 * column + 28; }
    static int celly(int row) { return 32 + 32 * row + 28; }
    bool framed(int column, int row) { return is(cellx(column) + 3, celly(row) - 10, white); }

    std::unique_ptr<owner> made = std::make_unique<owner>();
    owner& dialog = *made;
    spr_sprite* picture = nullptr;
};

TEST_F(GuiFancyIconListInput, TheMouseSelectsIconsAndTheScrollBarScrollsThem) {
    gui_fancyiconlist& list = dialog.list;
    click(cellx(2), celly(1));
    EXPECT_EQ(list.getselection(), 6);
    EXPECT_EQ(dialog.codes(), std::vector<int>{GUI_CMD_SELCHANGED});
    mouse(300, 230);
    frame();
    EXPECT_TRUE(framed(2, 1));
    EXPECT_FALSE(framed(1, 1));

    // The bar's lower arrow (on the screen at 162..178 x 114..130) held for five frames.
    mouse(170, 122);
    button(true);
    frame(5);
    button(false);
    frame();
    const int scrolled = list.getscrollposition();
    EXPECT_GE(scrolled, 4);
    EXPECT_LE(scrolled, 6);
    click(cellx(0), celly(0));
    EXPECT_EQ(list.getselection(), scrolled * 4);

    // A press at the end of the slider's travel scrolls to the last rows.
    click(170, 32 + 80);
    EXPECT_EQ(list.getscrollposition(), 2500 - 3);
    click(cellx(3), celly(2));
    EXPECT_EQ(list.getselection(), 9999);
    mouse(300, 230);
    frame();
    EXPECT_TRUE(framed(3, 2));
}

TEST_F(GuiFancyIconListInput, ArrowKeysMoveTheSelectionAndTheViewFollows) {
    gui_fancyiconlist& list = dialog.list;
    for (int i = 0; i < 5; ++i) key(plat::key::down);
    EXPECT_EQ(list.getselection(), 20);
    EXPECT_EQ(list.getscrollposition(), 3); // row 3 came in at the top, rows 4 and 5 below it
    key(plat::key::right);
    key(plat::key::right);
    EXPECT_EQ(list.getselection(), 22);
    frame();
    EXPECT_TRUE(framed(2, 2));
    for (int i = 0; i < 6; ++i) key(plat::key::up);
    EXPECT_EQ(list.getselection(), 0);
    EXPECT_EQ(list.getscrollposition(), 0);
    key(plat::key::left);
    EXPECT_EQ(list.getselection(), 0); // the first icon stays the first
}
