// Four 8 x 16 grids played at random on the headless 800 x 600 x 16 display: every frame the
// whole model of each grid and its drawing (cells, falling pieces, explosions, fragments,
// rising scores, message lines) with erasers. The window variant times model and drawing only;
// the full-screen one adds the page flip, which converts the whole frame for the presenter.
//
// bench_game_draw --screens DIR writes two screenshots instead: DIR/play.png (four grids in
// play) and DIR/states.png (a grid in play, one in its intro, one at its game over, one waiting).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ball_images.h"
#include "game/game_engine.h"
#include "game/game_gridpainter.h"
#include "platform/core/rtrandom.h"
#include "platform/video/video_system.h"
#include "tests/game/grid/grid_fixture.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/primitives.h"

namespace {

using namespace grid_test;

// A stage builds a headless display, a sprite manager and a skin from files it writes to a
// temporary directory, then holds four tables, each a grid with its session, player and painter.
// Its frame method moves and draws each table by one 16 ms step. The benchmarks time batches of
// those frames after a warm-up, while the screenshot mode plays the same stage and saves chosen
// frames. A stage also takes over the working directory, the log hook and the global engine
// record, so only one may live at a time.
constexpr int screenw = 800, screenh = 600;
constexpr int gridcount = 4, columns = 8, rows = 16, cell = 24;
constexpr int framems = 16;

// Red is the low byte: rgb(229, 83, 75) is 0x004B53E5. Nothing is clamped, so a component outside
// 0 to 255 would spill into its neighbours.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

void quiet(const char*) {}

// A ball drawn by the theme, a little brighter for each frame of its explosion.
mtools::SpriteFrame sphere(int size, uint32_t colour, double brighten = 0) {
    theme::Canvas c(size, size);
    const theme::Rgb base{uint8_t(colour & 0xFF), uint8_t(colour >> 8), uint8_t(colour >> 16)};
    theme::shadeddisc(c, size / 2.f, size / 2.f, size / 2.f - 1, base);
    if (brighten > 0)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) c.at(x, y) = theme::lighten(c.at(x, y), float(brighten));
    return c.keyed();
}

mtools::SpriteWriter one(const mtools::SpriteFrame& f) {
    mtools::SpriteWriter w;
    w.add(f);
    return w;
}

// A rounded panel of a colour with a lighter edge: a stand-in for the skin's pictures.
mtools::SpriteFrame panel(int w, int h, uint32_t colour) {
    mtools::SpriteFrame f(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distances to the nearest side and to the nearest top or bottom. Their sum cuts
            // the corners: row 0 loses four pixels at each end, row 3 loses one. Those pixels keep
            // the key colour 0.
            const int ex = std::min(x, w - 1 - x), ey = std::min(y, h - 1 - y);
            if (ex + ey < 4) continue;
            const bool edge = ex < 2 || ey < 2;
            // A share of 255: full on the two-pixel edge, and inside falling from about 200 at the
            // top towards 140 at the bottom.
            const int k = edge ? 255 : 200 - 60 * y / h;
            // The added 8 keeps dark pixels away from the key colour 0. It also limits the colours
            // passed in: a component above 247 would overflow its byte on the edge. The largest
            // used here is 245, which gives 253.
            f.at(x, y) = rgb(((colour & 0xFF) * k) / 255 + 8, (((colour >> 8) & 0xFF) * k) / 255 + 8,
                             (((colour >> 16) & 0xFF) * k) / 255 + 8);
        }
    return f;
}

// The scene: display, sprite manager, a skin of shaded balls and the team's pictures.
class stage {
public:
    // The order matters: the working directory is changed before any file is written by its
    // relative name, the font exists before the sprite manager is given its name, and both
    // managers are in the engine record before the skin is made.
    explicit stage(int flags) {
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        // The display made below asks for this mode, so it joins the driver's list first.
        plat::video().config().drivers[0].modes.push_back({screenw, screenh, 16});
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-benchdraw-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in
        // a null.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        dir_ = mkdtemp(buf.data()) ? buf.data() : ".";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        makefont();
        display = std::make_unique<vga_manager>(screenw, screenh, 16, flags, nullptr);
        spr = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
        game_getengine().vga = display.get();
        game_getengine().spr = spr.get();
        makeskin();
    }
    // Taken down from the users to what they use: the painters hold plain pointers to the display
    // and the sprite manager, and the images were set up with that manager. The old working
    // directory is restored before the temporary one is deleted.
    ~stage() {
        tables.clear();
        images.reset();
        game_getengine() = game_engine();
        spr.reset();
        display.reset();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        uti_setloghook(nullptr);
    }

