// Fancy buttons: the picture for each state, the hover sound, pictures from window files, skin
// packs and resource nodes, and pictures shared between buttons.
#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "gui/gui_fancybutton.h"
#include "gui/gui_window_desktop.h"
#include "gui_fancy.h"
#include "gui_pack.h"
#include "gui_probe.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"

using fancytest::statecolour;

namespace {

// A short 16-bit mono PCM wave file.
mtools::Bytes wave() {
    mtools::Bytes data(200, 0), b;
    auto tag = [&b](const char* t) { mtools::put_bytes(b, t, 4); };
    auto u16 = [&b](int v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    tag("RIFF");
    mtools::put_int(b, int32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    mtools::put_int(b, 16);
    u16(1);
    u16(1);
    mtools::put_int(b, 22050);
    mtools::put_int(b, 44100);
    u16(2);
    u16(16);
    tag("data");
    mtools::put_int(b, int32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

// A desktop with two dialogs; the button sits in the first at (10, 10) of its client area.
class GuiFancyButton : public GuiTest {
protected:
    struct scene {
        gui_window_desktop root;
        gui_probe dialog{"dialog"}, other{"other"};
        gui_fancybutton button;
        scene() {
            root.setrect(uti_rect(0, 0, screenw, screenh));
            dialog.setrect(uti_rect(20, 20, 200, 140));
            other.setrect(uti_rect(210, 20, 300, 140));
            root.addchild(&dialog);
            dialog.addchild(&button);
            button.moveto(10, 10);
        }
    };
    static constexpr int bx = 30, by = 30; // the button's top-left on the screen

    // Loads a button pack written under the name.
    static void loadskin(gui_fancybutton& b, const mtools::ArchiveWriter& pack, const std::string& name) {
        ASSERT_TRUE(pack.save(name));
        fio_file f(name.c_str());
        ASSERT_EQ(b.loadskin(&f), 0);
    }
    // Paints the whole screen; the state whose colour the button shows, or -1.
    int paint(scene& s) {
        s.root.setdirty(gui_repaintframes);
        clear(0);
        s.root.drawtree(0, 0, 1);
        for (int i = 0; i < 4; ++i)
            if (is(bx + 1, by + 1, statecolour[i])) return i;
        return -1;
    }
};

TEST_F(GuiFancyButton, EachStateShowsItsPicture) {
    scene s;
    loadskin(s.button, fancytest::buttonpack(40, 16), "button.brx");
    // Sized to the largest picture, as sprites measure.
    EXPECT_EQ(s.button.getwidth(), 41);
    EXPECT_EQ(s.button.getheight(), 17);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
    EXPECT_TRUE(is(bx + 39, by + 15, statecolour[GUI_FANCY_NORMAL]));
    EXPECT_FALSE(is(bx + 40, by + 15, statecolour[GUI_FANCY_NORMAL]));

    // The mouse over it: one paint shows the hover picture; without another mouseover the next
    // paint is back to normal.
    s.button.mouseover();
    EXPECT_EQ(s.button.gethover(), gui_fancybutton::HOVER_NOW);
    EXPECT_EQ(paint(s), GUI_FANCY_OVER);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);

    // Held down it is depressed, under the mouse or not.
    s.button.lbuttondown(5, 5);
    s.button.mouseover();
    EXPECT_EQ(paint(s), GUI_FANCY_DEPRESSED);
    s.button.lbuttonup(5, 5);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);

    // Another dialog in front: inactive even under the mouse and pressed.
    s.root.addchild(&s.other);
    s.button.mouseover();
    s.button.lbuttondown(5, 5);
    EXPECT_EQ(paint(s), GUI_FANCY_INACTIVE);
    EXPECT_EQ(s.button.gethover(), gui_fancybutton::HOVER_NONE);
    s.root.bringtofront(&s.dialog);
    EXPECT_EQ(paint(s), GUI_FANCY_DEPRESSED);
}

TEST_F(GuiFancyButton, TheCaptionIsPrintedAtItsOffsetWithoutALimit) {
    scene s;
    loadskin(s.button, fancytest::buttonpack(20, 16), "button.brx");
    s.button.settext("OKOK");
    s.button.setcaptionoffset(4, 3);
    paint(s);
    // The test font's glyphs are 5 x 8 blocks one row down in 6-pixel cells.
    EXPECT_TRUE(is(bx + 4, by + 3 + 1, guitest::ink));
    // The last glyph ends past the picture: not cut at the button's edge.
    EXPECT_TRUE(is(bx + 4 + 18 + 4, by + 3 + 1, guitest::ink));
}

TEST_F(GuiFancyButton, TheHoverSoundPlaysOnceEachTimeTheMouseComes) {
    plat::set_backend(plat::Backend::headless);
    plat::HeadlessAudio::reset();
    plat::HeadlessAudio::set_manual(true);
    ASSERT_TRUE(mtools::write_file_atomically("hover.wav", wave()));
    {
        snd_manager snd(nullptr);
        snd_soundeffect hover;
        ASSERT_EQ(hover.load(&snd, "hover.wav", nullptr, 1), 0);
        module->sethoversound(&hover);
        scene s;
        loadskin(s.button, fancytest::buttonpack(20, 16), "button.brx");
        // Frame by frame: is the mouse on the button; did the sound play that frame.
        const bool over[] = {true, true, true, false, false, true, true};
        const bool played[] = {true, false, false, false, false, true, false};
        for (size_t i = 0; i < std::size(over); ++i) {
            hover.clearplayed();
            if (over[i]) s.button.mouseover();
            paint(s);
            EXPECT_EQ(hover.playedthisframe(), played[i]) << "frame " << i;
        }
        module->sethoversound(nullptr);
    }
    plat::HeadlessAudio::reset();
}

TEST_F(GuiFancyButton, AWindowFileWithOnlyTheNormalPictureShowsItInEveryState) {
    {
        // The record names the normal picture alone.
        gui_window dialog;
        dialog.setrect(scene().dialog.getrect());
        auto* b = static_cast<gui_fancybutton*>(dialog.adopt(std::make_unique<gui_fancybutton>()));
        dialog.addchild(b);
        b->setidname("IDC_GO");
        loadskin(*b, fancytest::buttonpack(30, 12, {GUI_FANCY_NORMAL}), "button.brx");
        b->moveto(10, 10);
        fio_archivenames names;
        names.add("button.brx|normal.s16", "go.s16");
        mtools::ArchiveWriter title;
        title.add_archive("go.sre", guitest::pack(dialog, names));
        ASSERT_TRUE(title.save("title.brx"));
    }
    fio_file pack("title.brx|go.sre");
    scene s;
    // Loaded unattached, as it was written.
    s.root.removechild(&s.dialog);
    ASSERT_EQ(s.dialog.loadtree(&pack), 0);
    s.root.addchild(&s.dialog);
    auto* b = static_cast<gui_fancybutton*>(s.dialog.getchild("IDC_GO"));
    ASSERT_NE(b, nullptr);
    for (int st = 0; st < GUI_FANCY_STATES; ++st) {
        if (st != GUI_FANCY_NORMAL) {
            EXPECT_NE(b->getsprite(gui_fancystate(st)), b->getsprite(GUI_FANCY_NORMAL)) << "a copy of its own, " << st;
        }
        EXPECT_EQ(fancytest::firstpixel(b->getsprite(gui_fancystate(st))), statecolour[GUI_FANCY_NORMAL]) << st;
    }
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
    b->mouseover();
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
    b->lbuttondown(1, 1);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
    s.root.addchild(&s.other);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
}

TEST_F(GuiFancyButton, ThePicturesOfARecordLoadInTheirStoredOrderAndSaveBackToTheSameBytes) {
    mtools::Bytes first;
    {
        gui_window dialog;
        auto* b = static_cast<gui_fancybutton*>(dialog.adopt(std::make_unique<gui_fancybutton>()));
        dialog.addchild(b);
        b->setidname("IDC_GO");
        b->settext("Go");
        b->setcaptionoffset(7, -2);
        fancytest::asloaded(dialog);
        fancytest::asloaded(*b);
        b->setmovable(false); // as the loader leaves controls
        loadskin(*b, fancytest::buttonpack(24, 10), "button.brx");
        fio_archivenames names;
        names.add("button.brx|normal.s16", "n.s16");
        names.add("button.brx|dep.s16", "d.s16");
        names.add("button.brx|inactive.s16", "i.s16");
        names.add("button.brx|over.s16", "o.s16");
        mtools::ArchiveWriter p = guitest::pack(dialog, names);
        first = p.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("go.sre", p);
        ASSERT_TRUE(title.save("title.brx"));
    }
    // After the base record: depressed, inactive, normal, mouse-over, by their entry names.
    const std::string text(first.begin(), first.end());
    const size_t d = text.find("d.s16"), i = text.find("i.s16"), n = text.find("n.s16"), o = text.find("o.s16");
    ASSERT_NE(o, std::string::npos);
    EXPECT_LT(d, i);
    EXPECT_LT(i, n);
    EXPECT_LT(n, o);

    fio_file pack("title.brx|go.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    auto* b = static_cast<gui_fancybutton*>(loaded.getchild("IDC_GO"));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->ismovable()); // loaded controls do not follow the pointer
    EXPECT_EQ(b->getcaptionoffset().x, 7);
    EXPECT_EQ(b->getcaptionoffset().y, -2);
    for (int st = 0; st < GUI_FANCY_STATES; ++st) {
        EXPECT_EQ(fancytest::firstpixel(b->getsprite(gui_fancystate(st))), statecolour[st]) << st;
    }
    fio_archivenames names;
    guitest::packnames(pack, names);
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(loaded, &names), first));
}

TEST_F(GuiFancyButton, PicturesComeFromASkinPackOrAResourceNode) {
    fancytest::skinbuilder skin;
    fancytest::skinbutton(skin, "Buttons\\Play", "play", 30, 20);
    // A node with only two of the keys: the others stay without a picture.
    skin.picture("Buttons\\Half", "Normal Image", "half.s16", fancytest::solid(30, 20, statecolour[0]));
    skin.picture("Buttons\\Half", "MouseOver Image", "halfo.s16", fancytest::solid(30, 20, statecolour[3]));
    ASSERT_TRUE(skin.save("test.skn"));
    fio_file archive("test.skn");
    fio_skincache cache;

    gui_fancybutton full, half, none;
    auto node = [&skin](const char* path) { return static_cast<fio_resnode*>(skin.root.findpath(path)); };
    EXPECT_EQ(full.loadresource(node("Buttons\\Play"), &archive, cache), 0);
    EXPECT_EQ(half.loadresource(node("Buttons\\Half"), &archive, cache), 0);
    EXPECT_EQ(none.loadresource(nullptr, &archive, cache), -1);
    for (int st = 0; st < GUI_FANCY_STATES; ++st)
        EXPECT_EQ(fancytest::firstpixel(full.getsprite(gui_fancystate(st))), statecolour[st]) << st;
    EXPECT_NE(half.getsprite(GUI_FANCY_NORMAL), nullptr);
    EXPECT_NE(half.getsprite(GUI_FANCY_OVER), nullptr);
    EXPECT_EQ(half.getsprite(GUI_FANCY_DEPRESSED), nullptr);
    full.autosize();
    EXPECT_EQ(full.getwidth(), 31);
    EXPECT_EQ(full.getheight(), 21);

    // A pack that lacks a file: logged, that picture empty, the rest loaded.
    scene s;
    loadskin(s.button, fancytest::buttonpack(20, 16, {0, 1, 3}), "partial.brx");
    EXPECT_TRUE(logged("\ngui_window::loadresource(filename): inactive.s16 not found in pack partial.brx!"));
    EXPECT_EQ(s.button.getsprite(GUI_FANCY_INACTIVE), nullptr);
    EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
    // Loading the same slots again from a pack without them lets the old pictures go safely.
    loadskin(s.button, mtools::ArchiveWriter(), "bare.brx");
    EXPECT_EQ(s.button.getsprite(GUI_FANCY_NORMAL), nullptr);
    EXPECT_EQ(paint(s), -1);
}

TEST_F(GuiFancyButton, SharedPicturesStayUntilTheLastButtonShowingThemGoes) {
    const int before = sprites->getspritecount();
    {
        scene s;
        {
            gui_fancybutton source;
            loadskin(source, fancytest::buttonpack(40, 16), "button.brx");
            EXPECT_EQ(sprites->getspritecount(), before + 4);
            s.button.copyimages(source);
            EXPECT_TRUE(s.button.isshared());
            EXPECT_EQ(s.button.getsprite(GUI_FANCY_OVER), source.getsprite(GUI_FANCY_OVER));
            s.button.autosize();
            {
                // A second sharer that goes first takes nothing with it.
                gui_fancybutton another;
                another.copyimages(source);
            }
            EXPECT_EQ(sprites->getspritecount(), before + 4);
        }
        // The source has gone; the sharer still shows the pictures.
        EXPECT_EQ(sprites->getspritecount(), before + 4);
        EXPECT_EQ(paint(s), GUI_FANCY_NORMAL);
        s.button.mouseover();
        EXPECT_EQ(paint(s), GUI_FANCY_OVER);
        // New pictures for the sharer replace the shared ones, which it alone held.
        loadskin(s.button, fancytest::buttonpack(40, 16, {0, 1, 2, 3}, 1), "other.brx");
        EXPECT_FALSE(s.button.isshared());
        EXPECT_EQ(sprites->getspritecount(), before + 4);
        EXPECT_EQ(paint(s), GUI_FANCY_DEPRESSED); // the normal picture in the next state's colour
    }
    EXPECT_EQ(sprites->getspritecount(), before);
}

TEST_F(GuiFancyButton, AButtonThatOutlivesTheWindowSystemAndItsSpritesGoesSafely) {
    // A member window of an object that lives past the window system: the module and the sprite
    // manager (which deletes its sprites itself) go first.
    auto button = std::make_unique<gui_fancybutton>();
    loadskin(*button, fancytest::buttonpack(40, 16), "button.brx");
    auto sharer = std::make_unique<gui_fancybutton>();
    sharer->copyimages(*button);
    ASSERT_NE(button->getsprite(GUI_FANCY_NORMAL), nullptr);
    module.reset();
    sprites.reset();
    button.reset();
    sharer.reset();
}

TEST_F(GuiFancyButton, ReleasedPicturesGoBackUnlessAnotherButtonStillShowsThem) {
    const int before = sprites->getspritecount();
    gui_fancybutton source, sharer;
    loadskin(source, fancytest::buttonpack(40, 16), "button.brx");
    sharer.copyimages(source);
    source.releasesprites();
    for (int st = 0; st < GUI_FANCY_STATES; ++st) {
        EXPECT_EQ(source.getsprite(gui_fancystate(st)), nullptr) << st;
        EXPECT_EQ(source.getimage(gui_fancystate(st)).getsprite(), nullptr) << st;
    }
    EXPECT_EQ(sprites->getspritecount(), before + 4);
    EXPECT_EQ(fancytest::firstpixel(sharer.getsprite(GUI_FANCY_OVER)), statecolour[GUI_FANCY_OVER]);
    sharer.releasesprites();
    EXPECT_FALSE(sharer.isshared());
    EXPECT_EQ(sprites->getspritecount(), before);
    // Pictures load again after a release.
    loadskin(source, fancytest::buttonpack(40, 16), "button.brx");
    EXPECT_EQ(sprites->getspritecount(), before + 4);
}
