#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "d3d_fixture.h"
#include "engine/d3d/d3d_sprite.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_clipper.h"
#include "support/temp_folder.h"
#include "tools/lib/sprite_writer.h"

namespace {

// Sprites loaded from files written in a scratch working directory, on a display with or
// without a 3D device.
class D3dSpriteTest : public D3dTest {
protected:
    static constexpr uint32_t key = 0xFF00FF; // magenta, 0x00BBGGRR

    void SetUp() override {
        D3dTest::SetUp();
        dir_ = std::make_unique<mt_test::TempWorkingFolder>("mt-d3d");
        ASSERT_FALSE(dir_->path().empty());
    }
    void TearDown() override {
        sprites.reset();
        D3dTest::TearDown();
        dir_.reset();
    }

    // A display, the 3D layer on it (unless guid is null) and a sprite manager.
    void start(const plat::VideoGuid* guid, int flags = VGA_FULLSCREEN) {
        open(flags);
        if (guid) {
            ASSERT_EQ(d3d->init(display.get(), *guid), 0);
        }
        sprites = std::make_unique<spr_manager>(display.get(), guid ? d3d.get() : nullptr, "nofont.fnt", 0);
        lines().clear();
    }

    // Channels on 5-6-5 steps, so the 16-bit surfaces hold them exactly; every tenth pixel
    // is the key.
    static mtools::SpriteFrame pattern(int w, int h) {
        mtools::SpriteFrame f(w, h);
        f.colourkey = key;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f.at(x, y) = (x * 7 + y * 3) % 10 == 0 ? key
                                                       : ((x * 24 + 8) & 0xF8) | ((y * 20 + 64) & 0xFC) << 8 |
                                                             (((x + y) * 16 + 32) & 0xF8) << 16;
        return f;
    }

    spr_sprite* load(const std::string& name, std::vector<mtools::SpriteFrame> frames, int flags = SPR_LOAD_3D) {
        mtools::SpriteWriter w;
        for (auto& f : frames) w.add(std::move(f));
        EXPECT_TRUE(w.save(name));
        spr_sprite* s = sprites->loadsprite(name.c_str(), SPR_LOAD_PATH | flags, nullptr);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }

    vga_surface& back() { return *display->getbackbuffer(); }
    uint32_t px(int x, int y) { return back().getsurface()->pixel(x, y); }
    // A background in which neighbouring pixels differ.
    void background() {
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x)
                back().solidrect(x, y, x, y, uint32_t((x * 4) | (y * 5) << 8 | ((x ^ y) * 8 & 0xFF) << 16), nullptr);
    }
    std::vector<uint32_t> snapshot() {
        std::vector<uint32_t> out;
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x) out.push_back(px(x, y));
        return out;
    }
    struct Box {
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    };
    // Where the back buffer differs from a snapshot; right and bottom exclusive.
    Box changed(const std::vector<uint32_t>& before) {
        Box b;
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x)
                if (px(x, y) != before[size_t(y) * screenw + x]) {
                    b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
                }
        return b;
    }

    std::unique_ptr<spr_manager> sprites;

private:
    std::unique_ptr<mt_test::TempWorkingFolder> dir_;
};

int rnd(double v) { return int(std::lround(v)); }

TEST_F(D3dSpriteTest, ThreeDSpritesAreMadeOnceTheLayerExists) {
    start(&plat::device3d_hal_guid);
    spr_sprite* s = load("ball.s16", {pattern(8, 8)});
    auto* d = dynamic_cast<d3d_sprite*>(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getd3dmanager(), d3d.get());
    EXPECT_EQ(d->getvga(), display.get());
    EXPECT_EQ(d->getblendmode(), 3);
    EXPECT_EQ(dynamic_cast<d3d_sprite*>(load("flat.s16", {pattern(8, 8)}, 0)), nullptr);
}

// With the null device, or with no 3D layer at all, a 3D sprite puts down exactly the pixels
// of a plain sprite, whatever its blend mode and transparency.
TEST_F(D3dSpriteTest, WithoutADeviceItDrawsLikeAPlainSprite) {
    for (const plat::VideoGuid* guid : {&plat::device3d_null_guid, static_cast<const plat::VideoGuid*>(nullptr)}) {
        SCOPED_TRACE(guid ? "null device" : "no 3D layer");
        start(guid);
        if (guid) {
            EXPECT_FALSE(d3d->isinitialised());
        }
        spr_sprite* flat = load("flat.s16", {pattern(11, 7)}, 0);
        auto* solid = new d3d_sprite(guid ? d3d.get() : nullptr, display.get());
        std::unique_ptr<d3d_sprite> own(solid);
        ASSERT_EQ(solid->load("flat.s16", SPR_LOAD_PATH | SPR_LOAD_3D, nullptr), 0);
        for (int mode : {1, 2, 3}) {
            for (int t : {100, 0}) {
                background();
                flat->setrect(uti_rect(5, 6, 40, 30));
                ASSERT_EQ(flat->draw(0), 0);
                const auto want = snapshot();
                background();
                solid->setrect(uti_rect(5, 6, 40, 30));
                solid->setblendmode(mode);
                solid->settransparency(t);
                ASSERT_EQ(solid->draw(0), 0);
                EXPECT_EQ(snapshot(), want) << "mode " << mode << " transparency " << t;
            }
        }
        sprites.reset();
        d3d.reset();
        display.reset();
    }
}

