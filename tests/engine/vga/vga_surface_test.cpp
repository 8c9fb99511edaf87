/*
 * Exercises single surfaces on a bare device, without opening a display: creation and its
 * fallbacks, colour conversion, copying from memory, tinting, colour keys, locking and fills. The
 * platform's settings are changed before a surface is created, because it takes its pixel format
 * from them. Results are read as raw pixel values, return codes and exact log lines, and failures
 * are armed on the platform just ahead of the call that should meet them.
 */
#include "engine/vga/graphicscard.h"
#include "vga_fixture.h"

namespace vr = plat::vr;

// Adds a device to the fresh platform of the base fixture. The inherited display stays empty, so
// these tests pass dd to create() themselves.
class SurfaceTest : public VgaTest {
protected:
    void SetUp() override {
        VgaTest::SetUp();
        ASSERT_EQ(plat::video().create_device(nullptr, dd), vr::ok);
    }
    std::shared_ptr<plat::VideoDevice> dd;
};

// Channels lose their low bits on the way in and get zeros back: 0x80 is 16 in 5 bits and 32 in 6,
// so grey 0x808080 packs to 0x8410 and returns unchanged, while white returns as 0xF8FCF8.
TEST_F(SurfaceTest, ConvertsColoursByTheChannelBitCounts) {
    struct Case {
        int bpp;
        bool use555;
        uint32_t colour, pixel, back;
    } cases[] = {
        {16, false, 0x000000FF, 0xF800, 0x0000F8},   {16, false, 0x00FF0000, 0x001F, 0xF80000},
        {16, false, 0x0000FF00, 0x07E0, 0x00FC00},   {16, false, 0x00FFFFFF, 0xFFFF, 0xF8FCF8},
        {16, false, 0x00808080, 0x8410, 0x808080},   {16, true, 0x000000FF, 0x7C00, 0x0000F8},
        {16, true, 0x0000FF00, 0x03E0, 0x00F800},    {16, true, 0x00FFFFFF, 0x7FFF, 0xF8F8F8},
        {32, false, 0x00123456, 0x563412, 0x123456}, {32, false, 0x000000FF, 0xFF0000, 0x0000FF},
    };
    for (const Case& c : cases) {
        // Both settings have to be in place before create(), since the new surface follows the
        // desktop's depth and layout.
        plat::video().config().use_555 = c.use555;
        plat::video().config().desktop.bpp = c.bpp;
        vga_surface s;
        ASSERT_EQ(s.create(dd.get(), 4, 4, 0, "conv"), 0);
        EXPECT_EQ(s.convertcolor(c.colour), c.pixel) << std::hex << c.colour;
        EXPECT_EQ(s.pixeltocolor(c.pixel), c.back) << std::hex << c.pixel;
    }
}

TEST_F(SurfaceTest, MaskToNumBits) {
    struct Case {
        uint32_t r, g, b;
        int rb, gb, bb;
        bool unknown;
    } cases[] = {
        {0xF800, 0x07E0, 0x001F, 5, 6, 5, false},
        {0x7C00, 0x03E0, 0x001F, 5, 5, 5, false},
        {0xFF0000, 0x00FF00, 0x0000FF, 8, 8, 8, false},
        {0x001F, 0x07E0, 0xF800, 5, 6, 5, false}, // blue high: smallest first still works
        {0xF800, 0x07C0, 0x001F, 3, 8, 5, true},  // a gap in green counts 8 and shifts red too far
        {0, 0, 0, 8, 8, 8, true},
    };
    // The log is emptied for each row, or the message from one unknown mask would count for those
    // after it.
    for (const Case& c : cases) {
        lines().clear();
        uint8_t r, g, b;
        graphicscard::masktonumbits(c.r, c.g, c.b, r, g, b);
        EXPECT_EQ(std::tuple(int(r), int(g), int(b)), std::tuple(c.rb, c.gb, c.bb)) << std::hex << c.g;
        EXPECT_EQ(logged("\ngraphicscard::masktonumbits: Unknown value encountered."), c.unknown);
    }
}

