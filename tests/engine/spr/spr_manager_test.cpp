/*
 * Runs spr_manager against a fake video layer: loading and deleting sprites, the default font, the
 * status table, and above all restoreall after surfaces are lost. A test calls start(), which
 * writes the font file, opens the display and builds the manager on it, in that order. Pictures
 * come from seeds that the checks can work out again, so a reloaded frame is compared with what
 * was written. Much of the behaviour is read from the log, which is cleared before the step under
 * test. A restore needs display->restore() first; otherwise it gives up.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"
#include "tools/lib/font_writer.h"

using mtools::FontWriter;
using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

class Manager : public SprTest {
protected:
    // The manager keeps a pointer to the display, so it goes before the base teardown.
    void TearDown() override {
        sprites.reset();
        // The sprite maker is a global hook; left in place, it would give later tests fake sprites
        // where they expect plain ones.
        spr_setd3dspritemaker(nullptr);
        SprTest::TearDown();
    }
    // Can be called again within a test once the old manager is gone. With withfont false no font
    // is written, but a system.fnt left from an earlier call would still be found, so a test
    // wanting none removes it first.
    void start(int flags = 0, bool withfont = true, int w = 64) {
        if (withfont) {
            FontWriter f;
            f.add_glyph('A', pattern(5, 7, 6));
            f.set_space_width(3);
            save("system.fnt", f.bytes());
        }
        open(flags, w);
        sprites = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
    }
    void writesprite(const std::string& name, int frames, int w = 4, int h = 3) {
        SpriteWriter sw;
        // The seed is the frame number plus the length of the name: \"video.s16\" has 9 letters,
        // so its frames use seeds 9 and 10. expect_intact relies on the same sum. Names of equal
        // length get equal pictures.
        for (int i = 0; i < frames; ++i) sw.add(pattern(w, h, uint32_t(i + name.size())));
        save(name, sw);
    }
    // Every frame of the sprite shows the picture written for it (not a lost surface's garbage).
    void expect_intact(const spr_sprite* s, const std::string& name, int w = 4, int h = 3) {
        expect_frames(s, uint32_t(name.size()), w, h, name);
    }
    void expect_frames(const spr_sprite* s, uint32_t seed, int w, int h, const std::string& name) {
        ASSERT_NE(s, nullptr);
        // A sprite with no frames would pass the loop below without one comparison, so it is
        // refused here.
        ASSERT_GT(s->getframecount(), 0) << name;
        for (int i = 0; i < s->getframecount(); ++i) {
            const SpriteFrame want = pattern(w, h, uint32_t(i) + seed);
            vga_surface* surf = s->getframe(i)->getsurface();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(px(surf, x, y), surf->convertcolor(want.at(x, y))) << name << " frame " << i;
        }
    }
    // Counts how often the sprite was reloaded since the log was last cleared. The name must be
    // the one the sprite reports, and a sprite without a file has an empty one.
    int restored(const std::string& name) {
        return count_logged("\nspr_manager::restoreall: restoring sprite " + name + "...");
    }

    std::unique_ptr<spr_manager> sprites;
};

// Adds nothing to spr_sprite; its type alone lets dynamic_cast tell who made a sprite.
struct Fake3d : spr_sprite {};

// Width in pixels of both the screen and the strip compared in the progress test, so the whole
// line of text fits.
constexpr int kstrip = 256;

// Ignores both managers and returns a new object, which the sprite manager then puts in its list.
spr_sprite* makefake(d3d_manager*, vga_manager*) { return new Fake3d; }

} // namespace

TEST_F(Manager, DefaultFontIsLoadedAtConstruction) {
    start();
    EXPECT_TRUE(logged("spr_manager::spr_manager: loading default font \"system.fnt\""));
    EXPECT_TRUE(logged("spr_manager::spr_manager:load complete!"));
    ASSERT_NE(sprites->getdefaultfont(), nullptr);
    EXPECT_TRUE(sprites->isdefaultfontloaded());
    EXPECT_EQ(sprites->getdefaultfont()->getcharwidth('A'), 5);
    EXPECT_EQ(sprites->getfontcount(), 1);
    EXPECT_EQ(sprites->getvgamanager(), display.get());
    // The first manager goes before its font file is removed, and the second one starts with
    // nothing to load.
    sprites.reset();

    std::remove("system.fnt");
    start(0, false);
    EXPECT_FALSE(sprites->isdefaultfontloaded());
    ASSERT_NE(sprites->getdefaultfont(), nullptr) << "the font object exists even when its file does not";
    EXPECT_EQ(sprites->deleteall(), 1);
    EXPECT_EQ(sprites->getdefaultfont(), nullptr);
    EXPECT_EQ(sprites->getfontcount(), 0);
}

TEST_F(Manager, LoadRegistersOnlySpritesThatLoad) {
    start();
    writesprite("ok.s16", 2);
    // An empty name and a missing file both give null and add nothing to the list, so positions
    // count only sprites that loaded or were made blank: ok.s16 is 0 and the blank one 1.
    EXPECT_EQ(sprites->loadsprite("", 0, nullptr), nullptr);
    EXPECT_EQ(sprites->getspritecount(), 0);
    EXPECT_EQ(sprites->loadsprite("missing.s16", 0, nullptr), nullptr);
    EXPECT_EQ(sprites->getspritecount(), 0) << "a failed load leaves the list as it was";
    spr_sprite* s = sprites->loadsprite("ok.s16", 0, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sprites->getspritecount(), 1);
    EXPECT_EQ(sprites->getsprite(0), s);
    EXPECT_EQ(s->getvga(), display.get());
    EXPECT_EQ(s->getframecount(), 2);
    spr_sprite* blank = sprites->newsprite();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(sprites->getsprite(1), blank);
}

TEST_F(Manager, TextureSpritesComeFromTheThreeDLayerWhenItIsThere) {
    start();
    writesprite("tex.s16", 1, 3, 5);
    // No maker is set yet, so the manager makes a plain sprite; it still gets a texture surface, 8
    // wide for a 3x5 picture.
    spr_sprite* plain = sprites->loadsprite("tex.s16", SPR_LOAD_3D, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getframe(0)->getsurface()->getwidth(), 8);
    EXPECT_EQ(dynamic_cast<Fake3d*>(plain), nullptr);
    // Set after the manager was built, and it takes effect from the next load. The manager has a
    // null d3d_manager here, and that does not stop it from using the maker.
    spr_setd3dspritemaker(&makefake);
    spr_sprite* made = sprites->loadsprite("tex.s16", SPR_LOAD_3D, nullptr);
    EXPECT_NE(dynamic_cast<Fake3d*>(made), nullptr);
    EXPECT_NE(dynamic_cast<Fake3d*>(sprites->newd3dsprite()), nullptr);
    EXPECT_EQ(sprites->getspritecount(), 3);
}

TEST_F(Manager, DeleteFreesOnlyItsOwnSprites) {
    start();
    writesprite("a.s16", 1);
    spr_sprite* s = sprites->loadsprite("a.s16", 0, nullptr);
    spr_sprite* keep = s;
    // deletesprite takes the pointer by reference and clears it, so the variable cannot be used
    // for the freed sprite.
    EXPECT_EQ(sprites->deletesprite(s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(sprites->getspritecount(), 0);
    EXPECT_EQ(sprites->deletesprite(s), -1) << "a null pointer";
    (void)keep;

    // Another manager's sprite: the pointer is cleared, the sprite stays with its owner.
    spr_manager other(display.get(), nullptr, "system.fnt", 0);
    spr_sprite* foreign = other.loadsprite("a.s16", 0, nullptr);
    // A second variable for the same sprite: the refused delete clears ref, while foreign still
    // points at the sprite for the checks that follow.
    spr_sprite* ref = foreign;
    EXPECT_EQ(sprites->deletesprite(ref), -2);
    EXPECT_EQ(ref, nullptr);
    ASSERT_EQ(other.getspritecount(), 1);
    foreign->setrect(uti_rect(0, 0, 5, 5));
    EXPECT_EQ(foreign->draw(0), 0) << "still alive";
    spr_sprite* again = foreign;
    EXPECT_EQ(other.deletesprite(again), 0);

    spr_sprite onstack;
    // A sprite no manager owns. Freeing it would be undefined, so the manager has to find a
    // pointer in its own list before it deletes anything.
    spr_sprite* p = &onstack;
    EXPECT_EQ(sprites->deletesprite(p), -2);
}

TEST_F(Manager, StatusTableCountsFramesAndBytes) {
    start();
    writesprite("two.s16", 2, 10, 10);
    // The context at load time fills the comment column. It is global, so it is set back at the
    // end of the test.
    spr_setloadcontext("Test");
    ASSERT_NE(sprites->loadsprite("two.s16", 0, nullptr), nullptr);
    ASSERT_NE(sprites->loadsprite("two.s16", SPR_LOAD_SYSMEM, nullptr), nullptr);
    lines().clear();
    // The arguments are the first and last index. A last index of -1 runs to the end of the list,
    // and 1, 1 below prints row 1 alone, still numbered by its place in the list.
    sprites->printstatus(0, -1);
    EXPECT_TRUE(logged("\n# of sprites under sprite management: 2"));
    EXPECT_TRUE(logged("\n#    filename of sprite               comment              gfxmem nf# bytes"));
    EXPECT_TRUE(logged("\n#  0                          two.s16                 Test    YES   2    1124"));
    EXPECT_TRUE(logged("\n#  1                          two.s16                 Test     NO   2    1124"));
    lines().clear();
    sprites->printstatus(1, 1);
    EXPECT_EQ(count_logged("\n#  0                          two.s16                 Test    YES   2    1124"), 0);
    EXPECT_TRUE(logged("\n#  1                          two.s16                 Test     NO   2    1124"));
    spr_setloadcontext("");
}

TEST_F(Manager, RestoreReloadsLostSpritesAndKeepsWhatCallersSet) {
    start();
    writesprite("video.s16", 2);
    writesprite("sysmem.s16", 1);
    writesprite("stretched.s16", 1);
    spr_sprite* v = sprites->loadsprite("video.s16", 0, nullptr);
    spr_sprite* m = sprites->loadsprite("sysmem.s16", SPR_LOAD_SYSMEM, nullptr);
    spr_sprite* st = sprites->loadsprite("stretched.s16", 0, nullptr);
    spr_sprite* nameless = sprites->newsprite();
    v->setrect(uti_rect(7, 8, 20, 30));
    // Frame 1 exists before and after the reload because video.s16 has two frames.
    v->setcurframe(1);
    // Above the limit on purpose: the restore hands the value back to the sprite, and what is read
    // afterwards is 100.
    v->settransparency(140);
    v->setblendmode(2);
    v->setdrawmode(DRAWMODE_CENTER);
    // The file holds a 4x3 picture, so a reload alone would bring back that size; the 9x6 stretch
    // has to be applied once more.
    ASSERT_EQ(st->resize(9, 6), 0);

    plat::video().lose_surfaces();
    lines().clear();
    // Sprites cannot be put back while the front buffer is lost, so the call stops before it
    // touches any of them and can be made again later.
    EXPECT_EQ(sprites->restoreall(0), -1) << "the front buffer is lost";
    EXPECT_TRUE(logged("\nspm_restoreall: front buffer isn't restored, aborting..."));
    EXPECT_EQ(restored("video.s16"), 0);

    display->restore();
    lines().clear();
    // Counted before the call, so that the check below sees only the blits made during the
    // restore.
    const int clears = plat::video().calls(plat::VideoOp::blt);
    EXPECT_EQ(sprites->restoreall(0), 0);
    EXPECT_TRUE(logged("\nspm_restoreall: restoring sprites..."));
    EXPECT_FALSE(logged("unconditionally..."));
    EXPECT_TRUE(logged("\nspr_manager::restoreall: done restoring sprites."));
    EXPECT_EQ(restored("video.s16"), 1);
    EXPECT_EQ(restored("stretched.s16"), 1);
    EXPECT_EQ(restored("sysmem.s16"), 0) << "system memory is not lost";
    EXPECT_EQ(restored(""), 0) << "a sprite without frames has nothing lost";
    EXPECT_GT(plat::video().calls(plat::VideoOp::blt), clears);

    expect_intact(v, "video.s16");
    expect_intact(m, "sysmem.s16");
    EXPECT_EQ(v->getrect().left, 7);
    EXPECT_EQ(v->getrect().bottom, 30);
    EXPECT_EQ(v->getcurframe(), 1);
    EXPECT_EQ(v->gettransparency(), 100) << "put back clamped";
    EXPECT_EQ(v->getblendmode(), 2);
    EXPECT_EQ(v->getdrawmode(), DRAWMODE_CENTER);
    EXPECT_EQ(v->getloadflags() & SPR_LOAD_PATH, SPR_LOAD_PATH) << "reloaded by its full name as a path";
    EXPECT_EQ(st->getframe(0)->getwidth(), 9) << "the stretch is applied again";
    EXPECT_EQ(st->getframe(0)->getstretchheight(), 6);
    EXPECT_EQ(nameless->getframecount(), 0);

    // The default font is reloaded too, and reads right afterwards.
    spr_font* font = sprites->getdefaultfont();
    EXPECT_EQ(font->getcharwidth('A'), 5);
    expect_frames(font, 6, 5, 7, "system.fnt");
}

TEST_F(Manager, RestoreWithNothingLostStillClearsAndReloadsFonts) {
    start();
    writesprite("a.s16", 1);
    spr_sprite* a = sprites->loadsprite("a.s16", 0, nullptr);
    const vga_surface* before = a->getframe(0)->getsurface();
    const vga_surface* fontbefore = sprites->getdefaultfont()->getframe(0)->getsurface();
    // Paints the whole 64x48 back buffer white, corners included, so the black pixel read later
    // can only come from the clearing.
    display->getbackbuffer()->solidrect(0, 0, 63, 47, 0x00FFFFFF, nullptr);
    lines().clear();
    EXPECT_EQ(sprites->restoreall(0), 0);
    EXPECT_EQ(restored("a.s16"), 0);
    EXPECT_EQ(a->getframe(0)->getsurface(), before) << "not reloaded";
    EXPECT_EQ(back(10, 10), 0u) << "the screen is cleared";
    // Only the addresses are compared; the old surface is not read after the reload.
    EXPECT_NE(sprites->getdefaultfont()->getframe(0)->getsurface(), fontbefore) << "the font is reloaded";
    expect_frames(sprites->getdefaultfont(), 6, 5, 7, "system.fnt");
}

// A default font that does not load again when the display comes back (its surfaces cannot be
// made, or its file changed under the program) draws nothing: it is no longer marked loaded,
// so windows and the console do not print with it, and the one who asked is told, once.
TEST_F(Manager, ADefaultFontThatDoesNotLoadAgainIsNoLongerLoadedAndIsTold) {
    struct Case {
        const char* what;
        std::function<void()> before; // before the restore
        bool loads;
    };
    const Case cases[] = {
        {"nothing wrong", [] {}, true},
        {"no surface can be made",
         [] { plat::video().fail(plat::VideoOp::create_surface, plat::vr::out_of_memory, 1000); }, false},
        {"its file damaged", [] { save("system.fnt", mtools::Bytes(300, 0)); }, false},
        {"its file gone", [] { std::filesystem::remove("system.fnt"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(VGA_FULLSCREEN);
        ASSERT_TRUE(sprites->isdefaultfontloaded());
        int told = 0;
        // The handler checks the log when it is called: the closing line must already be there, so
        // it runs after the sprites are done.
        sprites->setfontlosthandler([&] {
            ++told;
            EXPECT_TRUE(logged("\nspr_manager::restoreall: done restoring sprites.")) << "once the restore is done";
        });
        plat::video().lose_surfaces();
        display->restore();
        // The fault comes after display->restore(), or the refused surfaces could stop the display
        // itself from coming back.
        c.before();
        lines().clear();
        // Losing the font does not make the restore fail: it returns 0, and only the flag, the log
        // line and the handler tell of it.
        EXPECT_EQ(sprites->restoreall(0), 0);
        EXPECT_EQ(sprites->isdefaultfontloaded(), c.loads);
        EXPECT_EQ(told, c.loads ? 0 : 1);
        bool said = false;
        // rfind with position 0 tests how a line begins. The text in the brackets differs with the
        // cause, so it is left out of the comparison.
        for (const std::string& l : lines())
            said =
                said ||
                l.rfind("\nspr_manager::restoreall: the default font \"system.fnt\" could not be read again (", 0) == 0;
        EXPECT_EQ(said, !c.loads);
        // Told when it goes, not at every restore after.
        EXPECT_EQ(sprites->restoreall(0), 0);
        EXPECT_EQ(told, c.loads ? 0 : 1);
        // The handler refers to this pass's told, so the manager holding it is destroyed before
        // the pass ends.
        sprites.reset();
        display.reset();
        // Drops failures still waiting out of the 1000, so they do not hit the next case. The
        // small screen mode is then added again for the next start().
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({64, 48, 16});
    }
}

TEST_F(Manager, RestoreAllReloadsEverySpriteWithAName) {
    start();
    writesprite("a.s16", 1);
    writesprite("b.s16", 3);
    spr_sprite* a = sprites->loadsprite("a.s16", 0, nullptr);
    sprites->loadsprite("b.s16", SPR_LOAD_SYSMEM, nullptr);
    spr_sprite* blank = sprites->newsprite();
    a->createeraserarray(2);
    lines().clear();
    // No surface is lost here, so the argument alone causes the reloads, and the sprite in system
    // memory is read again as well.
    EXPECT_EQ(sprites->restoreall(1), 0);
    EXPECT_TRUE(logged("unconditionally..."));
    EXPECT_EQ(restored("a.s16"), 1);
    EXPECT_EQ(restored("b.s16"), 1);
    EXPECT_EQ(restored(""), 1) << "logged, but nothing to load";
    EXPECT_EQ(blank->getframecount(), 0);
    expect_intact(a, "a.s16");
    // Still 3 and not 6: a reload replaces the frames and does not append to them.
    EXPECT_EQ(sprites->getsprite(1)->getframecount(), 3);
    // The reload cleared the erasers-on flag; the array itself stays, its surfaces made again.
    EXPECT_FALSE(a->geteraserson());
    ASSERT_EQ(a->geterasers().getcount(), 2);
    EXPECT_EQ(a->geterasers().get(0)->getsurface()->getname(), "eraser:R:eraser:sprite: a.s16");
}

TEST_F(Manager, ProgressLineShowsEveryTenthSpriteInFullScreen) {
    for (int flags : {int(VGA_FULLSCREEN), 0}) {
        SCOPED_TRACE(flags ? "full screen" : "window");
        // Wide enough for the whole line.
        plat::video().config().drivers[0].modes.push_back({kstrip, 48, 16});
        start(flags, true, kstrip);
        for (int i = 0; i < 25; ++i) {
            std::string name = "s" + std::to_string(i) + ".s16";
            writesprite(name, 1);
            ASSERT_NE(sprites->loadsprite(name.c_str(), 0, nullptr), nullptr);
        }
        // What the front buffer's top strip holds when each sprite's restore begins.
        static std::vector<std::vector<uint32_t>> strips;
        static vga_manager* shown;
        strips.clear();
        shown = display.get();
        uti_setloghook([](const char* line) {
            if (std::string(line).rfind("\nspr_manager::restoreall: restoring sprite", 0) != 0) return;
            std::vector<uint32_t> strip;
            vga_surface* front = shown->getfrontbuffer();
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < kstrip; ++x) strip.push_back(front->getsurface()->pixel(x, y));
            strips.push_back(strip);
        });
        // Losing the surfaces makes all 25 sprites need a reload, so restoreall(0) logs 25 lines
        // and the hook takes 25 strips.
        plat::video().lose_surfaces();
        display->restore();
        const int texts = plat::video().calls(plat::VideoOp::draw_text);
        ASSERT_EQ(sprites->restoreall(0), 0);
        // The test's own hook is replaced by the usual capture before anything else is logged, and
        // before expected() draws on the front buffer.
        uti_setloghook(&SprTest::capture);
        ASSERT_EQ(strips.size(), 25u);

        // The same line drawn by hand on a cleared front buffer.
        auto expected = [&](const char* text) {
            // vgaprint draws on the active surface, so the front buffer is made active for the
            // text and the back buffer is put back afterwards. The strips taken earlier are copies
            // and do not change.
            display->setactivesurface(display->getfrontbuffer());
            display->solidrect(0, 0, kstrip - 1, 47, 0);
            display->vgaprint(text, 0, 0, 0x00FFFFFF);
            display->setactivesurface(display->getbackbuffer());
            std::vector<uint32_t> strip;
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < kstrip; ++x) strip.push_back(display->getfrontbuffer()->getsurface()->pixel(x, y));
            return strip;
        };
        if (flags) {
            // Sprites 0, 10 and 20 each print a line, at 0, 10 x 100 / 25 = 40 and 80 percent. The
            // draws are counted before expected() is called, since it prints text of its own.
            EXPECT_EQ(plat::video().calls(plat::VideoOp::draw_text) - texts, 3);
            // Sprite i's line is written after its log line, so it shows at sprite i + 1's.
            EXPECT_EQ(strips[1], expected("Loading... (00% complete)"));
            // Sprites 1 to 8 print nothing, so the line of sprite 0 is still on the screen when
            // sprite 9 begins.
            EXPECT_EQ(strips[9], strips[1]);
            EXPECT_EQ(strips[11], expected("Loading... (40% complete)"));
            EXPECT_EQ(strips[21], expected("Loading... (80% complete)"));
            EXPECT_NE(strips[11], strips[1]);
        } else {
            EXPECT_EQ(plat::video().calls(plat::VideoOp::draw_text) - texts, 0);
        }
        // The manager goes before the display it points to, and the next pass opens a new display
        // in the other mode.
        sprites.reset();
        display.reset();
    }
}
