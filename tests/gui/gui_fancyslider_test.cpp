// Sliders: the position under the pointer, the marker for a position and back, the parts on
// the screen, records, skin packs and resource nodes.
#include <memory>

#include "engine/fio/fio_file.h"
#include "gui/gui_fancyslider_horz.h"
#include "gui/gui_fancyslider_vert.h"
#include "gui/gui_window_desktop.h"
#include "gui_fancy.h"
#include "gui_pack.h"
#include "gui_probe.h"

using fancytest::partcolour;

namespace {

// A dialog that counts what its controls tell it.
class fancysliderlistener : public gui_probe {
public:
    fancysliderlistener() : gui_probe("dialog") {}
    int oncommand(gui_window* sender, int code, int) override {
        // Only moves are counted, but the sender of every command is kept, whatever its code.
        if (code == GUI_CMD_MOVED) ++moved;
        last = sender;
        return 0;
    }
    int moved = 0;
    gui_window* last = nullptr;
};

std::unique_ptr<gui_fancyslider> makeslider(bool vertical) {
    if (vertical) return std::make_unique<gui_fancyslider_vert>();
    return std::make_unique<gui_fancyslider_horz>();
}

} // namespace

// A desktop and a dialog; the slider sits at (10, 10) of the dialog, which is at (20, 20).
class GuiFancySlider : public GuiTest {
protected:
    // The slider's origin on the screen, 20 + 10 each way. It has to follow the rectangles set in
    // the scene, as the pixel checks start from it.
    static constexpr int sx = 30, sy = 30;

    struct scene {
        // Declared from the outside in, so destruction runs the other way: the slider first, then
        // its dialog, then the desktop.
        gui_window_desktop root;
        fancysliderlistener dialog;
        std::unique_ptr<gui_fancyslider> slider;
        scene(bool vertical, int length, int thickness) : slider(makeslider(vertical)) {
            root.setrect(uti_rect(0, 0, screenw, screenh));
            dialog.setrect(uti_rect(20, 20, 300, 220));
            root.addchild(&dialog);
            slider->init();
            dialog.addchild(slider.get());
            // In dialog coordinates. The length goes along the slider and the thickness across it,
            // so tests can give both orientations the same numbers.
            slider->setrect(vertical ? uti_rect(10, 10, 10 + thickness, 10 + length)
                                     : uti_rect(10, 10, 10 + length, 10 + thickness));
        }
    };

    static void loadskin(gui_fancyslider& s, const fancytest::sliderparts& parts) {
        // Every call writes the same slider.brx, replacing the pack of an earlier call. The record
        // test also uses this name in its picture paths.
        ASSERT_TRUE(fancytest::sliderpack(parts).save("slider.brx"));
        fio_file f("slider.brx");
        ASSERT_EQ(s.loadskin(&f), 0);
    }
    void paint(scene& s) {
        s.root.setdirty(gui_repaintframes);
        // Wipes the marker painted for the previous position. Otherwise markerspan could find both
        // and return a span reaching from one to the other.
        clear(0);
        s.root.drawtree(0, 0, 1);
    }
    // The first and one past the last pixel of the marker's colour along the slider's middle.
    std::pair<int, int> markerspan(scene& s) {
        const bool v = s.slider->isvertical();
        const int length = v ? s.slider->getheight() : s.slider->getwidth();
        const int middle = (v ? s.slider->getwidth() : s.slider->getheight()) / 2;
        int first = -1, end = -1;
        // The scan starts two pixels before the slider and ends two after it, so a marker drawn
        // over either end shows up as a wrong span. If no pixel matches, both values stay -1.
        for (int a = -2; a < length + 2; ++a)
            if (is(v ? sx + middle : sx + a, v ? sy + a : sy + middle, partcolour[GUI_SLIDER_MARKER])) {
                if (first < 0) first = a;
                end = a + 1;
            }
        return {first, end};
    }
};