TEST_F(SurfaceTest, CreateFillsBlackRegistersOnceAndFallsBackToSystemMemory) {
    {
        vga_surface s;
        ASSERT_EQ(s.create(dd.get(), 10, 6, 0, "plain"), 0);
        EXPECT_EQ(s.getwidth(), 10);
        EXPECT_EQ(s.getbpp(), 16);
        EXPECT_EQ(s.getredbits(), 5);
        EXPECT_EQ(s.getgreenbits(), 6);
        EXPECT_EQ(count(s, 0), 60) << "a new surface is black";
        EXPECT_EQ(s.isingfxmem(), 1);
        // Creating on a surface that is in use releases the old one first, and the list must still
        // hold it once, not twice.
        ASSERT_EQ(s.create(dd.get(), 4, 4, 0, "again"), 0);
        EXPECT_TRUE(logged("\nvga_surface::create: pointer already exists, releasing..."));
        EXPECT_EQ(std::count(vga_surface::surfacelist().begin(), vga_surface::surfacelist().end(), &s), 1);
        EXPECT_EQ(s.release(), 0);
        EXPECT_EQ(s.release(), -1);
        EXPECT_TRUE(vga_surface::surfacelist().empty());
        // Left unreleased on purpose: the end of the block has to take it off the list through the
        // destructor.
        ASSERT_EQ(s.create(dd.get(), 4, 4, 0, "kept"), 0);
        EXPECT_EQ(vga_surface::surfacelist().size(), 1u);
    }
    EXPECT_TRUE(vga_surface::surfacelist().empty()) << "the destructor leaves the list";

    // Video memory full: the second try is in system memory.
    plat::video().config().video_memory = 1000;
    lines().clear();
    vga_surface s;
    // At 16 bits this needs at least 100 * 100 * 2 = 20000 bytes, far above the 1000 allowed, yet
    // create() still returns 0 because the second try succeeds.
    ASSERT_EQ(s.create(dd.get(), 100, 100, 0, "big"), 0);
    EXPECT_TRUE(logged("\nvga_surface::create: caught exception, going for system memory..."));
    EXPECT_EQ(s.isingfxmem(), 0);

    // Both tries failing leave the surface empty and report the error's low 16 bits.
    plat::video().fail(plat::VideoOp::create_surface, vr::out_of_memory, 2);
    vga_surface f;
    EXPECT_EQ(f.create(dd.get(), 4, 4, VGA_SURF_SYSMEM, "fails"), -1);
    EXPECT_TRUE(logged("vga_surface::create(w,h): CreateSurface FAILED, rc = 14"));
    EXPECT_EQ(f.getsurface(), nullptr);
    // On an empty surface the calls that would change it return -1, while the two queries answer 0
    // and false instead of an error.
    EXPECT_EQ(f.setcolorkey(0, 0), -1);
    EXPECT_EQ(f.solidrect(0, 0, 1, 1, 0, nullptr), -1);
    EXPECT_EQ(f.memtosurface(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(f.isingfxmem(), 0);
    EXPECT_FALSE(f.islost());

    EXPECT_EQ(f.create(nullptr, 4, 4, 0, "no device"), -1);
    EXPECT_TRUE(logged("\nvga_surface::create: vga_dd is NULL... wtf?"));

    // A texture whose texture view cannot be had is no surface.
    plat::video().fail(plat::VideoOp::query_texture, vr::unsupported);
    EXPECT_EQ(f.create(dd.get(), 8, 8, VGA_SURF_TEXTURE, "tex"), -1);
    EXPECT_TRUE(logged("vga_surface::create(w,h): couldn't get texture interface!"));
    EXPECT_EQ(f.getsurface(), nullptr);
    // The armed failure was used up by the call before, so the same object can now be created,
    // which shows that the failed try left nothing behind.
    ASSERT_EQ(f.create(dd.get(), 8, 8, VGA_SURF_TEXTURE | VGA_SURF_3D, "tex"), 0);
    EXPECT_TRUE(f.hastexture());
}

TEST_F(SurfaceTest, MemToSurfaceWritesKeyAsZeroRespectsPitchAndStaysInside) {
    for (int bpp : {16, 32}) {
        plat::video().config().desktop.bpp = bpp;
        vga_surface s;
        ASSERT_EQ(s.create(dd.get(), 5, 3, 0, "m"), 0);
        // The test needs rows with padding: if the pitch equalled the row's bytes, a copy that
        // ignored it would pass unnoticed.
        ASSERT_GT(s.getsurface()->pitch(), 5 * bpp / 8);
        // 7 x 4 pixels into 5 x 3: rows of the source stay 7 apart, the rest is cut off.
        std::vector<uint32_t> src(7 * 4);
        // Every third pixel has the key colour. The others have full red, so none converts to 0
        // and can be taken for a keyed one, and their blue is the index, which shows which source
        // pixel arrived.
        for (int i = 0; i < 28; ++i) src[size_t(i)] = i % 3 == 0 ? 0x00123456 : 0x00010000u * uint32_t(i) + 0xFF;
        ASSERT_EQ(s.memtosurface(src.data(), 7, 4, 0x00123456), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The step is the source width of 7, not the surface's 5: target pixel (0, 1) must
                // come from src[7], colour 0x000700FF.
                uint32_t c = src[size_t(y * 7 + x)];
                EXPECT_EQ(px(s, x, y), c == 0x00123456 ? 0u : s.convertcolor(c)) << bpp << " " << x << "," << y;
            }
    }
    vga_surface s;
    ASSERT_EQ(s.create(dd.get(), 4, 4, 0, "lost"), 0);
    s.getsurface()->lose();
    uint32_t one = 1;
    // A lost surface can't be locked, so both the lock and the copy log their own line, and -2
    // sets this apart from the -1 of an empty surface.
    EXPECT_EQ(s.memtosurface(&one, 1, 1, 0), -2);
    EXPECT_TRUE(logged("\nvga_surface::locksurface: s->Lock(...) failed."));
    EXPECT_TRUE(logged("\nvga_manager::memtosurface: Error locking surface."));
}

TEST_F(SurfaceTest, TintBlendsTowardTheColour) {
    vga_surface s;
    ASSERT_EQ(s.create(dd.get(), 3, 1, 0, "t"), 0);
    const uint32_t colours[3] = {0x00000000, 0x00FFFFFF, 0x00804020};
    ASSERT_EQ(s.memtosurface(colours, 3, 1, 0xFFFFFFFF), 0);
    // Saved as stored pixels, not as the colours passed in, because 5-6-5 has already dropped
    // their low bits.
    const uint32_t before[3] = {px(s, 0, 0), px(s, 1, 0), px(s, 2, 0)};
    s.tint(0x000000FF, 0.0f);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(s, x, 0), before[x]) << "0 % leaves the pixel";
    s.tint(0x00FF8000, 50.0f);
    // Black half way to (0, 128, 255) is (0, 64, 127): 5-6-5 fields 0, 16, 15.
    EXPECT_EQ(px(s, 0, 0), s.convertcolor(0x007F4000));
    // Tints add up on the same pixels, but at 100 percent nothing of the earlier value is left, so
    // the result doesn't depend on the calls before.
    s.tint(0x000000FF, 100.0f);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(s, x, 0), 0xF800u) << "100 % is the colour";
    s.getsurface()->lose();
    // The call's result isn't looked at; the log line is what shows that the lock failed.
    s.tint(0x00FFFFFF, 100.0f);
    EXPECT_TRUE(logged("\nvga_manager::tint: Error locking surface."));
}