    // The painter is declared after the grid it refers to, so it is destroyed first. The grid owns
    // the player, and the pointer here only reaches its settings. With restart false, an ended
    // grid is left as it is.
    struct table {
        testsession session;
        game_grid grid;
        std::unique_ptr<game_gridpainter> painter;
        testplayer* player = nullptr;
        bool restart = true;
    };

    void addgrids() {
        // The background must be painted before the loop, because each painter captures what lies
        // under its rectangle.
        paintbackground();
        for (int i = 0; i < gridcount; ++i) {
            // Tables are allocated one by one because the grid keeps a pointer to its session and
            // the painter refers to the grid; their addresses must not change when the vector
            // grows.
            auto t = std::make_unique<table>();
            t->session.detail = true;
            t->grid.setsession(&t->session);
            t->painter = std::make_unique<game_gridpainter>(t->grid, display.get(), spr.get());
            t->painter->setskin(skin);
            t->grid.rules.width = columns;
            t->grid.rules.height = rows;
            t->grid.rules.colours = 4;
            t->grid.rules.fillpercent = 30;
            t->grid.rules.timelimit = 180;
            t->player = static_cast<testplayer*>(t->grid.addplayer(std::make_unique<testplayer>(&t->grid)));
            t->player->randomplay = true;
            t->player->fastdrop = true;
            t->grid.applyenvironment(false);
            // Set after applyenvironment, as it is after restart in frame, so that the grid is in
            // play from the first frame.
            t->grid.state = game_gridstate_playing;
            // A grid is 8 * 24 = 192 pixels wide, so steps of 198 leave gaps of 6: the left edges
            // are 8, 206, 404 and 602, and the last grid ends at 794. paintbackground repeats
            // these numbers and must change with them.
            const int left = 8 + i * 198, top = 108;
            t->painter->setrect(uti_rect(left, top, left + columns * cell, top + rows * cell));
            t->painter->capturebackground();
            tables.push_back(std::move(t));
        }
    }
    void frame() {
        for (auto& t : tables) {
            t->painter->frame(framems);
            if (t->restart && !t->grid.isrunning(false)) {
                t->grid.restart();
                t->grid.state = game_gridstate_playing;
            }
        }
    }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<spr_manager> spr;
    std::unique_ptr<game_ball_images> images;
    game_gridskin skin;
    std::vector<std::unique_ptr<table>> tables;

private:
    void makefont() {
        // The authoring tool's font when the game data was made, else plain block glyphs.
        const std::string made = std::string(MT_GAME_DIR) + "/system.fnt";
        if (std::filesystem::exists(made)) {
            std::filesystem::copy_file(made, "system.fnt");
            return;
        }
        mtools::FontWriter f;
        mtools::SpriteFrame g(5, 8, rgb(232, 236, 248));
        // The empty fifth column separates neighbouring blocks.
        for (int y = 0; y < 8; ++y) g.at(4, y) = 0;
        const int frame = f.add_glyph('0', g);
        // The characters 33 to 126 all share the one block frame, so text shows its length but
        // can't be read.
        for (int c = 33; c < 127; ++c) f.map(static_cast<unsigned char>(c), frame);
        f.set_space_width(4);
        f.save("system.fnt");
    }
    spr_sprite* load(const std::string& name, const mtools::SpriteWriter& w, int flags = 0) {
        w.save(name);
        return spr->loadsprite(name.c_str(), flags, nullptr);
    }
    // Builds a skin archive the way the loader expects to find it: the ball pictures as entries,
    // and a resource tree whose nodes name those entries. The tree is serialised only after all
    // ten nodes have their keys, and the archive is saved before it is loaded. The other pictures
    // don't go through the archive; they are saved and loaded as single files.
    void makeskin() {
        const uint32_t hues[10] = {rgb(229, 83, 75),   rgb(91, 192, 235), rgb(245, 185, 66),  rgb(110, 200, 90),
                                   rgb(180, 110, 220), rgb(240, 140, 60), rgb(230, 230, 240), rgb(250, 250, 250),
                                   rgb(60, 60, 70),    rgb(150, 140, 60)};
        const char* nodes[10] = {"Ball 1", "Ball 2", "Ball 3",        "Ball 4",     "Ball 5",
                                 "Ball 6", "Ball 7", "Wildcard Ball", "Black Ball", "Exit Space"};
        fio_resnode root;
        mtools::ArchiveWriter archive;
        fio_resnode* balls = root.addnode("Ball Resources");
        for (int i = 0; i < 10; ++i) {
            fio_resnode* n = balls->addnode(nodes[i]);
            const std::string name = "ball" + std::to_string(i);
            // The last column of a stretched picture is left out: one column of key colour.
            archive.add(name + ".s16", one(sphere(cell, hues[i])).bytes());
            mtools::SpriteWriter burst;
            for (int f = 0; f < 4; ++f) {
                mtools::SpriteFrame s = sphere(cell, hues[i], 0.25 * f);
                s.delay = 45;
                burst.add(s);
            }
            archive.add(name + "x.s16", burst.bytes());
            n->addkey("Normal Sprite", 4, (name + ".s16").c_str());
            n->addkey("Shimmer Sprite", 4, (name + "x.s16").c_str());
        }
        uti_byteblob b;
        root.save(b, false);
        archive.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
        archive.save("bench.skn");
        images = std::make_unique<game_ball_images>();
        images->init(spr.get());
        images->loadfromskin("bench.skn");
        skin.images = images.get();
        mtools::SpriteWriter explo;
        for (int f = 0; f < 6; ++f) {
            mtools::SpriteFrame s(23, 23, 0);
            // The ring's outer radius grows from 4 to 11.5 over the six frames, about the 11
            // pixels from the centre to the side of the picture.
            const double r = 4 + f * 1.5;
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 23; ++x) {
                    const double d = std::hypot(x - 11, y - 11);
                    // The ring is three pixels thick and cools from (255, 230, 80) to (255, 105,
                    // 30).
                    if (d <= r && d >= r - 3) s.at(x, y) = rgb(255, 230 - f * 25, 80 - f * 10);
                }
            s.delay = 40;
            explo.add(s);
        }
        skin.explosions.push_back(load("explo.s16", explo));
        skin.gameover = load("over.s16", one(panel(150, 44, rgb(229, 83, 75))));
        skin.levelcomplete = load("done.s16", one(panel(150, 44, rgb(110, 200, 90))));
        skin.ready = load("ready.s16", one(panel(120, 36, rgb(91, 192, 235))));
        skin.begin = load("begin.s16", one(panel(120, 36, rgb(245, 185, 66))));
        skin.fake = load("fake.s16", one(sphere(16, rgb(200, 200, 200))));
    }
    void paintbackground() {
        vga_manager& v = *display;
        v.setactivesurface(v.getbackbuffer());
        // In full screen the flip after each pass brings up the other page, so both get the
        // background. In a window there is no flip, and the second pass paints the same picture
        // again.
        for (int page = 0; page < 2; ++page) {
            for (int y = 0; y < screenh; ++y) {
                // Runs from 0 in the top row to exactly 255 in row 599, so the blend starts and
                // ends on the two theme colours.
                const int t = y * 255 / (screenh - 1);
                const theme::Rgb a = theme::background_top, z = theme::background_bottom;
                v.hline(0, screenw - 1, y,
                        rgb(a.r + (z.r - a.r) * t / 255, a.g + (z.g - a.g) * t / 255, a.b + (z.b - a.b) * t / 255));
            }
            for (int i = 0; i < gridcount; ++i) {
                const int left = 8 + i * 198, top = 108;
                // The frame reaches three pixels beyond the grid, half of the gap: the first ends
                // at x = 202 and the next starts at 203.
                v.filledbox(left - 3, top - 3, left + columns * cell + 2, top + rows * cell + 2, theme::panel.word(),
                            theme::panel_light.word());
                v.solidrect(left, top, left + columns * cell - 1, top + rows * cell - 1, theme::panel_dark.word());
            }
            if (v.isfullscreen()) v.flip();
        }
    }

    std::string dir_;
    std::filesystem::path old_;
};