TEST_F(GuiFancySlider, ThePointerGivesThePositionOfTheValueUnderIt) {
    // A marker 10 long as sprites measure (9-pixel frames).
    struct Case {
        // When centred, the expected positions follow (at - 6) * span / travel with the fraction
        // dropped, 6 being half the marker and one more. With a travel of 100 and a range of
        // 0..10, pixel 105 gives 9.9 and so 9, and 106 gives 10.
        bool vertical, centred;
        // When not centred, the pointer is used without the offset: 55 gives 5.5 and so 5, and 105
        // gives 10.5, which is held at 10.
        int minimum, maximum, length, at, position;
    } cases[] = {
        {false, true, 0, 10, 110, 5, 0},        {false, true, 0, 10, 110, 105, 9},
        {false, true, 0, 10, 110, 106, 10},     {false, true, 0, 10, 110, -40, 0},
        {false, true, 0, 10, 110, 500, 10},     {false, true, 0, 10, 110, 55, 4},
        {true, true, 0, 10, 110, 105, 9},       {true, true, 0, 10, 110, 106, 10},
        {false, false, 0, 10, 110, 55, 5},      {false, false, 0, 10, 110, 105, 10},
        {false, true, -50, 50, 110, 57, 1},     {false, true, 3, 3, 110, 80, 3},
        {false, true, 0, 10, 10, 8, 0},         {false, true, 0, 10, 6, 5, 0},
        {false, true, 0, 5000, 110, 110, 5000}, // far more positions than pixels: the end is reached
        {false, true, 10, 0, 110, 60, 10},      // a range that ends before it starts
    };
    // Lengths 10 and 6 leave a marker of 10 no travel or less than none, and the minimum is
    // expected instead of a division by zero. The reversed range 10..0 also gives its minimum, 10.
    for (const Case& c : cases) {
        scene s(c.vertical, c.length, 12);
        // Only the first member of the parts is given, and the rest keep their defaults. The skin
        // has to match the orientation of the slider.
        loadskin(*s.slider, {c.vertical});
        s.slider->setcentred(c.centred);
        s.slider->setrange(c.minimum, c.maximum);
        // Taken after the setup calls, so the count below concerns the press alone.
        const int before = s.dialog.moved;
        if (c.vertical)
            s.slider->lbuttondown(6, c.at);
        else
            s.slider->lbuttondown(c.at, 6);
        EXPECT_EQ(s.slider->getposition(), c.position) << c.minimum << ".." << c.maximum << " at " << c.at;
        // Exactly one report for a press, also where the position cannot change, as in the range
        // 3..3.
        EXPECT_EQ(s.dialog.moved, before + 1);
        EXPECT_EQ(s.dialog.last, s.slider.get());
    }
}

TEST_F(GuiFancySlider, AMarkerPaintedForAPositionMapsBackToItWithoutDrift) {
    struct Range {
        int minimum, maximum;
    } ranges[] = {{0, 0}, {0, 1}, {0, 10}, {-5, 5}, {0, 100}, {0, 1000}, {0, 5000}};
    constexpr int length = 110, marker = 10, travel = length - marker;
    for (bool vertical : {false, true}) {
        scene s(vertical, length, 12);
        loadskin(*s.slider, {vertical});
        for (const Range& r : ranges) {
            s.slider->setrange(r.minimum, r.maximum);
            // Limits a range to about fifty steps: 0..5000 is sampled every 100, while ranges
            // shorter than 100 are walked one by one. The lower bound of 1 keeps the empty range
            // from giving a step of 0.
            const int span = r.maximum - r.minimum, step = std::max(1, span / 50);
            // The last step is cut to the distance left, so the maximum is visited even if the
            // step does not divide the span.
            for (int p = r.minimum; p <= r.maximum; p += std::min(step, std::max(1, r.maximum - p))) {
                s.slider->setposition(p);
                paint(s);
                const auto [first, end] = markerspan(s);
                // The sprite measures 10 but its frame paints 9 pixels, hence one less than the
                // marker.
                ASSERT_EQ(end - first, marker - 1) << "the marker frame, at " << p;
                // Flush with the ends at the ends of the range.
                if (p == r.minimum) {
                    EXPECT_EQ(first, 0) << r.minimum << ".." << r.maximum;
                }
                // In the range 0..0 the minimum and the maximum are the same position and the
                // marker stays at the start, so the far end is checked only for a real span.
                if (p == r.maximum && span > 0) {
                    EXPECT_EQ(first + marker, length) << r.minimum << ".." << r.maximum;
                }
                // A press just past the marker's middle keeps the marker where it is.
                const int at = first + marker / 2 + 1;
                if (vertical)
                    s.slider->lbuttondown(6, at);
                else
                    s.slider->lbuttondown(at, 6);
                const int back = s.slider->getposition();
                // With more positions than pixels of travel, several share a pixel and the press
                // cannot tell them apart. Then only the marker's place is checked, which must not
                // change.
                if (span <= travel) {
                    EXPECT_EQ(back, p) << r.minimum << ".." << r.maximum << " at " << p;
                }
                paint(s);
                EXPECT_EQ(markerspan(s).first, first) << r.minimum << ".." << r.maximum << " at " << p;
                // Pressed again at the same point: the same position, no creeping.
                if (vertical)
                    s.slider->lbuttondown(6, at);
                else
                    s.slider->lbuttondown(at, 6);
                // The first press may settle on another position of the same pixel. The second
                // must find that one again, or repeated presses would make the value wander.
                EXPECT_EQ(s.slider->getposition(), back);
                if (p == r.maximum) break;
            }
        }
    }
}

