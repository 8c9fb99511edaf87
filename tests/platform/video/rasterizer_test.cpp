#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/video/rasterizer.h"
#include "video_fixture.h"

using plat::BlendFactor;
using plat::PixelFormat;
using plat::RasterQuad;
using plat::RasterState;
using plat::Rect;
using plat::StageArg;
using plat::StageOp;
using plat::TexFilter;
namespace vr = plat::vr;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgb_of(const PixelFormat& f, uint32_t raw) {
    uint8_t r, g, b;
    f.to_rgb(raw, r, g, b);
    return {r, g, b};
}

void poke(plat::Surface& s, int x, int y, uint32_t raw) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(s.lock(&bits, &pitch), vr::ok);
    std::memcpy(bits + size_t(y) * pitch + size_t(x) * s.format().bytes_per_pixel(), &raw,
                size_t(s.format().bytes_per_pixel()));
    ASSERT_EQ(s.unlock(), vr::ok);
}

void fill_random(plat::Surface& s, std::mt19937& rng) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(s.lock(&bits, &pitch), vr::ok);
    const int bpp = s.format().bytes_per_pixel();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Through the format so that 32-bit pixels carry no stray top byte.
            const uint32_t v = s.format().from_rgb(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
            std::memcpy(bits + size_t(y) * pitch + size_t(x) * bpp, &v, size_t(bpp));
        }
    ASSERT_EQ(s.unlock(), vr::ok);
}

// The three blend setups of the sprite layer plus plain replacement.
enum class Mode { normal, additive, darken, replace };

RasterState state_for(Mode m, bool keyed) {
    RasterState st;
    st.color_key = keyed;
    st.alpha_blend = m != Mode::replace;
    st.alpha_op = StageOp::modulate;
    switch (m) {
    case Mode::normal:
        st.src_blend = BlendFactor::src_alpha;
        st.dst_blend = BlendFactor::inv_src_alpha;
        break;
    case Mode::additive:
        st.src_blend = BlendFactor::src_alpha;
        st.dst_blend = BlendFactor::one;
        st.color_op = StageOp::add;
        break;
    case Mode::darken:
        st.src_blend = BlendFactor::zero;
        st.dst_blend = BlendFactor::inv_src_alpha;
        break;
    case Mode::replace: st.color_op = StageOp::select_arg1; break;
    }
    return st;
}

// The diffuse colour the sprite layer sends: white with the alpha, or black for additive.
uint32_t diffuse_for(Mode m, int alpha) { return uint32_t(alpha) << 24 | (m == Mode::additive ? 0 : 0xFFFFFF); }

int rnd(double v) { return int(std::lround(v)); }

// One channel by the blend equations, in real numbers, rounded once.
int expect_channel(Mode m, int src, int dst, int a) {
    switch (m) {
    case Mode::normal: return rnd((src * a + dst * (255.0 - a)) / 255.0);
    case Mode::additive: return std::min(255, rnd(dst + src * a / 255.0));
    case Mode::darken: return rnd(dst * (255.0 - a) / 255.0);
    case Mode::replace: return src;
    }
    return -1;
}

struct FormatCase {
    const char* name;
    int bpp;
    bool use_555;
};

const FormatCase formats[] = {{"565", 16, false}, {"555", 16, true}, {"8888", 32, false}};

class RasterTest : public VideoTest {
protected:
    void use_format(const FormatCase& f) {
        plat::video().config().desktop.bpp = f.bpp;
        plat::video().config().use_555 = f.use_555;
    }
};

