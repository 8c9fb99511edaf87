/*
 * Checks surface blits against reference(), a slow per-pixel model that works on plain copies of
 * the pixels. The parameterised test fills two surfaces with random pixels, picks rectangles,
 * clips and a key, computes the expected image, runs the blit and compares both the visible pixels
 * and the row padding. The expected image has to be computed before the blit, because the blit
 * changes the surface that the model starts from. The tests after it use fixed cases for what
 * random input hardly reaches: refused rectangles, coordinates at the limits of int, overlap
 * within one surface, and locked or lost surfaces.
 */
#include <climits>
#include <cstring>
#include <random>

#include "video_fixture.h"

using plat::Rect;
namespace vr = plat::vr;
namespace blt = plat::blt;

namespace {

// Per-pixel model of what a blit must do, written for clarity rather than speed.
std::vector<uint32_t> reference(const plat::Surface& dst, const std::vector<uint32_t>& before, const plat::Surface* src,
                                const std::vector<uint32_t>& src_pixels, Rect d, Rect s, uint32_t flags, uint32_t fill,
                                const std::vector<Rect>* clips) {
    // Starting from the old pixels means that whatever is skipped below, by rectangle, clip list
    // or colour key, is expected to stay unchanged.
    std::vector<uint32_t> out = before;
    for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
            if (!d.contains(x, y)) continue;
            // A null list means no clipping. With a list, a pixel is drawn if at least one
            // rectangle holds it, so overlapping clips act as their union.
            if (clips) {
                bool in = false;
                for (const Rect& c : *clips) in = in || c.contains(x, y);
                if (!in) continue;
            }
            uint32_t& p = out[size_t(y) * dst.width() + x];
            // Fills finish here, before the source is touched, so callers may pass a null source
            // and an empty source rectangle.
            if (flags & blt::color_fill) {
                p = fill;
                continue;
            }
            // Scaling is relative to the whole destination rectangle, even where it hangs off the
            // surface. With s.left 2, width 3 and a destination 6 wide at 0, x from 0 to 5 reads
            // columns 2, 2, 3, 3, 4, 4. With d.left -2, width 4 and a source 8 wide, x = 0 already
            // reads 4 columns in. As x is never left of d.left here, the division rounds down and
            // sx stays below s.right.
            int64_t sx = s.left + (x - int64_t(d.left)) * s.width() / d.width();
            int64_t sy = s.top + (y - int64_t(d.top)) * s.height() / d.height();
            uint32_t v = src_pixels[size_t(sy) * src->width() + size_t(sx)];
            // The key range includes both ends and is compared with the raw source value, before
            // conversion to the destination's format.
            if ((flags & blt::key_src) && src->has_color_key() && v >= src->key_low() && v <= src->key_high()) continue;
            p = src->format().convert_to(dst.format(), v);
        }
    }
    return out;
}

// Fills a surface through lock(), stepping rows by pitch because rows are padded. The function
// returns void because ASSERT_EQ needs that, and a failed one leaves only this function.
void scribble(plat::Surface& s, std::mt19937& rng, uint32_t mask) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(s.lock(&bits, &pitch), vr::ok);
    const int bpp = s.format().bytes_per_pixel();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Small values so that key ranges catch a fair share of pixels.
            uint32_t v = (rng() % 4 == 0 ? rng() % 4 : rng()) & mask;
            // Copies only as many bytes as the pixel has; on a little-endian machine these are the
            // low ones, so a mask wider than the format does no harm.
            std::memcpy(bits + size_t(y) * pitch + size_t(x) * bpp, &v, size_t(bpp));
        }
    ASSERT_EQ(s.unlock(), vr::ok);
}

// Never empty, but may lie partly or wholly off the surface. For w = 20, l runs from -4 to 23 and
// the width from 1 to 24.
Rect random_rect(std::mt19937& rng, int w, int h) {
    int l = int(rng() % (w + 8)) - 4, t = int(rng() % (h + 8)) - 4;
    int r = l + 1 + int(rng() % (w + 4)), b = t + 1 + int(rng() % (h + 4));
    return {l, t, r, b};
}

// Never empty and never outside: for w = 20 and l = 19 the width can only be 1, giving a right
// edge of 20. Both w and h must be at least 1, or the modulo divides by zero.
Rect random_inside(std::mt19937& rng, int w, int h) {
    int l = int(rng() % w), t = int(rng() % h);
    return {l, t, l + 1 + int(rng() % (w - l)), t + 1 + int(rng() % (h - t))};
}

