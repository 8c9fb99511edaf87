// Blended, textured quads at sprite size on an 800 x 600 16-bit back buffer, as the 3D
// sprite layer draws them (one scene and one four-vertex strip per quad), for each blend
// mode, with the colour key, point and linear sampling. Beside them the keyed 2D blit of the
// same size, which is what a sprite costs without 3D. Rates: "quads/s" and "Mpix/s".
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "platform/video/clipper.h"
#include "platform/video/device3d.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace {

// One scene, built on first use and shared by the benchmarks, holds the device, the back buffer,
// the textures and the plain sprites. The quad benchmarks set the states and texture of a case
// once and then draw one strip per iteration; the blit benchmarks copy the same picture without
// 3D. Both shift the target by a fixed step after each draw, and both hand their pixel count to
// the same rate function.
constexpr int screen_w = 800, screen_h = 600;

struct Scene {
    std::shared_ptr<plat::VideoDevice> dd;
    std::shared_ptr<plat::Surface> back, texture32, texture64, sprite32, sprite64;
    std::shared_ptr<plat::Direct3D> d3d;
    std::shared_ptr<plat::Device3D> device;

    // The order follows what each object is made from: the video device, its surfaces, then the 3D
    // device on the back buffer. The viewport is added to the device before it is made current.
    Scene() {
        plat::video().reset(plat::Backend::headless);
        plat::video().create_device(nullptr, dd);
        dd->create_surface({plat::caps::render_target, screen_w, screen_h, 0}, back);
        auto clipper = std::make_shared<plat::Clipper>();
        clipper->set_clip_list({{0, 0, screen_w, screen_h}});
        back->set_clipper(clipper);
        for (auto [tex, spr, size] : {std::tuple{&texture32, &sprite32, 32}, std::tuple{&texture64, &sprite64, 64}}) {
            dd->create_surface({plat::caps::texture, size, size, 0}, *tex);
            dd->create_surface({0, size, size, 0}, *spr);
            fill(**tex);
            fill(**spr);
        }
        plat::Direct3D::query(dd, d3d);
        d3d->create_device(plat::device3d_hal_guid, back, device);
        std::shared_ptr<plat::Viewport3D> vp;
        d3d->create_viewport(vp);
        device->add_viewport(vp);
        vp->set({0, 0, screen_w, screen_h});
        device->set_current_viewport(vp);
    }

