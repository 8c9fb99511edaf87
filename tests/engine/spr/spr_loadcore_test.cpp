/*
 * Saves sprite files built in memory, loads them through spr_sprite::load, and compares the
 * resulting frames, surfaces, return codes and log lines with what was written. Well-formed files
 * come from SpriteWriter; broken ones mostly from stream(), which lays out the same records by
 * hand. The fixture opens a display and ties one sprite to it, so that loads can make surfaces. A
 * load without the append flag starts the sprite over, which lets one test run many cases on it.
 * Where load folds different failures into one code, spr_loadcore is called directly to see the
 * finer one.
 */
#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "spr_fixture.h"

using mtools::SpriteFrame;
using mtools::SpriteWriter;

namespace {

class SpriteLoad : public SprTest {
protected:
    void SetUp() override {
        SprTest::SetUp();
        // open() makes the display, so it has to run before display.get() is handed to the sprite.
        // A sprite with no display loads no frames, as the last test shows.
        open();
        sprite.setvga(display.get());
    }
    void TearDown() override {
        // The frames' surfaces were made through the display, so the sprite lets go of them before
        // the base teardown runs.
        sprite.reset();
        // The global archive is shared by the whole process. One test opens title.brx in it, and
        // another expects a name starting with ~ to fail because nothing is open there.
        fio_globalarchive().close();
        SprTest::TearDown();
    }

    // Every pixel of a frame's picture matches what was written (the key colour reads as 0).
    void expect_pixels(const spr_spriteframe* f, const SpriteFrame& written) {
        // An ASSERT returns from this helper only: the first wrong pixel ends the comparison, but
        // the calling test goes on.
        ASSERT_NE(f, nullptr);
        vga_surface* s = f->getsurface();
        for (int y = 0; y < written.height; ++y)
            for (int x = 0; x < written.width; ++x) {
                // The surface may hold pixels in another format than the 32-bit colours written,
                // so the expected value goes through convertcolor first.
                const uint32_t c = written.at(x, y);
                ASSERT_EQ(px(s, x, y), c == 0 ? 0u : s->convertcolor(c)) << "at " << x << "," << y;
            }
    }

    spr_sprite sprite;
};

// A stream of frame records written by hand, for sizes the writer would never produce.
mtools::Bytes stream(uint32_t count, const std::vector<std::vector<int32_t>>& frames, size_t pixelbytes) {
    // The header is 7 bytes of magic, a 4-byte count and 16 zero bytes, so the first frame record
    // starts at byte 27. The count is taken as given and need not match the number of frames.
    mtools::Bytes b;
    mtools::put_bytes(b, "BRXS161", 7);
    mtools::put_int(b, int32_t(count));
    b.insert(b.end(), 16, 0);
    for (const auto& f : frames) {
        for (int32_t v : f) mtools::put_int(b, v);
        // Pads each record to 50 bytes: two values take 8, so 42 zeros follow. A record can hold
        // at most 12 values; with 13 the size would go below what was just written.
        b.resize(b.size() + 50 - 4 * f.size(), 0);
    }
    // The pixel bytes go in once, after the last record, so only a stream of one frame has its
    // pixels where the loader looks for them. A W x H frame needs 4 x W x H of them.
    b.resize(b.size() + pixelbytes, 0x11);
    return b;
}

} // namespace

