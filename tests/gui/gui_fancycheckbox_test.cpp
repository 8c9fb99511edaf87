// Fancy check boxes: the shown button follows the state, a click toggles and tells the parent,
// the text beside the button, records, skin containers and shared pictures.
#include "engine/fio/fio_file.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_window_desktop.h"
#include "gui_fancy.h"
#include "gui_pack.h"
#include "gui_probe.h"

using fancytest::statecolour;

namespace {

// A dialog that records what its controls tell it.
class listener : public gui_probe {
public:
    listener() : gui_probe("dialog") {}
    int oncommand(gui_window* sender, int code, int) override {
        commands.push_back({sender, code});
        return 0;
    }
    std::vector<std::pair<gui_window*, int>> commands;
};

// The on button's pictures are those of the off button one state along, so the two differ.
constexpr int onshift = 1;

} // namespace

class GuiFancyCheckbox : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mtools::ArchiveWriter skin;
        skin.add_archive("off.brx", fancytest::buttonpack(14, 14));
        skin.add_archive("on.brx", fancytest::buttonpack(14, 14, {0, 1, 2, 3}, onshift));
        ASSERT_TRUE(skin.save("check.brx"));
    }
    static void loadskin(gui_fancycheckbox& box) {
        fio_file skin("check.brx");
        ASSERT_EQ(box.loadskin(&skin), 0);
    }
    // The button a press and release on it would click, as the window system does it.
    static void clickshown(gui_fancycheckbox& box) {
        gui_fancybutton& b = box.getshownbutton();
        b.lbuttondown(3, 3);
        b.lbuttonup(3, 3);
        b.click(3, 3);
    }
};

TEST_F(GuiFancyCheckbox, ALoadedBoxShowsTheButtonOfItsStateAndClickingItToggles) {
    mtools::Bytes first;
    {
        gui_window dialog;
        auto* box = static_cast<gui_fancycheckbox*>(dialog.adopt(std::make_unique<gui_fancycheckbox>()));
        box->init();
        dialog.addchild(box);
        box->setidname("IDC_CHECK");
        box->settext("Full screen");
        box->setrect(uti_rect(16, 16, 200, 32));
        loadskin(*box);
        box->setstate(1);
        for (gui_window* w :
             {static_cast<gui_window*>(&dialog), static_cast<gui_window*>(box),
              static_cast<gui_window*>(&box->getonbutton()), static_cast<gui_window*>(&box->getoffbutton())})
            fancytest::asloaded(*w);
        fio_archivenames names;
        const char* states[] = {"normal", "dep", "inactive", "over"};
        for (const char* b : {"on", "off"})
            for (const char* s : states)
                names.add((std::string("check.brx|") + b + ".brx|" + s + ".s16").c_str(),
                          (std::string(b) + "_" + s + ".s16").c_str());
        mtools::ArchiveWriter pack = guitest::pack(dialog, names);
        first = pack.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("config.sre", pack);
        ASSERT_TRUE(title.save("title.brx"));
    }
    fio_file pack("title.brx|config.sre");
    listener dialog;
    ASSERT_EQ(dialog.loadtree(&pack), 0);
    auto* box = static_cast<gui_fancycheckbox*>(dialog.getchild("IDC_CHECK"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getstate(), 1);
    ASSERT_EQ(box->getchildcount(), 1);
    EXPECT_EQ(box->getchildren()[0], &box->getonbutton());
    EXPECT_EQ(fancytest::firstpixel(box->getonbutton().getsprite(GUI_FANCY_NORMAL)), statecolour[onshift]);
    fio_archivenames names;
    guitest::packnames(pack, names);
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(dialog, &names), first));

    // Clicking the shown button: off, the off button shown, the dialog told once.
    clickshown(*box);
    EXPECT_EQ(box->getstate(), 0);
    ASSERT_EQ(box->getchildcount(), 1);
    EXPECT_EQ(box->getchildren()[0], &box->getoffbutton());
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0], std::make_pair(static_cast<gui_window*>(box), int(GUI_CMD_CLICK)));
    EXPECT_GE(dialog.getdirty(), 2);
    // And back, by a click on the box itself.
    box->click(0, 0);
    EXPECT_EQ(box->getstate(), 1);
    EXPECT_EQ(box->getchildren()[0], &box->getonbutton());
    EXPECT_EQ(dialog.commands.size(), 2u);
    // A release away from the button is no click.
    gui_fancybutton& on = box->getshownbutton();
    on.lbuttondown(3, 3);
    on.mousemove(60, 3);
    on.lbuttonup(60, 3);
    on.click(60, 3);
    EXPECT_EQ(box->getstate(), 1);
    EXPECT_EQ(dialog.commands.size(), 2u);
}