// Each blend mode at full, half and no transparency, per pixel against the equations on the
// 16-bit back buffer: the vertex alpha is 255, 127 and 0, and keyed texels are left out.
TEST_F(D3dSpriteTest, BlendModesMatchTheirEquations) {
    start(&plat::device3d_hal_guid);
    const mtools::SpriteFrame frame = pattern(6, 5); // an 8 x 8 texture
    spr_sprite* s = load("ball.s16", {frame});
    ASSERT_NE(s, nullptr);
    const plat::PixelFormat f = back().getsurface()->format();
    struct Case {
        int mode, transparency, alpha;
    };
    for (const Case& c : {Case{3, 100, 255}, Case{3, 50, 127}, Case{3, 0, 0}, Case{1, 100, 255}, Case{1, 50, 127},
                          Case{2, 100, 255}, Case{2, 50, 127}, Case{2, 0, 0}, Case{0, 50, 127}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " transparency " + std::to_string(c.transparency));
        background();
        const auto before = snapshot();
        s->setrect(uti_rect(20, 10, 50, 40));
        s->setblendmode(c.mode);
        s->settransparency(c.transparency);
        ASSERT_EQ(s->draw(1), 0);
        EXPECT_EQ(static_cast<d3d_sprite*>(s)->getdiffuse() >> 24, uint32_t(c.alpha));
        EXPECT_FALSE(d3d->isinscene());
        for (int y = 0; y < screenh; ++y)
            for (int x = 0; x < screenw; ++x) {
                const uint32_t was = before[size_t(y) * screenw + x];
                uint32_t want = was;
                if (x >= 20 && x < 26 && y >= 10 && y < 15 && frame.at(x - 20, y - 10) != key) {
                    const uint32_t colour = frame.at(x - 20, y - 10);
                    // The texel as the 16-bit texture holds it.
                    uint8_t sr, sg, sb, dr, dg, db;
                    f.to_rgb(f.from_rgb(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF), sr, sg, sb);
                    f.to_rgb(was, dr, dg, db);
                    const int a = c.alpha;
                    auto ch = [&](int src, int dst) {
                        if (c.mode == 1) return std::min(255, rnd(dst + src * a / 255.0));
                        if (c.mode == 2) return rnd(dst * (255 - a) / 255.0);
                        return rnd((src * a + dst * (255.0 - a)) / 255.0);
                    };
                    want = f.from_rgb(uint8_t(ch(sr, dr)), uint8_t(ch(sg, dg)), uint8_t(ch(sb, db)));
                }
                ASSERT_EQ(px(x, y), want) << x << "," << y;
            }
    }
}