TEST_F(GuiFancySlider, TheEndsSitAtTheEndsTheBodyTilesBetweenAndTheMarkerIsOnTop) {
    for (bool vertical : {false, true}) {
        scene s(vertical, 60, 12);
        loadskin(*s.slider, {vertical});
        s.slider->setrange(0, 10);
        // The travel is 60 - 10 = 50, so position 5 of 10 puts the marker at 25.
        s.slider->setposition(5);
        paint(s);
        // Along the middle line: top/left 0..3, a gap where its sprite measures one more, the
        // tiled body, the bottom/right end from 60 - 5, the marker (9 long) from 25.
        auto at = [&](int a) {
            const int x = vertical ? sx + 6 : sx + a, y = vertical ? sy + a : sy + 6;
            // Returns the part whose colour shows at this point, so where parts overlap it tells
            // which was drawn last. -1 means that none shows, as in the gaps.
            for (int k = 0; k < GUI_SLIDER_PARTS; ++k)
                if (is(x, y, partcolour[k])) return k;
            return -1;
        };
        const struct {
            int along, part;
        } expect[] = {{0, GUI_SLIDER_TOPLEFT},      {3, GUI_SLIDER_TOPLEFT},      {4, -1},
                      {5, GUI_SLIDER_BODY},         {24, GUI_SLIDER_BODY},        {25, GUI_SLIDER_MARKER},
                      {33, GUI_SLIDER_MARKER},      {34, GUI_SLIDER_BODY},        {54, GUI_SLIDER_BODY},
                      {55, GUI_SLIDER_BOTTOMRIGHT}, {58, GUI_SLIDER_BOTTOMRIGHT}, {59, -1}};
        for (const auto& e : expect) EXPECT_EQ(at(e.along), e.part) << (vertical ? "vertical " : "") << e.along;
        const uti_rect t = s.slider->gettrack();
        // The track is in screen coordinates and leaves out both ends as their sprites measure, 5
        // each, although they paint only 4 pixels.
        EXPECT_EQ(vertical ? t.top : t.left, (vertical ? sy : sx) + 5);
        EXPECT_EQ(vertical ? t.bottom : t.right, (vertical ? sy : sx) + 60 - 5);

        // Without a marker picture nothing is drawn.
        scene bare(vertical, 60, 12);
        // The final false leaves the marker out of the pack.
        loadskin(*bare.slider, {vertical, 12, 4, 6, 9, false});
        EXPECT_EQ(bare.slider->getsprite(GUI_SLIDER_MARKER), nullptr);
        clear(0);
        EXPECT_EQ(bare.slider->wm_paint(20, 20), -1);
        // The bounds are inclusive. The screen was cleared after the first slider was painted, so
        // every pixel must still be 0.
        EXPECT_EQ(count(0, 0, screenw - 1, screenh - 1, 0), screenw * screenh);
    }
    // Shorter than its ends: the ends and the marker, no body.
    scene s(false, 8, 12);
    loadskin(*s.slider, {});
    paint(s);
    // The two ends measure 5 + 5 = 10, more than the length of 8, which leaves the body a negative
    // space that must not be filled.
    EXPECT_EQ(count(sx, sy, sx + 7, sy + 11, partcolour[GUI_SLIDER_BODY]), 0);
}