TEST_F(SurfaceTest, ColourKeyUnlockAndDescriptionFailures) {
    vga_surface s;
    ASSERT_EQ(s.create(dd.get(), 4, 4, 0, "k"), 0);
    ASSERT_EQ(s.setcolorkey(0x000000FF, 0x000000FF), 0);
    // The platform surface holds the key as a converted pixel, while the getters give back the
    // colour as it was passed.
    EXPECT_EQ(s.getsurface()->key_low(), 0xF800u);
    EXPECT_EQ(s.getcolorkeyhigh(), 0x000000FFu);
    plat::video().fail(plat::VideoOp::set_color_key, vr::generic);
    EXPECT_EQ(s.setcolorkey(0, 0), -2);
    // The logged code is the low 16 bits of the error: 0x80004005 & 0xFFFF = 0x4005 = 16389.
    EXPECT_TRUE(logged("vga_surface::setcolorkey: couldn't create color key, rc = 16389"));
    EXPECT_EQ(s.getcolorkeylow(), 0x000000FFu) << "a failed key keeps the old one";

    int32_t pitch = 0;
    uint8_t* p = s.locksurface(&pitch);
    ASSERT_NE(p, nullptr);
    // A null pointer is refused without ending the lock, which is why the unlock with p after it
    // still succeeds and only a second one fails.
    EXPECT_EQ(s.unlocksurface(nullptr), -1);
    EXPECT_EQ(s.unlocksurface(p), 0);
    EXPECT_EQ(s.unlocksurface(p), -1);
    EXPECT_TRUE(logged("\nvga_surface::unlocksurface: s->Unlock() fails."));
    vga_surface empty;
    EXPECT_EQ(empty.unlocksurface(p), -2);
    EXPECT_TRUE(logged("\nvga_surface::unlocksurface: NULL pointer in m_thesurface"));

    plat::video().fail(plat::VideoOp::get_surface_desc, vr::generic);
    // So the answer has three values: 1 for video memory, 0 for system memory or no surface, and
    // -1 when the description can't be had. A plain truth test would take -1 for yes.
    EXPECT_EQ(s.isingfxmem(), -1);
    EXPECT_TRUE(logged("vga_surface::isingfxmem: getsurfacedesc failed!"));

    plat::video().fail(plat::VideoOp::restore, vr::generic);
    EXPECT_EQ(s.restore(), -1);
    EXPECT_TRUE(logged("vga_surface::restore(): Can't restore, reason: "));
    EXPECT_TRUE(logged("Reason: **Unknown: 80004005") || logged("Reason: 80004005 (DDERR_GENERIC))"));
}