TEST_F(GuiFancyCheckbox, TheTextSitsBesideTheButtonAndTheBoxSizesToBoth) {
    gui_window_desktop root;
    root.setrect(uti_rect(0, 0, screenw, screenh));
    gui_probe dialog("dialog"), other("other");
    dialog.setrect(uti_rect(20, 20, 300, 200));
    other.setrect(uti_rect(0, 210, 10, 220));
    root.addchild(&dialog);
    gui_fancycheckbox box;
    box.init();
    dialog.addchild(&box);
    loadskin(box);
    box.settext("Sound");
    box.moveto(10, 10);
    box.autosize();
    // The button is 15 wide as sprites measure, 3 pixels apart from five 6-pixel glyphs; the
    // height is the button's, taller than the font's line.
    EXPECT_EQ(box.getwidth(), 15 + gui_fancycheckbox::textgap + 5 * guitest::glyphw);
    EXPECT_EQ(box.getheight(), 15);
    auto paint = [&] {
        root.setdirty(gui_repaintframes);
        clear(0);
        root.drawtree(0, 0, 1);
    };
    paint();
    const int x = 30, y = 30;
    EXPECT_TRUE(is(x, y, statecolour[GUI_FANCY_NORMAL]));
    // Glyphs: blocks one row down from the text's top, which is centred on the button.
    const int ty = y + (15 - guitest::glyphh) / 2;
    EXPECT_TRUE(is(x + 15 + 3, ty + 1, guitest::ink));
    EXPECT_TRUE(is(x + 15 + 3 + 4 * guitest::glyphw + 4, ty + 8, guitest::ink));
    EXPECT_FALSE(is(x + 15 + 3, ty, guitest::ink));
    // The text stops at the box's right edge.
    box.setsize(15 + 3 + 2 * guitest::glyphw, 15);
    paint();
    EXPECT_TRUE(is(x + 15 + 3 + guitest::glyphw, ty + 1, guitest::ink));
    EXPECT_FALSE(is(x + 15 + 3 + 2 * guitest::glyphw, ty + 1, guitest::ink));

    // Behind another dialog, the box's button shows its inactive picture.
    root.addchild(&other);
    paint();
    EXPECT_TRUE(is(x, y, statecolour[GUI_FANCY_INACTIVE]));
}

TEST_F(GuiFancyCheckbox, ABoxCanShowTheSamePicturesAsAnother) {
    gui_fancycheckbox copy;
    copy.init();
    {
        gui_fancycheckbox source;
        source.init();
        loadskin(source);
        copy.copyimages(source);
        EXPECT_EQ(copy.getonbutton().getsprite(GUI_FANCY_OVER), source.getonbutton().getsprite(GUI_FANCY_OVER));
        EXPECT_EQ(copy.getoffbutton().getsprite(GUI_FANCY_OVER), source.getoffbutton().getsprite(GUI_FANCY_OVER));
    }
    // The source has gone: the copy's pictures stay.
    EXPECT_EQ(fancytest::firstpixel(copy.getonbutton().getsprite(GUI_FANCY_NORMAL)), statecolour[onshift]);
    EXPECT_EQ(fancytest::firstpixel(copy.getoffbutton().getsprite(GUI_FANCY_NORMAL)), statecolour[0]);
    EXPECT_EQ(copy.getchildcount(), 1);
    EXPECT_EQ(copy.getchildren()[0], &copy.getoffbutton());
}