// The name is also used in the test's name, so it must be unique among the forms, and its first
// letter goes into the random seed.
struct Form {
    const char* name;
    bool stretch, keyed, fill, clipped, cross_format;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Form's namespace;
// without it, failures would print the raw bytes of the struct.
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

} // namespace

class BlitTest : public VideoTest, public ::testing::WithParamInterface<std::tuple<Form, int>> {};

// Every form of blit, in every format, against the per-pixel model, with random rectangles
// (clipped ones partly outside the surface) and random clip lists of several rectangles.
TEST_P(BlitTest, MatchesPerPixelReference) {
    const auto [form, format] = GetParam();
    plat::video().config().use_555 = format == 555;
    plat::video().config().desktop.bpp = format == 8888 ? 32 : 16;
    // A fixed seed makes a failure repeatable: "opaque" in 565 gives 565 * 131 + 111 = 74126.
    // Forms with the same first letter share a seed within a format.
    std::mt19937 rng(unsigned(format) * 131u + unsigned(form.name[0]));
    const uint32_t mask = format == 8888 ? 0xFFFFFF : format == 555 ? 0x7FFF : 0xFFFF;

    std::shared_ptr<plat::VideoDevice> other_device;
    if (form.cross_format) {
        // A source made in another format (as surfaces made before a mode change are).
        plat::video().config().desktop.bpp = format == 8888 ? 16 : 32;
        ASSERT_EQ(plat::video().create_device(nullptr, other_device), vr::ok);
        // Put back before the loop calls offscreen(), so that the configuration matches the tested
        // format again.
        plat::video().config().desktop.bpp = format == 8888 ? 32 : 16;
    }
    for (int round = 0; round < 60; ++round) {
        const int dw = 5 + int(rng() % 40), dh = 5 + int(rng() % 30);
        const int sw = 3 + int(rng() % 30), sh = 3 + int(rng() % 25);
        auto dst = offscreen(dw, dh);
        std::shared_ptr<plat::Surface> src;
        if (other_device) {
            ASSERT_EQ(other_device->create_surface({0, sw, sh, 0}, src), vr::ok);
        } else {
            src = offscreen(sw, sh);
        }
        scribble(*dst, rng, mask);
        scribble(*src, rng, src->format().bpp == 32 ? 0xFFFFFF : mask);
        // lo is 0 to 2 and hi at most 4, never below lo. scribble() draws about a quarter of its
        // pixels from 0 to 3, so the range usually catches some.
        uint32_t lo = rng() % 3, hi = lo + rng() % 3;
        if (form.keyed) {
            ASSERT_EQ(src->set_color_key(lo, hi), vr::ok);
        }

        Rect s = random_inside(rng, sw, sh);
        Rect d;
        if (form.stretch || form.fill) {
            // Only a clipped blit may reach off the surface; without a clipper such a destination
            // is refused with invalid_rect.
            d = form.clipped ? random_rect(rng, dw, dh) : random_inside(rng, dw, dh);
        } else if (form.clipped) {
            // Same size as the source, anywhere, even partly off the surface.
            int l = int(rng() % (dw + 8)) - 6, t = int(rng() % (dh + 8)) - 6;
            d = {l, t, l + int(s.width()), t + int(s.height())};
        } else {
            // Unscaled and unclipped, the source is trimmed until it fits: 25 columns for a
            // destination 10 wide become 10. The + 1 below lets the rectangle touch the far edge
            // and keeps the modulo from being zero when the sizes are equal.
            int w = int(std::min<int64_t>(s.width(), dw)), h = int(std::min<int64_t>(s.height(), dh));
            s.right = s.left + w;
            s.bottom = s.top + h;
            int l = int(rng() % (dw - w + 1)), t = int(rng() % (dh - h + 1));
            d = {l, t, l + w, t + h};
        }
        std::vector<Rect> clips;
        if (form.clipped) {
            int n = 1 + int(rng() % 4);
            for (int i = 0; i < n; ++i) clips.push_back(random_rect(rng, dw, dh));
            auto clipper = std::make_shared<plat::Clipper>();
            ASSERT_EQ(clipper->set_clip_list(clips), vr::ok);
            ASSERT_EQ(dst->set_clipper(clipper), vr::ok);
        }
        const uint32_t fill = rng() & mask;
        // The conditional binds more loosely than |, so wait goes with the copying forms only and
        // a fill gets color_fill alone.
        const uint32_t flags = form.fill ? blt::color_fill : (form.keyed ? blt::key_src : 0) | blt::wait;

        const auto before = snapshot(*dst);
        const auto pad = padding(*dst);
        const auto src_pad = padding(*src);
        const auto want =
            reference(*dst, before, src.get(), snapshot(*src), d, s, flags, fill, form.clipped ? &clips : nullptr);
        ASSERT_EQ(dst->blt(&d, form.fill ? nullptr : src.get(), form.fill ? nullptr : &s, flags, fill), vr::ok)
            << form.name << " round " << round;
        ASSERT_EQ(snapshot(*dst), want) << form.name << " round " << round;
        // snapshot() comparisons cover the pixels only; a write beyond the end of a row shows up
        // here.
        ASSERT_EQ(padding(*dst), pad) << "wrote past a row";
        ASSERT_EQ(padding(*src), src_pad);
    }
}