// Where the quad goes for each draw mode, and that only the picture part of the texture is
// used: a solid frame's pixels fill exactly the quad.
TEST_F(D3dSpriteTest, DrawModesPlaceTheQuadAndCoordinatesSkipThePadding) {
    start(&plat::device3d_hal_guid);
    auto solid = [](int w, int h, int ox, int oy) {
        mtools::SpriteFrame f(w, h, 0x0000F8); // red
        f.xoffset = ox;
        f.yoffset = oy;
        return f;
    };
    auto* wide = static_cast<d3d_sprite*>(load("wide.s16", {solid(50, 30, 0, 0)}));
    auto* square = static_cast<d3d_sprite*>(load("square.s16", {solid(10, 10, 5, 7)}));
    auto* big = static_cast<d3d_sprite*>(load("big.s16", {solid(40, 40, 0, 0)}));

    struct Case {
        const char* name;
        d3d_sprite* s;
        int mode;
        uti_rect rect;
        Box want;
    };
    const Case cases[] = {
        {"upper left, offsets ignored", square, DRAWMODE_UPPERLEFT, {3, 4, 40, 40}, {3, 4, 13, 14}},
        {"centre", square, DRAWMODE_CENTER, {3, 4, 40, 41}, {16, 17, 26, 27}},
        {"centre, frame larger", wide, DRAWMODE_CENTER, {20, 20, 40, 40}, {5, 15, 55, 45}},
        {"centre-fit, wider than the rectangle", big, DRAWMODE_CENTERFIT, {10, 0, 30, 48}, {10, 4, 30, 44}},
        {"stretch", square, DRAWMODE_STRETCH, {1, 2, 60, 45}, {1, 2, 60, 45}},
        {"tile draws stretched too", square, DRAWMODE_TILE, {5, 5, 25, 15}, {5, 5, 25, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back().solidrect(0, 0, screenw - 1, screenh - 1, 0, nullptr);
        const auto before = snapshot();
        c.s->setrect(c.rect);
        c.s->setdrawmode(c.mode);
        ASSERT_EQ(c.s->draw(0), 0);
        const Box b = changed(before);
        EXPECT_EQ(b.left, c.want.left);
        EXPECT_EQ(b.top, c.want.top);
        EXPECT_EQ(b.right, c.want.right);
        EXPECT_EQ(b.bottom, c.want.bottom);
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) ASSERT_EQ(px(x, y), back().convertcolor(0x0000F8)) << x << "," << y;
    }

    auto* picture = static_cast<d3d_sprite*>(load("picture.s16", {solid(100, 60, 0, 0)}));
    picture->setrect(uti_rect(0, 0, 10, 10));
    picture->setdrawmode(DRAWMODE_STRETCH);
    ASSERT_EQ(picture->draw(0), 0);
    EXPECT_EQ(picture->getleftu(), 0.0f);
    EXPECT_EQ(picture->gettopv(), 0.0f);
    EXPECT_EQ(picture->getrightu(), 0.78125f);
    EXPECT_EQ(picture->getbottomv(), 0.46875f);
    EXPECT_EQ(picture->getspecular(), 0u);
}

// The viewport clips 3D sprites; a missing frame draws nothing and leaves no scene open.
TEST_F(D3dSpriteTest, ViewportClipsAndMissingFramesDrawNothing) {
    start(&plat::device3d_hal_guid);
    auto* s = static_cast<d3d_sprite*>(load("red.s16", {mtools::SpriteFrame(20, 20, 0x0000F8)}));
    back().solidrect(0, 0, screenw - 1, screenh - 1, 0, nullptr);
    auto before = snapshot();
    ASSERT_EQ(d3d->setviewport(10, 12, 15, 30), 0);
    s->setrect(uti_rect(5, 5, 40, 40));
    ASSERT_EQ(s->draw(0), 0);
    Box b = changed(before);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 12);
    EXPECT_EQ(b.right, 15);
    EXPECT_EQ(b.bottom, 25);

    before = snapshot();
    for (int frame : {1, -1}) {
        s->setcurframe(frame);
        EXPECT_EQ(s->draw(0), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(d3d->isinscene());
    }
}

// As blits do, a quad keeps to the back buffer's clip list: a hole cut in it stays untouched,
// everything around it is drawn as without the hole, and the viewport is left as it was.
TEST_F(D3dSpriteTest, QuadsKeepToTheClipList) {
    start(&plat::device3d_hal_guid);
    auto* s = static_cast<d3d_sprite*>(load("pat.s16", {pattern(20, 20)}));
    ASSERT_EQ(d3d->setviewport(2, 2, 60, 40), 0);
    s->setdrawmode(DRAWMODE_STRETCH);
    s->setrect(uti_rect(4, 4, 44, 36));
    background();
    const auto blank = snapshot();
    ASSERT_EQ(s->draw(0), 0);
    const auto whole = snapshot();
    background();
    const uti_rect hole(10, 8, 30, 20);
    vga_clipper& clip = display->getbackclipper();
    ASSERT_EQ(clip.push(hole, vga_clipper::CLIP_EXCLUDE, 1), 0);
    ASSERT_EQ(s->draw(0), 0);
    clip.pop(1);
    for (int y = 0; y < screenh; ++y)
        for (int x = 0; x < screenw; ++x) {
            const bool inhole = x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
            const size_t i = size_t(y) * screenw + x;
            ASSERT_EQ(px(x, y), inhole ? blank[i] : whole[i]) << x << "," << y;
        }
    const plat::ViewportDesc& vp = d3d->getviewport()->desc();
    EXPECT_EQ(vp.x, 2);
    EXPECT_EQ(vp.y, 2);
    EXPECT_EQ(vp.width, 58);
    EXPECT_EQ(vp.height, 38);
}

// A full-screen switch re-creates the display: the device moves to the new back buffer and,
// once the sprites are restored, 3D sprites draw there again.
TEST_F(D3dSpriteTest, SpritesDrawAgainAfterTheDisplaySwitches) {
    start(&plat::device3d_hal_guid);
    auto* s = static_cast<d3d_sprite*>(load("red.s16", {mtools::SpriteFrame(8, 8, 0x0000F8)}));
    ASSERT_EQ(display->togglefullscreen(), 0);
    ASSERT_TRUE(d3d->isinitialised());
    ASSERT_EQ(sprites->restoreall(1), 0);
    s = static_cast<d3d_sprite*>(sprites->getsprite(0));
    back().solidrect(0, 0, screenw - 1, screenh - 1, 0, nullptr);
    s->setrect(uti_rect(4, 4, 30, 30));
    ASSERT_EQ(s->draw(0), 0);
    EXPECT_EQ(px(5, 5), back().convertcolor(0x0000F8));
    EXPECT_EQ(px(12, 12), 0u);
}

} // namespace