// Non-zero flags mean full screen and add a flip to each frame. The fixed seed makes the random
// play start alike in each call. The grids are not reset between iterations, so a later iteration
// goes on with the games of the one before.
void run(benchmark::State& state, int flags) {
    constexpr int framecount = 600;
    plat::rt_srand(5);
    stage s(flags);
    s.addgrids();
    for (int f = 0; f < 60; ++f) s.frame(); // past the first paints
    long long effects = 0, frames = 0;
    for (auto _ : state) {
        for (int f = 0; f < framecount; ++f) {
            s.frame();
            if (flags) s.display->flip();
            // Counting costs next to nothing beside a frame.
            for (auto& t : s.tables) effects += t->painter->getgfx().countactive();
            ++frames;
        }
    }
    // The 600 frames count once per iteration, and the rate is inverted, so the value is time per
    // frame and not frames per time.
    state.counters["frame_ms"] =
        benchmark::Counter(framecount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["effects_per_frame"] = double(effects) / double(std::max(frames, 1LL));
}

void BM_four_grids_window(benchmark::State& state) { run(state, 0); }
void BM_four_grids_fullscreen_flip(benchmark::State& state) { run(state, VGA_FULLSCREEN); }
BENCHMARK(BM_four_grids_window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_four_grids_fullscreen_flip)->Unit(benchmark::kMillisecond);

int screens(const std::string& dir) {
    plat::rt_srand(9);
    stage s(VGA_FULLSCREEN);
    s.addgrids();
    for (auto& t : s.tables) t->grid.addmessageline("Speed level increased!");
    // A busy moment: the frame with the most effects in the first 30 seconds.
    int best = 0;
    // 1,800 frames of 16 ms are 28.8 seconds of play.
    for (int f = 0; f < 1800; ++f) {
        s.frame();
        int n = 0;
        for (auto& t : s.tables) n += t->painter->getgfx().countactive();
        s.display->flip();
        // Checked after the flip, so that the picture shows the frame whose effects were counted.
        // The first 301 frames are passed over, and each busier frame overwrites the file, so the
        // last one written is the busiest; on a tie the earlier one stays.
        if (n > best && f > 300) {
            best = n;
            plat::video().write_frame_png(dir + "/play.png");
        }
    }
    // One grid each: play, intro (Ready), game over on its way down, waiting.
    game_grid& intro = s.tables[1]->grid;
    intro.applyenvironment(false);
    intro.levelname = "Marble Bay";
    game_grid& over = s.tables[2]->grid;
    // Must come before the game over, or frame would start the grid again as soon as it stops
    // running.
    s.tables[2]->restart = false;
    over.gameover(false);
    game_grid& wait = s.tables[3]->grid;
    // This grid belongs to no table, so it is neither moved nor drawn. It is only listed in the
    // fourth table's session, beside the grid that waits.
    game_grid other;
    other.state = game_gridstate_netsetup;
    other.addplayer(std::make_unique<testplayer>(&other, "Ann"));
    other.addplayer(std::make_unique<testplayer>(&other, "Bob"));
    s.tables[3]->session.allgrids = {&wait, &other};
    wait.state = game_gridstate_waiting;
    // 160 frames are 2,560 ms, which lets the intro and the game over get under way before the
    // picture is taken.
    for (int f = 0; f < 160; ++f) {
        s.frame();
        s.display->flip();
    }
    std::printf("%d effects at the busiest frame; intro at %d ms, game over at %d ms\n", best, intro.introclock,
                over.gameoverclock);
    return plat::video().write_frame_png(dir + "/states.png") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments. Without exactly one directory after
    // the switch, they go to the library instead.
    if (argc == 3 && std::strcmp(argv[1], "--screens") == 0) return screens(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