// Fill rectangles include their right and bottom pixel; blit rectangles exclude them.
TEST_F(SurfaceTest, FillRectanglesAreInclusiveBlitRectanglesExclusive) {
    vga_surface s, src;
    ASSERT_EQ(s.create(dd.get(), 10, 10, 0, "dst"), 0);
    ASSERT_EQ(src.create(dd.get(), 10, 10, 0, "src"), 0);
    ASSERT_EQ(s.solidrect(2, 2, 5, 5, 0x00FFFFFF, nullptr), 0);
    // Columns and rows 2 to 5 are both four long, 4 * 4 = 16. The blit further down uses the same
    // four numbers and covers only 3 * 3 = 9.
    EXPECT_EQ(count(s, 0xFFFF), 16);
    EXPECT_EQ(px(s, 5, 5), 0xFFFFu);
    EXPECT_EQ(px(s, 6, 5), 0u);

    ASSERT_EQ(src.solidrect(0, 0, 9, 9, 0x000000FF, nullptr), 0);
    plat::Rect r{2, 2, 5, 5};
    ASSERT_EQ(s.getsurface()->blt(&r, src.getsurface(), &r, plat::blt::wait), vr::ok);
    EXPECT_EQ(count(s, 0xF800), 9);
    EXPECT_EQ(px(s, 5, 5), 0xFFFFu) << "the blit stops before right and bottom";

    // The clip follows the blit rule and the fill its own: {0, 0, 5, 5} ends at pixel 4, so a fill
    // from 3 to 9 keeps 2 * 2 = 4 pixels and one starting at 5 keeps none. A fill of 0 to 4 equals
    // the clip and is expected to cover all 100 pixels.
    struct Case {
        const char* what;
        int l, t, r, b;
        uti_rect clip;
        int want_rc, want_count; // pixels of the fill colour afterwards
    } cases[] = {
        {"wholly right of the clip", 8, 0, 9, 9, {0, 0, 5, 5}, 0, 0},
        {"wholly below the clip", 0, 6, 9, 9, {0, 0, 5, 5}, 0, 0},
        {"touching the clip's right edge", 5, 0, 9, 3, {0, 0, 5, 5}, 0, 0},
        {"clipped to the clip", 3, 3, 9, 9, {0, 0, 5, 5}, 0, 4},
        {"equal to the clip fills the whole surface", 0, 0, 4, 4, {0, 0, 5, 5}, 0, 100},
        {"no clip, outside the surface", 8, 8, 12, 12, {}, -1, 0},
    };
    for (const Case& c : cases) {
        // Back to black without a clip, so the green count belongs to this row alone.
        ASSERT_EQ(s.solidrect(0, 0, 9, 9, 0, nullptr), 0);
        lines().clear();
        // The row with an empty clip stands for a null pointer. Nothing trims its fill from 8 to
        // 12 on a surface of 10, so it fails and draws nothing, whereas fills cut away by a clip
        // return 0.
        const bool noclip = c.clip.right == 0;
        EXPECT_EQ(s.solidrect(c.l, c.t, c.r, c.b, 0x0000FF00, noclip ? nullptr : &c.clip), c.want_rc) << c.what;
        EXPECT_EQ(count(s, 0x07E0), c.want_count) << c.what;
        EXPECT_EQ(logged("vga_manager::solidrect: Blt failed, reason:"), c.want_rc < 0) << c.what;
    }
}
