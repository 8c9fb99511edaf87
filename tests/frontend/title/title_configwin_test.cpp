// The display window: the drivers, modes and 3D devices the display found, the stored ones
// selected; OK stores the choice, Cancel or a choice without a mode stores nothing; reopening
// reads the stored display values again and keeps the last player held in memory.
#include <cstring>

#include "frontend/title_configwin.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_types.h"
#include "title_fixture.h"

namespace {

using app_test::regkey;

// Sixteen bytes that all differ, so a GUID stored short or in another byte order fails the
// comparison after OK.
constexpr plat::VideoGuid secondguid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Runs the display window against two made-up display drivers and checks both what it lists and
// what it stores. SetUp only describes the drivers, so a test can write settings first; open()
// then starts the program and builds the window from its config. choose() and press() hand
// notifications straight to the window, so a test needs no frames between steps. close() undoes
// open(), which lets one test run the program several times over the same store.
class TitleConfigWin : public title_test::TitleTest {
protected:
    void SetUp() override {
        title_test::TitleTest::SetUp();
        // The primary driver offers modes below the game's smallest; the second has no 3D.
        plat::DriverInfo primary;
        primary.name = "display";
        primary.description = "Primary display";
        // Two of these four reach the list: 640 x 480 is too small, and 800 x 600 x 8 is dropped
        // although that size is listed at 16 bits. That leaves 800 x 600 x 16 as row 0 and 1024 x
        // 768 x 32 as row 1.
        primary.modes = {{640, 480, 16}, {800, 600, 8}, {800, 600, 16}, {1024, 768, 32}};
        primary.devices3d = {{"Rasterizer", "Software", plat::device3d_hal_guid}};
        plat::DriverInfo second;
        second.has_guid = true;
        second.guid = secondguid;
        second.name = "side";
        second.description = "Second display";
        // The first mode is also the primary driver's, the second is not, so row 1 here can only
        // have come from this driver.
        second.modes = {{800, 600, 16}, {1280, 1024, 16}};
        plat::video().config().drivers = {primary, second};
    }
    void TearDown() override {
        close();
        title_test::TitleTest::TearDown();
    }
    void open(const char* commandline = "") {
        start(20, commandline);
        window = std::make_unique<title_configwin>(app->getconfig());
        ASSERT_EQ(window->init(), 0);
        ASSERT_EQ(window->show(), 0);
        // list() and box() dereference their casts unchecked, so the names they are used with are
        // checked here first.
        for (const char* name : {"IDC_2DLIST", "IDC_LIST", "IDC_3DLIST"})
            ASSERT_NE(dynamic_cast<gui_fancylistbox*>(window->getchild(name)), nullptr) << name;
        for (const char* name : {"IDC_CHECK", "IDC_HIGHDETAILCHECK"})
            ASSERT_NE(dynamic_cast<gui_fancycheckbox*>(window->getchild(name)), nullptr) << name;
    }
    // The window leaves the desktop while there still is one, and the program goes before the
    // screen because its state machine was given a plain pointer to that screen. A second call
    // does nothing harmful: TearDown calls this again after tests that have closed already.
    void close() {
        if (app && desktop() && window) desktop()->removechild(window.get());
        window.reset();
        app.reset();
        screen.reset();
        fio_globalarchive().close();
    }
    gui_fancylistbox& list(const char* name) const { return *dynamic_cast<gui_fancylistbox*>(window->getchild(name)); }
    gui_fancycheckbox& box(const char* name) const { return *dynamic_cast<gui_fancycheckbox*>(window->getchild(name)); }
    // The rows' texts, the selected one marked with a star.
    std::string rows(const char* name) const {
        // Each row ends in a semicolon, so an empty list gives an empty string and one comparison
        // covers order, count and selection.
        std::string out;
        gui_fancylistbox& l = list(name);
        for (int i = 0; i < l.getitemcount(); ++i)
            out += std::string(l.getitem(i)->isselected() ? "*" : "") + l.getitem(i)->getcolumntext(0).c_str() + ";";
        return out;
    }
    // The selection is set first, because the window reads it when the notification arrives and
    // refills the lists that depend on it.
    void choose(const char* name, int row) {
        list(name).selectitem(row);
        window->oncommand(&list(name), GUI_CMD_SELCHANGED, 0);
    }
    void press(const char* button) { window->oncommand(window->getchild(button), GUI_CMD_CLICK, 0); }
    // Call it before open(), so that the program starts with this mode as the stored one.
    void storemode(uint32_t w, uint32_t h, uint32_t bpp) {
        store->set_dword(regkey, "ScreenXRes", w);
        store->set_dword(regkey, "ScreenYRes", h);
        store->set_dword(regkey, "ScreenColorDepth", bpp);
    }