TEST_F(SpriteLoad, WrittenFramesLoadBackWithTheirFieldsAndPixels) {
    SpriteWriter w;
    w.set_file_flags(0x5A);
    SpriteFrame a = pattern(3, 5, 1);
    // The offsets are the only non-zero ones set in this file, so they decide the sprite's minimum
    // x offset and largest absolute y offset checked at the end. The transparency is out of range
    // on purpose.
    a.xoffset = -4, a.yoffset = 7, a.delay = 40, a.transparency = 250;
    a.rect[0] = 1, a.rect[1] = 2, a.rect[2] = 3, a.rect[3] = 4;
    a.at(1, 1) = 0; // the key colour: transparent
    SpriteFrame b = pattern(10, 2, 2);
    b.transparency = -5, b.colourkey = 0x00FF00FF, b.delay = 0;
    SpriteFrame c = pattern(1, 1, 3);
    c.transparency = 37;
    w.add(a), w.add(b), w.add(c);
    save("three.s16", w);

    // Set before the load, because the load copies the context into the sprite's comment and into
    // the front part of its surfaces' names.
    spr_setloadcontext("World select");
    ASSERT_EQ(sprite.load("three.s16", 0, nullptr), 0);
    ASSERT_EQ(sprite.getframecount(), 3);
    EXPECT_EQ(sprite.getfileflags(), 0x5A);
    EXPECT_EQ(sprite.getfilename(), "three.s16");
    EXPECT_EQ(sprite.getcomment(), "World select");
    EXPECT_EQ(spr_getloadcontext(), "World select") << "the load context is put back";
    EXPECT_FALSE(sprite.isloading());

    const spr_spriteframe* f = sprite.getframe(0);
    EXPECT_EQ(f->getxoffset(), -4);
    EXPECT_EQ(f->getyoffset(), 7);
    EXPECT_EQ(f->getdelay(), 40);
    EXPECT_EQ(f->gettransparency(), 100) << "250 is clamped";
    EXPECT_EQ(f->getfilerect()[0], 1);
    EXPECT_EQ(f->getfilerect()[3], 4);
    EXPECT_EQ(f->getsurface()->getname(), "World select:three.s16");
    EXPECT_EQ(sprite.getframe(1)->gettransparency(), 0) << "-5 is clamped";
    EXPECT_EQ(sprite.getframe(1)->getcolourkey(), 0x00FF00FFu);
    EXPECT_EQ(sprite.getframe(1)->getsurface()->getcolorkeylow(), 0x00FF00FFu);
    EXPECT_EQ(sprite.getframe(2)->gettransparency(), 37);
    expect_pixels(sprite.getframe(0), a);
    expect_pixels(sprite.getframe(1), b);
    expect_pixels(sprite.getframe(2), c);

    // Width and height are the largest frame plus one; the rectangle takes the natural size.
    EXPECT_EQ(sprite.getwidth(), 11);
    // The widest frame is b with 10 and the tallest is a with 5, so the sizes are 10 + 1 = 11 and
    // 5 + 1 = 6, taken from different frames.
    EXPECT_EQ(sprite.getheight(), 6);
    EXPECT_EQ(sprite.getrect().right - sprite.getrect().left, 11);
    EXPECT_EQ(sprite.getminxoffset(), -4);
    EXPECT_EQ(sprite.getmaxabsyoffset(), 7);
}

TEST_F(SpriteLoad, SurfaceSizeFollowsTheTextureFlag) {
    struct Case {
        int w, h, flags, sw, sh;
        uint8_t surfaceflags;
    };
    // A texture surface is square, with a power of two that holds the longer side: 3x5 gives 8x8
    // and 17x2 gives 32x32. A 1x1 picture still gets 2x2. Without the flag the surface is as large
    // as the picture.
    const Case cases[] = {
        {3, 5, SPR_LOAD_3D, 8, 8, VGA_SURF_TEXTURE},    {1, 1, SPR_LOAD_3D, 2, 2, VGA_SURF_TEXTURE},
        {17, 2, SPR_LOAD_3D, 32, 32, VGA_SURF_TEXTURE}, {3, 5, 0, 3, 5, 0},
        {3, 5, SPR_LOAD_SYSMEM, 3, 5, VGA_SURF_SYSMEM},
    };
    for (const Case& c : cases) {
        SpriteWriter w;
        SpriteFrame f = pattern(c.w, c.h);
        w.add(f);
        save("one.s16", w);
        // No append flag, so the frame of the case before is dropped and frame 0 is this case's
        // picture.
        ASSERT_EQ(sprite.load("one.s16", c.flags, nullptr), 0);
        const spr_spriteframe* fr = sprite.getframe(0);
        ASSERT_NE(fr, nullptr);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        EXPECT_EQ(fr->getsurface()->getwidth(), c.sw);
        EXPECT_EQ(fr->getsurface()->getheight(), c.sh);
        EXPECT_EQ(fr->getsurface()->getflags(), c.surfaceflags);
        EXPECT_EQ(fr->getsurface()->isingfxmem(), (c.flags & SPR_LOAD_SYSMEM) ? 0 : 1);
        EXPECT_EQ(fr->getwidth(), c.w) << "the picture keeps its size";
        expect_pixels(fr, f);
    }
}