    // Needs a square surface with two bytes a pixel. The generator starts from the same seed on
    // each call, so the texture and the sprite of one size hold the same picture.
    static void fill(plat::Surface& s) {
        std::mt19937 rng(1);
        uint8_t* bits;
        int32_t pitch;
        s.lock(&bits, &pitch);
        const int n = s.width();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // A ball: the key colour 0 outside the disc (about a fifth of the texels), as
                // in the game's sprites.
                const int dx = 2 * x + 1 - n, dy = 2 * y + 1 - n;
                // Doubled coordinates put the centre between the middle texels: for n = 32, dx
                // runs from -31 to 31, and a corner gives 1922 > 1024, outside the disc. The set
                // low bit keeps texels inside the disc from matching the key 0.
                uint16_t v = dx * dx + dy * dy > n * n ? 0 : uint16_t(rng() | 1);
                std::memcpy(bits + y * pitch + x * 2, &v, 2);
            }
        s.unlock();
        s.set_color_key(0, 0);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

enum Mode { normal = 0, additive = 1, darken = 2 };

// The states the 3D sprite layer sets for its blend modes.
plat::DeviceStates states(Mode m) {
    plat::DeviceStates st;
    st.z_func = plat::ZCompare::always;
    st.ambient = 0xFFFFFFFF;
    plat::RasterState& r = st.raster;
    r.alpha_blend = true;
    r.color_key = true;
    r.alpha_op = plat::StageOp::modulate;
    // Additive is the only mode here that sets linear filters.
    if (m == additive) {
        r.src_blend = plat::BlendFactor::src_alpha;
        r.dst_blend = plat::BlendFactor::one;
        r.color_op = plat::StageOp::add;
        r.min_filter = r.mag_filter = plat::TexFilter::linear;
    } else if (m == darken) {
        // The source adds nothing and the target is scaled by one minus the source alpha: at 127
        // of 255 it keeps 128/255, about half.
        r.src_blend = plat::BlendFactor::zero;
        r.dst_blend = plat::BlendFactor::inv_src_alpha;
    } else {
        r.src_blend = plat::BlendFactor::src_alpha;
        r.dst_blend = plat::BlendFactor::inv_src_alpha;
    }
    return st;
}

// One iteration is one quad or blit. The pixels are those of the whole rectangle, with the
// keyed-out corners counted too: 1,024 for 32 x 32.
void rates(benchmark::State& state, int64_t pixels) {
    state.counters["quads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void quads(benchmark::State& state, Mode mode, int size, float scale) {
    Scene& s = scene();
    s.device->set_states(states(mode));
    s.device->set_texture(0, size == 32 ? s.texture32 : s.texture64);
    const int w = int(size * scale), h = int(size * scale);
    // The shift binds before the or, so the values are 0x7F000000 and 0x7FFFFFFF. The additive
    // mode adds this colour to the texel, and black leaves the texel's colour as it is.
    const uint32_t diffuse = (mode == additive ? 0u : 0xFFFFFFu) | 0x7Fu << 24;
    int x = 0, y = 0;
    for (auto _ : state) {
        const float l = float(x), t = float(y), r = float(x + w), b = float(y + h);
        const plat::Vertex3D v[4] = {{l, t, 0, 1, diffuse, 0, 0, 0},
                                     {r, t, 0, 1, diffuse, 0, 1, 0},
                                     {l, b, 0, 1, diffuse, 0, 0, 1},
                                     {r, b, 0, 1, diffuse, 0, 1, 1}};
        s.device->begin_scene();
        benchmark::DoNotOptimize(s.device->draw_quad_strip(v, 4));
        s.device->end_scene();
        // The remainder keeps the whole quad on the screen. With w = 32, x goes 0, 37, up to 740,
        // then 777 % 768 = 9, so the quads don't keep hitting the same place.
        x = (x + 37) % (screen_w - w);
        y = (y + 23) % (screen_h - h);
    }
    rates(state, int64_t(w) * h);
}

// Uses the steps and limits of quads, so a blit visits the same positions as an unstretched quad
// of its size. The null source rectangle stands for the whole sprite.
void keyed_blit(benchmark::State& state, int size) {
    Scene& s = scene();
    plat::Surface& src = size == 32 ? *s.sprite32 : *s.sprite64;
    int x = 0, y = 0;
    for (auto _ : state) {
        plat::Rect d{x, y, x + size, y + size};
        benchmark::DoNotOptimize(s.back->blt(&d, &src, nullptr, plat::blt::key_src | plat::blt::wait));
        x = (x + 37) % (screen_w - size);
        y = (y + 23) % (screen_h - size);
    }
    rates(state, int64_t(size) * size);
}

void BM_Normal32(benchmark::State& st) { quads(st, normal, 32, 1); }
void BM_Additive32Linear(benchmark::State& st) { quads(st, additive, 32, 1); }
void BM_Darken32(benchmark::State& st) { quads(st, darken, 32, 1); }
void BM_Normal64(benchmark::State& st) { quads(st, normal, 64, 1); }
void BM_Additive64Linear(benchmark::State& st) { quads(st, additive, 64, 1); }
void BM_Normal32StretchedTo96(benchmark::State& st) { quads(st, normal, 32, 3); }
void BM_KeyedBlit32(benchmark::State& st) { keyed_blit(st, 32); }
void BM_KeyedBlit64(benchmark::State& st) { keyed_blit(st, 64); }

} // namespace

BENCHMARK(BM_Normal32);
BENCHMARK(BM_Additive32Linear);
BENCHMARK(BM_Darken32);
BENCHMARK(BM_Normal64);
BENCHMARK(BM_Additive64Linear);
BENCHMARK(BM_Normal32StretchedTo96);
BENCHMARK(BM_KeyedBlit32);
BENCHMARK(BM_KeyedBlit64);
BENCHMARK_MAIN();