// Every covered pixel of a 1:1 quad, for each blend mode, alpha, colour key and pixel format,
// against the equations; pixels outside the quad or the clip keep their value.
TEST_F(RasterTest, BlendModesMatchThePerPixelEquations) {
    const Mode modes[] = {Mode::normal, Mode::additive, Mode::darken, Mode::replace};
    const char* names[] = {"normal", "additive", "darken", "replace"};
    for (const FormatCase& fc : formats) {
        use_format(fc);
        for (int mi = 0; mi < 4; ++mi) {
            for (int alpha : {255, 127, 0}) {
                for (bool keyed : {false, true}) {
                    SCOPED_TRACE(std::string(fc.name) + " " + names[mi] + " alpha " + std::to_string(alpha) +
                                 (keyed ? " keyed" : ""));
                    std::mt19937 rng(uint32_t(mi * 1000 + alpha + keyed));
                    auto target = offscreen(40, 30);
                    auto tex = offscreen(16, 16, plat::caps::texture);
                    fill_random(*target, rng);
                    fill_random(*tex, rng);
                    const PixelFormat f = target->format();
                    const uint32_t key = f.from_rgb(255, 0, 255);
                    for (int i = 0; i < 40; ++i) poke(*tex, int(rng() % 16), int(rng() % 16), key);
                    tex->set_color_key(key, key);
                    const std::vector<uint32_t> before = snapshot(*target);

                    // 16 x 16 at (30, -4): cut by the target's right and top edges and by
                    // the clip's left edge.
                    const Rect clip{33, 0, 40, 30};
                    RasterQuad q{30, -4, 46, 12, 0, 0, 1, 1, diffuse_for(modes[mi], alpha)};
                    ASSERT_EQ(plat::raster_quad(*target, clip, tex.get(), state_for(modes[mi], keyed), q), vr::ok);

                    int changed = 0;
                    for (int y = 0; y < 30; ++y)
                        for (int x = 0; x < 40; ++x) {
                            const uint32_t was = before[size_t(y) * 40 + x], now = target->pixel(x, y);
                            uint32_t want = was;
                            if (x >= 33 && y < 12) {
                                const uint32_t t = tex->pixel(x - 30, y + 4);
                                if (!(keyed && t == key)) {
                                    const Rgb s = rgb_of(f, t), d = rgb_of(f, was);
                                    want = f.from_rgb(uint8_t(expect_channel(modes[mi], s.r, d.r, alpha)),
                                                      uint8_t(expect_channel(modes[mi], s.g, d.g, alpha)),
                                                      uint8_t(expect_channel(modes[mi], s.b, d.b, alpha)));
                                }
                            }
                            changed += now != was;
                            ASSERT_EQ(now, want) << "at " << x << "," << y;
                        }
                    // The reference must not pass by leaving everything alone.
                    if (modes[mi] == Mode::replace || (alpha > 0 && modes[mi] != Mode::additive)) {
                        EXPECT_GT(changed, 0);
                    }
                }
            }
        }
    }
}

// The ends of the scale are exact: full alpha shows the texel as it is, zero alpha leaves the
// target alone, and additive light saturates instead of wrapping.
TEST_F(RasterTest, FullAndZeroAlphaAreExactAndAdditiveSaturates) {
    plat::video().config().desktop.bpp = 32;
    auto target = offscreen(4, 1);
    auto tex = offscreen(2, 2, plat::caps::texture);
    const uint32_t grey = 0x808080, colour = 0xC04020;
    for (int x = 0; x < 4; ++x) poke(*target, x, 0, grey);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) poke(*tex, x, y, colour);
    const Rect all{0, 0, 4, 1};

    ASSERT_EQ(plat::raster_quad(*target, all, tex.get(), state_for(Mode::normal, false),
                                {0, 0, 1, 1, 0, 0, 1, 1, diffuse_for(Mode::normal, 255)}),
              vr::ok);
    EXPECT_EQ(target->pixel(0, 0), colour);
    ASSERT_EQ(plat::raster_quad(*target, all, tex.get(), state_for(Mode::normal, false),
                                {1, 0, 2, 1, 0, 0, 1, 1, diffuse_for(Mode::normal, 0)}),
              vr::ok);
    EXPECT_EQ(target->pixel(1, 0), grey);
    ASSERT_EQ(plat::raster_quad(*target, all, tex.get(), state_for(Mode::additive, false),
                                {2, 0, 3, 1, 0, 0, 1, 1, diffuse_for(Mode::additive, 255)}),
              vr::ok);
    EXPECT_EQ(target->pixel(2, 0), 0xFFC0A0u); // 0x80 + 0xC0 saturates, the others add
    ASSERT_EQ(plat::raster_quad(*target, all, tex.get(), state_for(Mode::darken, false),
                                {3, 0, 4, 1, 0, 0, 1, 1, diffuse_for(Mode::darken, 255)}),
              vr::ok);
    EXPECT_EQ(target->pixel(3, 0), 0u);
}