TEST_F(SpriteLoad, NoFramesIsASpriteOfSizeOne) {
    save("empty.s16", SpriteWriter().bytes());
    // A rectangle away from the origin and larger than the result, so that a value left over from
    // before the load would show.
    sprite.setrect(uti_rect(5, 6, 50, 60));
    ASSERT_EQ(sprite.load("empty.s16", 0, nullptr), 0);
    EXPECT_EQ(sprite.getframecount(), 0);
    EXPECT_EQ(sprite.getwidth(), 1);
    EXPECT_EQ(sprite.getheight(), 1);
    // The reset moved the rectangle to the origin; the load gave it the natural size.
    EXPECT_EQ(sprite.getrect().left, 0);
    EXPECT_EQ(sprite.getrect().right, 1);
    EXPECT_EQ(sprite.getrect().bottom, 1);
}

TEST_F(SpriteLoad, MagicIsComparedIgnoringCase) {
    SpriteWriter w;
    w.add(pattern(2, 2));
    mtools::Bytes b = w.bytes();
    // Overwrites just the 7 magic bytes; the count and the frame behind them stay valid, so the
    // magic alone decides the outcome.
    std::memcpy(b.data(), "brxs161", 7);
    save("lower.s16", b);
    EXPECT_EQ(sprite.load("lower.s16", 0, nullptr), 0);
    EXPECT_EQ(sprite.getframecount(), 1);

    std::memcpy(b.data(), "BRXS162", 7);
    save("wrong.s16", b);
    fio_file file("wrong.s16");
    ASSERT_TRUE(file.isopen());
    // Called directly because the file position can be read afterwards; sprite.load takes only a
    // name and opens the file itself.
    EXPECT_EQ(spr_loadcore(&sprite, file, 0), -2);
    EXPECT_EQ(file.getposition(), 7) << "a bad magic leaves the position after it";
    EXPECT_TRUE(logged("\nspr_loadcore: invalid header (header = BRXS162)."));
    EXPECT_EQ(sprite.load("wrong.s16", 0, nullptr), -2);
    EXPECT_TRUE(logged("\nspr_sprite::load: error in spr_loadcore!"));
}