// The flags are in the order stretch, keyed, fill, clipped, cross_format. Eleven forms in three
// formats make 33 tests of 60 rounds each.
INSTANTIATE_TEST_SUITE_P(
    Forms, BlitTest,
    ::testing::Combine(::testing::Values(Form{"opaque", false, false, false, false, false},
                                         Form{"keyed", false, true, false, false, false},
                                         Form{"stretched", true, false, false, false, false},
                                         Form{"stretched keyed", true, true, false, false, false},
                                         Form{"fill", false, false, true, false, false},
                                         Form{"clipped opaque", false, false, false, true, false},
                                         Form{"clipped keyed", false, true, false, true, false},
                                         Form{"clipped stretched", true, false, false, true, false},
                                         Form{"clipped stretched keyed", true, true, false, true, false},
                                         Form{"clipped fill", false, false, true, true, false},
                                         Form{"other format", true, true, false, false, true}),
                       ::testing::Values(565, 555, 8888)),
    [](const auto& info) {
        // GoogleTest does not accept spaces in test names, so "clipped fill" in 565 becomes
        // clipped_fill_565.
        std::string n = std::get<0>(info.param).name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n + "_" + std::to_string(std::get<1>(info.param));
    });

TEST_F(VideoTest, RejectsRectanglesOutsideWithoutClipper) {
    auto dst = offscreen(20, 10), src = offscreen(8, 8);
    const auto before = snapshot(*dst);
    struct Case {
        const char* what;
        Rect d, s;
        plat::VResult want;
    } cases[] = {
        {"source past the right", {0, 0, 4, 4}, {5, 0, 9, 4}, vr::invalid_rect},
        {"source above the top", {0, 0, 4, 4}, {0, -1, 4, 3}, vr::invalid_rect},
        {"empty source", {0, 0, 4, 4}, {2, 2, 2, 4}, vr::invalid_rect},
        {"reversed source", {0, 0, 4, 4}, {4, 0, 0, 4}, vr::invalid_rect},
        {"destination past the bottom", {0, 8, 4, 12}, {0, 0, 4, 4}, vr::invalid_rect},
        {"destination left of the surface", {-1, 0, 3, 4}, {0, 0, 4, 4}, vr::invalid_rect},
        {"reversed destination", {4, 0, 0, 4}, {0, 0, 4, 4}, vr::invalid_rect},
        {"whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 8, 8}, vr::invalid_rect},
        {"fits exactly", {12, 2, 20, 10}, {0, 0, 8, 8}, vr::ok},
    };
    // The one accepted case must stay last: it draws on dst, after which the comparison with
    // before would no longer hold.
    for (const Case& c : cases) {
        EXPECT_EQ(dst->blt(&c.d, src.get(), &c.s, 0), c.want) << c.what;
        if (c.want != vr::ok) {
            EXPECT_EQ(snapshot(*dst), before) << c.what << " changed pixels";
        }
    }
    EXPECT_EQ(dst->blt(nullptr, nullptr, nullptr, 0), vr::invalid_params);
}

TEST_F(VideoTest, ClippedBlitOfHugeRectanglesStaysInsideTheSurface) {
    auto dst = offscreen(16, 12), src = offscreen(4, 4);
    ASSERT_EQ(src->blt(nullptr, nullptr, nullptr, blt::color_fill, 0x1234), vr::ok);
    auto clipper = std::make_shared<plat::Clipper>();
    ASSERT_EQ(clipper->set_clip_list({{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}), vr::ok);
    ASSERT_EQ(dst->set_clipper(clipper), vr::ok);
    const auto pad = padding(*dst);
    Rect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    // This rectangle is 4294967295 wide, more than an int can hold. The source has a single
    // colour, so the check does not depend on which source pixel the scaling picks.
    ASSERT_EQ(dst->blt(&huge, src.get(), nullptr, 0), vr::ok);
    for (uint32_t p : snapshot(*dst)) ASSERT_EQ(p, 0x1234u);
    EXPECT_EQ(padding(*dst), pad);

    // A clipper that was never given a list refuses the blit.
    auto empty = std::make_shared<plat::Clipper>();
    ASSERT_EQ(dst->set_clipper(empty), vr::ok);
    EXPECT_EQ(dst->blt(nullptr, src.get(), nullptr, 0), vr::no_clip_list);
    // Bound to the window, the whole surface is the clip.
    ASSERT_EQ(empty->bind_window(true), vr::ok);
    // Right and bottom are exclusive, so the visible part covers 0 to 2 each way: (0, 0) is filled
    // and (3, 3) keeps the earlier colour.
    Rect part{-5, -5, 3, 3};
    ASSERT_EQ(dst->blt(&part, nullptr, nullptr, blt::color_fill, 7), vr::ok);
    EXPECT_EQ(dst->pixel(0, 0), 7u);
    EXPECT_EQ(dst->pixel(3, 3), 0x1234u);
}

TEST_F(VideoTest, OverlappingBlitOnOneSurfaceReadsTheOldPixels) {
    auto s = offscreen(12, 6);
    std::mt19937 rng(3);
    scribble(*s, rng, 0xFFFF);
    // One pixel to the right, one up and to the left, then a stretch from 8x4 to 11x6. In the
    // first, a plain left-to-right copy would overwrite column 2 before reading it for column 3.
    for (Rect d : {Rect{2, 1, 10, 5}, Rect{0, 0, 8, 4}, Rect{1, 0, 12, 6}}) {
        Rect src{1, 1, 9, 5};
        const auto before = snapshot(*s);
        const auto want = reference(*s, before, s.get(), before, d, src, 0, 0, nullptr);
        ASSERT_EQ(s->blt(&d, s.get(), &src, 0), vr::ok);
        EXPECT_EQ(snapshot(*s), want);
    }
}

TEST_F(VideoTest, LockedAndLostSurfacesRefuseBlits) {
    auto a = offscreen(8, 8), b = offscreen(8, 8);
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(a->lock(&bits, &pitch), vr::ok);
    EXPECT_GE(pitch, 8 * 2);
    EXPECT_NE(pitch, 8 * 2) << "rows are padded so that code relying on pitch == width fails";
    EXPECT_EQ(a->lock(&bits, &pitch), vr::surface_busy);
    EXPECT_EQ(a->blt(nullptr, b.get(), nullptr, 0), vr::surface_busy);
    EXPECT_EQ(b->blt(nullptr, a.get(), nullptr, 0), vr::surface_busy);
    // Unlocked first, so that the refusals below come from b being lost and not from a being busy.
    ASSERT_EQ(a->unlock(), vr::ok);
    EXPECT_EQ(a->unlock(), vr::not_locked);

    b->lose();
    EXPECT_EQ(a->blt(nullptr, b.get(), nullptr, 0), vr::surface_lost);
    EXPECT_EQ(b->blt(nullptr, a.get(), nullptr, 0), vr::surface_lost);
    EXPECT_EQ(b->lock(&bits, &pitch), vr::surface_lost);
}

// Fills in turn on one surface, with colours and widths changing and coming back.
TEST_F(VideoTest, RepeatedFillsOnOneSurfaceMatchTheReference) {
    auto s = offscreen(40, 20);
    std::mt19937 rng(5);
    const uint32_t colours[3] = {0x1111, 0x2222, 0x1111};
    for (int round = 0; round < 60; ++round) {
        Rect d = random_inside(rng, 40, 20);
        uint32_t fill = colours[rng() % 3];
        // Fills pile up on the same surface, so each round's model starts from a fresh snapshot.
        const auto want = reference(*s, snapshot(*s), nullptr, {}, d, {}, blt::color_fill, fill, nullptr);
        ASSERT_EQ(s->blt(&d, nullptr, nullptr, blt::color_fill, fill), vr::ok);
        ASSERT_EQ(snapshot(*s), want) << "round " << round;
    }
}