// A 100 x 60 picture in the corner of a 128 x 128 texture, drawn with the coordinates that
// select just the picture, shows every picture texel once and never the padding; stretched to
// twice the size each texel covers a 2 x 2 block.
TEST_F(RasterTest, TextureCoordinatesSelectThePictureAndNeverThePadding) {
    plat::video().config().desktop.bpp = 32;
    auto tex = offscreen(128, 128, plat::caps::texture);
    const uint32_t padding = 0xFF00FF;
    auto picture = [](int x, int y) { return uint32_t((x * 2) << 16 | (y * 4) << 8 | 0x10); };
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) poke(*tex, x, y, x < 100 && y < 60 ? picture(x, y) : padding);
    const float ur = 100.0f / 128, vb = 60.0f / 128;
    EXPECT_EQ(ur, 0.78125f);
    EXPECT_EQ(vb, 0.46875f);

    struct Case {
        const char* name;
        int w, h;
        TexFilter filter;
    };
    for (const Case& c : {Case{"one to one", 100, 60, TexFilter::point}, Case{"doubled", 200, 120, TexFilter::point},
                          Case{"one to one, linear", 100, 60, TexFilter::linear}}) {
        SCOPED_TRACE(c.name);
        auto target = offscreen(210, 130);
        RasterState st = state_for(Mode::replace, false);
        st.min_filter = st.mag_filter = c.filter;
        ASSERT_EQ(plat::raster_quad(*target, {0, 0, 210, 130}, tex.get(), st,
                                    {5, 5, float(5 + c.w), float(5 + c.h), 0, 0, ur, vb, 0xFFFFFFFF}),
                  vr::ok);
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 210; ++x) {
                const bool in = x >= 5 && x < 5 + c.w && y >= 5 && y < 5 + c.h;
                const int k = c.w / 100;
                ASSERT_EQ(target->pixel(x, y), in ? picture((x - 5) / k, (y - 5) / k) : 0u) << x << "," << y;
            }
    }
}

// Bilinear samples between texel centres, clamped at the edges; keyed texels weigh nothing,
// so the edge of a keyed shape fades in alpha without taking on the key's colour.
TEST_F(RasterTest, LinearFilterBlendsNeighboursAndFadesKeyedEdges) {
    plat::video().config().desktop.bpp = 32;
    auto tex = offscreen(2, 1, plat::caps::texture);
    RasterState st = state_for(Mode::normal, true);
    st.min_filter = st.mag_filter = TexFilter::linear;

    // Black to white over four pixels: centres at texel positions 0.25, 0.75, 1.25, 1.75.
    poke(*tex, 0, 0, 0x000000);
    poke(*tex, 1, 0, 0xFFFFFF);
    auto target = offscreen(4, 1);
    ASSERT_EQ(plat::raster_quad(*target, {0, 0, 4, 1}, tex.get(), state_for(Mode::replace, false),
                                {0, 0, 4, 1, 0, 0, 1, 1, 0xFFFFFFFF}),
              vr::ok);
    EXPECT_EQ(target->pixel(1, 0), 0x000000u) << "point sampling is the default";
    RasterState lin = state_for(Mode::replace, false);
    lin.mag_filter = TexFilter::linear;
    ASSERT_EQ(plat::raster_quad(*target, {0, 0, 4, 1}, tex.get(), lin, {0, 0, 4, 1, 0, 0, 1, 1, 0xFFFFFFFF}), vr::ok);
    const uint32_t grey64 = 0x404040, grey191 = 0xBFBFBF;
    EXPECT_EQ(target->pixel(0, 0), 0x000000u);
    EXPECT_EQ(target->pixel(1, 0), grey64);
    EXPECT_EQ(target->pixel(2, 0), grey191);
    EXPECT_EQ(target->pixel(3, 0), 0xFFFFFFu);

    // Blue is the key: over black the keyed side shows nothing and the rest is pure grey.
    const uint32_t blue = 0x0000FF;
    poke(*tex, 0, 0, blue);
    tex->set_color_key(blue, blue);
    auto dark = offscreen(4, 1);
    ASSERT_EQ(plat::raster_quad(*dark, {0, 0, 4, 1}, tex.get(), st, {0, 0, 4, 1, 0, 0, 1, 1, 0xFFFFFFFF}), vr::ok);
    EXPECT_EQ(dark->pixel(0, 0), 0u);
    EXPECT_EQ(dark->pixel(1, 0), grey64);
    EXPECT_EQ(dark->pixel(2, 0), grey191);
    EXPECT_EQ(dark->pixel(3, 0), 0xFFFFFFu);
}