TEST_F(GuiFancySlider, ARecordLoadsInItsOrderMakesTheSliderMovableAndSavesBack) {
    mtools::Bytes first;
    {
        gui_window dialog;
        auto* s = static_cast<gui_fancyslider*>(dialog.adopt(std::make_unique<gui_fancyslider_horz>()));
        s->init();
        dialog.addchild(s);
        s->setidname("IDC_SFXVOL");
        s->setrect(uti_rect(16, 40, 216, 53));
        loadskin(*s, {});
        EXPECT_FALSE(s->ismovable()); // built in code
        s->setrange(0, 100);
        s->setposition(35);
        // Sliders are centred unless told otherwise, so only false shows that the record keeps
        // this setting.
        s->setcentred(false);
        fancytest::asloaded(dialog);
        fancytest::asloaded(*s);
        fio_archivenames names;
        // Each picture gets a flat name with a v in front, such as vbody.s16, and the searches
        // below look for these names.
        for (const char* f : {"body", "topleft", "botright", "marker"})
            names.add((std::string("slider.brx|") + f + ".s16").c_str(), (std::string("v") + f + ".s16").c_str());
        mtools::ArchiveWriter pack = guitest::pack(dialog, names);
        first = pack.data(0);
        mtools::ArchiveWriter title;
        title.add_archive("mussound.sre", pack);
        ASSERT_TRUE(title.save("title.brx"));
    }
    const std::string text(first.begin(), first.end());
    const size_t b = text.find("vbody"), br = text.find("vbotright"), m = text.find("vmarker"),
                 tl = text.find("vtopleft");
    // Together with the chain of comparisons below, this proves that all four names were found, as
    // a missing one would give the largest possible value and could not be less than the last.
    ASSERT_NE(tl, std::string::npos);
    EXPECT_LT(b, br);
    EXPECT_LT(br, m);
    EXPECT_LT(m, tl);

    fio_file pack("title.brx|mussound.sre");
    gui_window loaded;
    ASSERT_EQ(loaded.loadtree(&pack), 0);
    auto* s = dynamic_cast<gui_fancyslider_horz*>(loaded.getchild("IDC_SFXVOL"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->ismovable());
    EXPECT_EQ(s->getminimum(), 0);
    EXPECT_EQ(s->getmaximum(), 100);
    EXPECT_EQ(s->getposition(), 35);
    EXPECT_FALSE(s->iscentred());
    // The record's order differs from the order of the enum, so each part is checked for its own
    // colour to show that none was exchanged.
    for (int p = 0; p < GUI_SLIDER_PARTS; ++p)
        EXPECT_EQ(fancytest::firstpixel(s->getsprite(gui_sliderpart(p))), partcolour[p]) << p;
    fio_archivenames names;
    guitest::packnames(pack, names);
    // Loading made the slider movable, while the bytes in first come from one that was not.
    // Without this the files would differ.
    s->setmovable(false); // as it was written
    EXPECT_TRUE(fancytest::samebytes(guitest::windowfile(loaded, &names), first));
}

TEST_F(GuiFancySlider, PartsComeFromAResourceNodeAndTheBodyTiles) {
    fancytest::skinbuilder skin;
    fancytest::skinslider(skin, "Misc. Resources\\Volume", "vol", {});
    ASSERT_TRUE(skin.save("test.skn"));
    fio_file archive("test.skn");
    fio_skincache cache;
    // Declared after the archive and the cache, so both sliders are destroyed before them.
    gui_fancyslider_horz s, none;
    auto* node = static_cast<fio_resnode*>(skin.root.findpath("Misc. Resources\\Volume"));
    ASSERT_EQ(s.loadresource(node, &archive, cache), 0);
    EXPECT_EQ(none.loadresource(nullptr, &archive, cache), -1);
    for (int p = 0; p < GUI_SLIDER_PARTS; ++p)
        EXPECT_EQ(fancytest::firstpixel(s.getsprite(gui_sliderpart(p))), partcolour[p]) << p;
    EXPECT_EQ(s.getimage(GUI_SLIDER_BODY).getdrawmode(), GUI_IMAGE_TILE);
    EXPECT_EQ(s.getimage(GUI_SLIDER_MARKER).getdrawmode(), GUI_IMAGE_PLAIN);
}

TEST_F(GuiFancySlider, ASliderThatOutlivesTheWindowSystemAndItsSpritesGoesSafely) {
    // The module and the sprite manager (which deletes its sprites itself) go first.
    auto slider = makeslider(false);
    slider->init();
    loadskin(*slider, {});
    // Without a loaded sprite the destructor would have nothing to release and the test would
    // prove nothing.
    ASSERT_NE(slider->getsprite(GUI_SLIDER_MARKER), nullptr);
    // The order is the test: the slider goes last, when the sprites it pointed to are already
    // deleted. Nothing is checked afterwards, as reaching the end without a crash is the result.
    module.reset();
    sprites.reset();
    slider.reset();
}