    std::unique_ptr<title_configwin> window;
};

TEST_F(TitleConfigWin, OnlyTheGameModesOfTheChosenDriverAreListedWithTheStoredOnesSelected) {
    storemode(1024, 768, 32);
    open();
    EXPECT_EQ(rows("IDC_2DLIST"), "*display (Primary display);side (Second display);");
    EXPECT_EQ(rows("IDC_LIST"), "800 x 600 x 16;*1024 x 768 x 32;");
    EXPECT_EQ(rows("IDC_3DLIST"), "*Rasterizer (Software);");
    frames(20);
    picture("display.png");
    // Another driver: its modes at once, none selected when it does not offer the stored one.
    choose("IDC_2DLIST", 1);
    EXPECT_EQ(rows("IDC_LIST"), "800 x 600 x 16;1280 x 1024 x 16;");
    EXPECT_EQ(rows("IDC_3DLIST"), "");
    // The star comes back although the other driver's list had no selection: rows are matched with
    // the stored mode, not with the last one picked.
    choose("IDC_2DLIST", 0);
    EXPECT_EQ(rows("IDC_LIST"), "800 x 600 x 16;*1024 x 768 x 32;");
}

TEST_F(TitleConfigWin, OkStoresTheChoiceWhichTheNextOpeningShowsAgain) {
    open();
    // The driver has to be chosen before the mode, since that refills the mode list; row 1 is then
    // 1280 x 1024 x 16 and not 1024 x 768 x 32.
    choose("IDC_2DLIST", 1);
    choose("IDC_LIST", 1);
    box("IDC_CHECK").setstate(0);
    box("IDC_HIGHDETAILCHECK").setstate(1);
    press("IDC_OK");
    EXPECT_EQ(window->getslidecounter() != 0 || window->getparent() == nullptr, true) << "on its way out";
    reopensettings();
    EXPECT_EQ(store->get_dword(regkey, "ScreenXRes"), std::optional<uint32_t>(1280));
    EXPECT_EQ(store->get_dword(regkey, "ScreenYRes"), std::optional<uint32_t>(1024));
    EXPECT_EQ(store->get_dword(regkey, "ScreenColorDepth"), std::optional<uint32_t>(16));
    EXPECT_EQ(store->get_dword(regkey, "FullScreen"), std::optional<uint32_t>(0));
    EXPECT_EQ(store->get_dword(regkey, "DetailLevel"), std::optional<uint32_t>(1));
    const auto guid2d = store->get_binary(regkey, "2DDriverGUID");
    ASSERT_TRUE(guid2d && guid2d->size() == 16);
    EXPECT_EQ(std::memcmp(guid2d->data(), secondguid.data(), 16), 0);
    // A driver without 3D devices: all zero, which starts without 3D.
    const auto guid3d = store->get_binary(regkey, "3DDriverGUID");
    ASSERT_TRUE(guid3d && guid3d->size() == 16);
    EXPECT_EQ(std::string(guid3d->begin(), guid3d->end()), std::string(16, '\0'));
    close();
    // A new program and a new window, so what they show can only come from the store.
    open();
    EXPECT_EQ(rows("IDC_2DLIST"), "display (Primary display);*side (Second display);");
    EXPECT_EQ(rows("IDC_LIST"), "800 x 600 x 16;*1280 x 1024 x 16;");
    EXPECT_EQ(box("IDC_CHECK").getstate(), 0);
    EXPECT_EQ(box("IDC_HIGHDETAILCHECK").getstate(), 1);
}

TEST_F(TitleConfigWin, CancelOrAChoiceWithoutAModeLeavesTheStoreAsItWas) {
    storemode(1024, 768, 32);
    open();
    // Saving once first puts the config's own values into the settings, so a later difference can
    // only come from the window.
    app->getconfig().save();
    const std::string before = readsettings();
    ASSERT_FALSE(before.empty());
    // Cancel after changing everything.
    choose("IDC_2DLIST", 1);
    choose("IDC_LIST", 0);
    box("IDC_CHECK").setstate(0);
    press("IDC_CANCEL");
    EXPECT_EQ(readsettings(), before);
    // The second driver does not offer the stored mode: OK without choosing one stores nothing.
    window->refresh();
    EXPECT_EQ(rows("IDC_LIST"), "800 x 600 x 16;*1024 x 768 x 32;") << "the stored values again";
    EXPECT_EQ(box("IDC_CHECK").getstate(), 1);
    choose("IDC_2DLIST", 1);
    // Changed as well, to show that OK without a mode holds back the tick boxes too, not just the
    // mode.
    box("IDC_HIGHDETAILCHECK").setstate(0);
    press("IDC_OK");
    EXPECT_EQ(readsettings(), before);
}

TEST_F(TitleConfigWin, FullScreenAndDetailAreStoredAsZeroOrOne) {
    struct Case {
        uint32_t fullscreen, detail; // stored before
        int fullchecked, detailchecked;
    };
    // Any non-zero full screen value here ticks its box, but only a detail of exactly 1 does: 7
    // and 5 show as ticked and not ticked, and OK then stores them as 1 and 0.
    for (const Case c : {Case{7, 5, 1, 0}, Case{0, 1, 0, 1}, Case{1, 0, 1, 0}}) {
        SCOPED_TRACE(c.fullscreen * 10 + c.detail);
        store->set_dword(regkey, "FullScreen", c.fullscreen);
        store->set_dword(regkey, "DetailLevel", c.detail);
        open();
        EXPECT_EQ(box("IDC_CHECK").getstate(), c.fullchecked);
        EXPECT_EQ(box("IDC_HIGHDETAILCHECK").getstate(), c.detailchecked);
        press("IDC_OK");
        reopensettings();
        EXPECT_EQ(store->get_dword(regkey, "FullScreen"), std::optional<uint32_t>(c.fullchecked));
        EXPECT_EQ(store->get_dword(regkey, "DetailLevel"), std::optional<uint32_t>(c.detailchecked));
        close();
    }
}

// "/WINDOW" puts this run in a window whatever is stored: the box is not ticked over a window,
// and OK stores what it shows.
TEST_F(TitleConfigWin, InARunThatWindowPutInAWindowFullScreenIsNotTicked) {
    // The switch counts in either case and after another option; the empty line is the
    // counter-check, where the stored 1 shows as ticked.
    for (const char* line : {"/WINDOW", "/NOFPS /window", ""}) {
        SCOPED_TRACE(line);
        // Written anew in each round, because OK in a forced window has just stored 0.
        store->set_dword(regkey, "FullScreen", 1);
        open(line);
        const bool forced = *line != 0;
        EXPECT_EQ(app->iswindowforced(), forced);
        EXPECT_EQ(box("IDC_CHECK").getstate(), forced ? 0 : 1);
        press("IDC_OK");
        reopensettings();
        EXPECT_EQ(store->get_dword(regkey, "FullScreen"), std::optional<uint32_t>(forced ? 0 : 1));
        close();
    }
}

TEST_F(TitleConfigWin, OpeningKeepsThePlayerSelectedSinceTheLastSave) {
    store->set_string(regkey, "LastPlayer", "P00000.PLR");
    open();
    // Changed in memory only; the store still says P00000.PLR when refresh() reads the display
    // values again, and OK then writes the new name.
    app->getconfig().setlastplayer("P00001.PLR");
    window->refresh();
    EXPECT_STREQ(app->getconfig().getlastplayer().c_str(), "P00001.PLR");
    press("IDC_OK");
    reopensettings();
    EXPECT_EQ(store->get_string(regkey, "LastPlayer"), std::optional<std::string>("P00001.PLR"));
}

} // namespace