// A pixel belongs to a quad when its centre does: quads that share an edge, even a fractional
// one, cover every pixel once, and one that misses every centre draws nothing.
TEST_F(RasterTest, SharedEdgesCoverEachPixelOnce) {
    plat::video().config().desktop.bpp = 32;
    auto target = offscreen(8, 3);
    RasterState st = state_for(Mode::additive, false);
    st.color_arg1 = StageArg::diffuse; // no texture: the diffuse colour is the light
    st.color_op = StageOp::select_arg1;
    const uint32_t light = 0xFF101010;
    for (auto [l, r] : {std::pair{0.0f, 1.5f}, std::pair{1.5f, 4.0f}, std::pair{4.0f, 6.7f}, std::pair{6.7f, 8.0f}})
        ASSERT_EQ(plat::raster_quad(*target, {0, 0, 8, 3}, nullptr, st, {l, 0.5f, r, 2.5f, 0, 0, 1, 1, light}), vr::ok);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(target->pixel(x, 0), 0x101010u) << x;
        EXPECT_EQ(target->pixel(x, 1), 0x101010u) << x;
        EXPECT_EQ(target->pixel(x, 2), 0u) << x;
    }
    auto before = snapshot(*target);
    ASSERT_EQ(plat::raster_quad(*target, {0, 0, 8, 3}, nullptr, st, {2.6f, 0, 3.4f, 3, 0, 0, 1, 1, light}), vr::ok);
    EXPECT_EQ(snapshot(*target), before);
}

// Quads far outside the target, refused inputs and unusable surfaces never touch memory
// outside the target and leave it as it was.
TEST_F(RasterTest, BadInputAndUnusableSurfacesDrawNothing) {
    auto target = offscreen(8, 8);
    auto tex = offscreen(4, 4, plat::caps::texture);
    std::mt19937 rng(7);
    fill_random(*target, rng);
    fill_random(*tex, rng);
    const auto before = snapshot(*target);
    const auto pad = padding(*target);
    const RasterState st = state_for(Mode::normal, false);
    const Rect all{0, 0, 8, 8};
    const float nan = std::nanf(""), big = 3e9f;

    struct Case {
        const char* name;
        RasterQuad q;
        plat::VResult want;
    };
    for (const Case& c :
         {Case{"far left", {-big, 0, -big + 4, 4, 0, 0, 1, 1, 0xFFFFFFFF}, vr::ok},
          Case{"huge", {-big, -big, big, big, 0, 0, 1, 1, 0xFFFFFFFF}, vr::ok},
          Case{"empty", {4, 4, 4, 8, 0, 0, 1, 1, 0xFFFFFFFF}, vr::ok},
          Case{"reversed", {6, 6, 2, 2, 0, 0, 1, 1, 0xFFFFFFFF}, vr::ok},
          Case{"not a number", {0, 0, nan, 4, 0, 0, 1, 1, 0xFFFFFFFF}, vr::invalid_params},
          Case{"infinite texture coordinate", {0, 0, 4, 4, 0, 0, INFINITY, 1, 0xFFFFFFFF}, vr::invalid_params}}) {
        SCOPED_TRACE(c.name);
        auto t = offscreen(8, 8);
        fill_random(*t, rng);
        const auto was = snapshot(*t);
        EXPECT_EQ(plat::raster_quad(*t, all, tex.get(), st, c.q), c.want);
        if (std::string(c.name) != "huge") {
            EXPECT_EQ(snapshot(*t), was);
        }
        EXPECT_EQ(padding(*t), pad);
    }

    EXPECT_EQ(plat::raster_quad(*target, all, target.get(), st, {0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFFFF}),
              vr::invalid_params);
    tex->lose();
    EXPECT_EQ(plat::raster_quad(*target, all, tex.get(), st, {0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFFFF}), vr::surface_lost);
    tex->restore();
    uint8_t* bits = nullptr;
    ASSERT_EQ(target->lock(&bits, nullptr), vr::ok);
    EXPECT_EQ(plat::raster_quad(*target, all, tex.get(), st, {0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFFFF}), vr::surface_busy);
    ASSERT_EQ(target->unlock(), vr::ok);
    target->lose();
    EXPECT_EQ(plat::raster_quad(*target, all, tex.get(), st, {0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFFFF}), vr::surface_lost);
    target->restore();
}

} // namespace