TEST_F(SpriteLoad, DamagedSizesAndCountsAreRefusedWithoutRunningAway) {
    struct Case {
        const char* what;
        mtools::Bytes bytes;
    };
    // Each entry breaks one rule. 4 x 0x7fffffff x 2 is 0x3fffffff8, which cut to 32 bits is -8
    // and would pass a plain size comparison. The 5000x1 frame has all its 20000 bytes, so only
    // the side limit can refuse it. The 4x4 frame needs 64 bytes and has 63.
    const Case cases[] = {
        {"negative width", stream(1, {{-1, 4}}, 64)},
        {"zero width", stream(1, {{0, 4}}, 64)},
        {"zero height", stream(1, {{4, 0}}, 64)},
        {"width overflowing 4 x W x H", stream(1, {{0x7fffffff, 2}}, 64)},
        {"side beyond the limit", stream(1, {{5000, 1}}, 20000)},
        {"pixels beyond the end", stream(1, {{4, 4}}, 63)},
        {"count far above the frames present", stream(0xffffffffu, {{1, 1}}, 4)},
        {"header cut short", mtools::Bytes{'B', 'R', 'X', 'S', '1', '6', '1', 1, 0}},
        {"frame record cut short",
         [] {
             // 27 header bytes and a 50-byte record make 77; taking off 10 leaves 40 bytes of the
             // record.
             mtools::Bytes b = stream(1, {{2, 2}}, 0);
             b.resize(b.size() - 10);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        save("bad.s16", c.bytes);
        // The log is emptied for each case, or the error line of an earlier one would satisfy the
        // check below.
        lines().clear();
        EXPECT_EQ(sprite.load("bad.s16", 0, nullptr), -2) << c.what;
        // Frames read before the damage are kept, so one may remain: the case with the huge count
        // has one good frame.
        EXPECT_LE(sprite.getframecount(), 1) << c.what;
        EXPECT_FALSE(sprite.isloading()) << c.what;
        EXPECT_TRUE(logged("\nspr_sprite::load: error in spr_loadcore!")) << c.what;
    }
    // The count case keeps the one good frame that came before the end of the data.
    save("bad.s16", stream(3, {{1, 1}}, 4));
    EXPECT_EQ(sprite.load("bad.s16", 0, nullptr), -2);
    EXPECT_EQ(sprite.getframecount(), 1);
}

// The check without surfaces refuses what the load refuses, and also a stream that does not
// end where its file does (a garbled size reads the frames after it from the wrong places).
TEST_F(SpriteLoad, TheCheckRefusesWhatDoesNotReadWholeAndSaysWhy) {
    SpriteWriter w;
    w.add(pattern(3, 5, 1)), w.add(pattern(10, 2, 2));
    const mtools::Bytes good = w.bytes();
    mtools::Bytes twice = good, garbled = good;
    // Both halves are valid on their own. A reader that stops after the counted frames never sees
    // the second, so the check has to compare its end with the end of the file.
    twice.insert(twice.end(), good.begin(), good.end());
    // Byte 27 is the low byte of the first width. The reader then takes 2 x 5 x 4 = 40 pixel bytes
    // instead of 60, and looks for the second record 20 bytes too early, among pixels.
    garbled[27] = 2; // the first frame 2 wide instead of 3
    struct Case {
        const char* what;
        mtools::Bytes bytes;
        const char* why; // null: whole
    };
    const Case cases[] = {
        {"as written", good, nullptr},
        {"no frames", stream(0, {}, 0), nullptr},
        {"followed by a copy of itself", twice, "more follows its end"},
        {"a frame's width garbled", garbled, "it is damaged"},
        {"zero width", stream(1, {{0, 4}}, 64), "it is damaged"},
        {"side beyond the limit", stream(1, {{5000, 1}}, 20000), "it is damaged"},
        {"pixels beyond the end", stream(1, {{4, 4}}, 63), "it ends early"},
        {"count far above the frames present", stream(0xffffffffu, {{1, 1}}, 4), "it ends early"},
        {"header cut short", mtools::Bytes{'B', 'R', 'X', 'S', '1', '6', '1', 1, 0}, "it ends early"},
        {"not a sprite", mtools::Bytes(40, 0), "it is not a sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save("check.s16", c.bytes);
        fio_file f("check.s16");
        ASSERT_TRUE(f.isopen());
        // Filled beforehand, so a refusal that gives no reason fails the comparison below.
        uti_string why = "untouched";
        EXPECT_EQ(spr_checkstream(f, &why), c.why ? -2 : 0);
        if (c.why) {
            EXPECT_STREQ(why.c_str(), c.why);
        } else {
            // What the check takes, the load takes.
            EXPECT_EQ(sprite.load("check.s16", 0, nullptr), 0);
        }
    }
}

TEST_F(SpriteLoad, FrameWhoseSurfaceFailsStopsTheLoadKeepingEarlierFrames) {
    SpriteWriter w;
    w.add(pattern(4, 4, 1));
    w.add(pattern(4, 4, 2));
    w.add(pattern(4, 4, 3));
    save("three.s16", w);
    // The surface layer retries in system memory, so both tries of the second frame fail.
    plat::video().fail(plat::VideoOp::create_surface, plat::vr::out_of_memory, 2, 1);
    // The failure set above lets one surface be made and then refuses two, so frame 0 succeeds and
    // frame 1 fails. Frame 2 is not tried, though its surface could be made.
    EXPECT_EQ(sprite.load("three.s16", 0, nullptr), -2);
    EXPECT_TRUE(logged("\nspr_loadcore: error loading frame 1."));
    ASSERT_EQ(sprite.getframecount(), 1);
    expect_pixels(sprite.getframe(0), w.frame(0));

    fio_file file("three.s16");
    // The first load used up both failures, so they are set again. Here the core returns -3 for a
    // failed frame, which load turned into -2 above.
    plat::video().fail(plat::VideoOp::create_surface, plat::vr::out_of_memory, 2, 1);
    spr_sprite other;
    other.setvga(display.get());
    EXPECT_EQ(spr_loadcore(&other, file, 0), -3);
    EXPECT_EQ(other.getframecount(), 1);
}

TEST_F(SpriteLoad, AppendFlagAddsFramesAfterThoseThere) {
    SpriteWriter a, b;
    a.add(pattern(2, 2, 1));
    b.add(pattern(3, 3, 2));
    b.add(pattern(5, 1, 3));
    save("a.s16", a);
    save("b.s16", b);
    ASSERT_EQ(sprite.load("a.s16", 0, nullptr), 0);
    ASSERT_EQ(sprite.load("b.s16", SPR_LOAD_APPEND, nullptr), 0);
    ASSERT_EQ(sprite.getframecount(), 3);
    expect_pixels(sprite.getframe(0), a.frame(0));
    expect_pixels(sprite.getframe(1), b.frame(0));
    expect_pixels(sprite.getframe(2), b.frame(1));
    // The widest of all three frames counts, not just those appended last: 5 + 1 = 6.
    EXPECT_EQ(sprite.getwidth(), 6);
    // Without the flag the sprite starts over.
    ASSERT_EQ(sprite.load("a.s16", 0, nullptr), 0);
    EXPECT_EQ(sprite.getframecount(), 1);
}

TEST_F(SpriteLoad, NamesOpenThroughArchivesAndKeepAFullNameThatReopens) {
    SpriteWriter w;
    w.add(pattern(4, 3, 5));
    mtools::ArchiveWriter inner, outer, title;
    inner.add("ball.s16", w.bytes());
    outer.add_archive("inner.brx", inner);
    outer.add("plain.s16", w.bytes());
    title.add("logo.s16", w.bytes());
    ASSERT_TRUE(outer.save("skin.skn"));
    ASSERT_TRUE(title.save("title.brx"));
    // This is the archive that names starting with ~ are looked up in, also when a package is
    // passed along.
    ASSERT_GE(fio_globalarchive().open("title.brx"), 0);

    struct Case {
        const char* name;
        int flags;
        bool package;
        const char* fullname;
    };
    // The | steps into a nested archive. A name found in a package gets the package's name put in
    // front, since the bare name would not open without it.
    const Case cases[] = {
        {"skin.skn|inner.brx|ball.s16", SPR_LOAD_PATH, false, "skin.skn|inner.brx|ball.s16"},
        {"~\\logo.s16", SPR_LOAD_PATH, false, "~\\logo.s16"},
        {"plain.s16", 0, true, "skin.skn|plain.s16"},
        {"~\\logo.s16", 0, true, "~\\logo.s16"},
    };
    fio_file package("skin.skn");
    ASSERT_TRUE(package.isopen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sprite.load(c.name, c.flags, c.package ? &package : nullptr), 0);
        EXPECT_EQ(sprite.getfilename(), c.fullname);
        expect_pixels(sprite.getframe(0), w.frame(0));
        // What a restore does: the full name alone, as a path.
        spr_sprite again;
        again.setvga(display.get());
        ASSERT_EQ(again.load(sprite.getfilename(), SPR_LOAD_PATH, nullptr), 0);
        expect_pixels(again.getframe(0), w.frame(0));
    }

    // The caller opens the entry here, and the sprite still has to work out the full name from the
    // entry and the package holding it.
    fio_file entry("plain.s16", &package);
    ASSERT_TRUE(entry.isopen());
    ASSERT_EQ(sprite.loadfromresource(entry, 0), 0);
    EXPECT_EQ(sprite.getfilename(), "skin.skn|plain.s16");
    expect_pixels(sprite.getframe(0), w.frame(0));
}

TEST_F(SpriteLoad, UnopenableNamesAndClosedPackagesFail) {
    // A file object that was never opened. It gives the same -1 as a missing file, so the log line
    // tells the two apart.
    fio_file closed;
    EXPECT_EQ(sprite.load("x.s16", 0, &closed), -1);
    EXPECT_TRUE(logged("\nspr_sprite::load:  attempt to load a sprite from a not-open package! (filename: x.s16)"));
    EXPECT_EQ(sprite.load("missing.s16", 0, nullptr), -1);
    EXPECT_TRUE(logged("\nspr_sprite::load: can't open missing.s16."));
    EXPECT_EQ(sprite.load("~\\nothing.s16", SPR_LOAD_PATH, nullptr), -1) << "no title archive is open";
}

TEST_F(SpriteLoad, FramesWithoutADisplayAreNotMade) {
    SpriteWriter w;
    w.add(pattern(2, 2));
    save("one.s16", w);
    // Without setvga the file opens and its header is good, but the first frame cannot be made,
    // hence -2 and not -1.
    spr_sprite lonely;
    EXPECT_EQ(lonely.load("one.s16", 0, nullptr), -2);
    EXPECT_EQ(lonely.getframecount(), 0);
}
