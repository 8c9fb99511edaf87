#pragma once
// A headless display with its sprite manager, filled into the game's engine, a scratch working
// folder, small pictures and skins made in code, and what a test needs to look at the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "game/game_engine.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"

namespace draw_test {

constexpr int screenw = 320, screenh = 240;

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Colours on 5-6-5 steps, so that they survive the 16-bit display exactly; none is the key (0).
constexpr uint32_t ballcolours[7] = {rgb(248, 64, 64),  rgb(64, 200, 64),  rgb(64, 96, 248), rgb(248, 224, 64),
                                     rgb(200, 64, 248), rgb(64, 224, 224), rgb(248, 160, 64)};
constexpr uint32_t wildcardcolour = rgb(240, 240, 240);
constexpr uint32_t blackcolour = rgb(40, 40, 48);
constexpr uint32_t exitcolour = rgb(120, 120, 40);
constexpr uint32_t textcolour = rgb(232, 236, 248);

// One picture of solid colour; frames of w x h (the sprite is one pixel larger).
inline mtools::SpriteWriter solid(int w, int h, const std::vector<uint32_t>& frames, int delay = 0) {
    mtools::SpriteWriter s;
    for (uint32_t c : frames) {
        mtools::SpriteFrame f(w, h, c);
        f.delay = delay;
        s.add(f);
    }
    return s;
}

// A ball: a disc with a dark rim on the key colour, so that what is behind it shows.
inline mtools::SpriteWriter disc(int size, uint32_t colour) {
    mtools::SpriteWriter s;
    mtools::SpriteFrame f(size, size, 0);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r, d = dx * dx + dy * dy;
            if (d > (r - 0.5) * (r - 0.5)) continue;
            const bool rim = d > (r - 2) * (r - 2);
            // Lighter towards the top left.
            const double light = 1.15 - 0.35 * (dx + dy) / (2 * r);
            auto ch = [&](int shift) {
                const int v = int(((colour >> shift) & 0xFF) * (rim ? 0.45 : light));
                return std::clamp(v, 8, 248) & 0xF8;
            };
            f.at(x, y) = rgb(ch(0), ch(8), ch(16));
        }
    s.add(f);
    return s;
}

// Block glyphs for every printable byte: 3 x 7 of the text colour and one column of space.
inline mtools::FontWriter blockfont() {
    mtools::FontWriter f;
    mtools::SpriteFrame g(4, 7, textcolour);
    for (int y = 0; y < 7; ++y) g.at(3, y) = 0;
    const int frame = f.add_glyph('0', g);
    for (int c = 33; c < 127; ++c) f.map(static_cast<unsigned char>(c), frame);
    f.set_space_width(4);
    return f;
}

// A skin under construction: an archive whose "skinedit.tmp" is the tree.
struct skinbuilder {
    fio_resnode root;
    mtools::ArchiveWriter archive;

    // A sprite entry and a key naming it under the node path ("Ball Resources\\Ball 1").
    void picture(const std::string& path, const std::string& key, const std::string& entry,
                 const mtools::SpriteWriter& sprite) {
        archive.add(entry, sprite.bytes());
        node(path)->addkey(key.c_str(), 4, entry.c_str());
    }
    void key(const std::string& path, const std::string& key, const std::string& value, int type = 4) {
        node(path)->addkey(key.c_str(), type, value.c_str());
    }
    fio_resnode* node(const std::string& path) {
        fio_resnode* n = &root;
        std::string rest = path;
        while (!rest.empty()) {
            const size_t bar = rest.find('\\');
            const std::string part = rest.substr(0, bar);
            fio_resitem* child = n->findchild(part.c_str());
            n = child && child->isnode() ? static_cast<fio_resnode*>(child) : n->addnode(part.c_str());
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
        return n;
    }
    bool save(const std::string& path) {
        uti_byteblob b;
        root.save(b, false);
        archive.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
        return archive.save(path);
    }
};

// The ten triples of solid balls of `size` pixels (frames one smaller) and the bomb powerup; the
// explosion animation ("Shimmer Sprite") has `explodeframes` frames of `delay` ms.
inline void addballs(skinbuilder& skin, int size, int explodeframes = 3, int delay = 40) {
    const char* nodes[10] = {"Ball 1", "Ball 2", "Ball 3",        "Ball 4",     "Ball 5",
                             "Ball 6", "Ball 7", "Wildcard Ball", "Black Ball", "Exit Space"};
    const uint32_t colours[10] = {ballcolours[0], ballcolours[1], ballcolours[2], ballcolours[3], ballcolours[4],
                                  ballcolours[5], ballcolours[6], wildcardcolour, blackcolour,    exitcolour};
    for (int i = 0; i < 10; ++i) {
        const std::string path = std::string("Ball Resources\\") + nodes[i];
        const std::string name = "ball" + std::to_string(i);
        skin.picture(path, "Normal Sprite", name + ".s16", solid(size - 1, size - 1, {colours[i]}));
        std::vector<uint32_t> frames;
        for (int f = 0; f < explodeframes; ++f) frames.push_back(rgb(248, 248 - 40 * f, 8 + 40 * f));
        if (explodeframes > 0)
            skin.picture(path, "Shimmer Sprite", name + "x.s16", solid(size - 1, size - 1, frames, delay));
        else
            skin.key(path, "Shimmer Sprite", name + "x.s16"); // names a file the skin does not hold
    }
    skin.picture("Ball Resources\\Powerup - Bomb", "Normal Sprite", "bomb.s16",
                 solid(size - 1, size - 1, {rgb(96, 96, 96)}));
}

// A headless display in 16 bits (a window, or full screen with a flip chain) with its sprite
// manager and the block font as "system.fnt", entered into the game's engine.
class DrawTest : public ::testing::Test {
protected:
    static std::string& logtext() {
        static std::string t;
        return t;
    }
    static void capture(const char* line) { logtext() += line; }
    static bool logged(const std::string& s) { return logtext().find(s) != std::string::npos; }

    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({screenw, screenh, 16});
        logtext().clear();
        uti_setloghook(&DrawTest::capture);
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-gamedraw-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        ASSERT_TRUE(blockfont().save("system.fnt"));
    }
    void TearDown() override {
        game_getengine() = game_engine();
        spr.reset();
        display.reset();
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    void open(int flags = 0) {
        display = std::make_unique<vga_manager>(screenw, screenh, 16, flags, nullptr);
        spr = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
        game_getengine().vga = display.get();
        game_getengine().spr = spr.get();
    }

    uint32_t raw(uint32_t colour) { return display->getbackbuffer()->convertcolor(colour); }
    uint32_t back(int x, int y) { return display->getbackbuffer()->getsurface()->pixel(x, y); }
    // Fills the back buffer with a pattern that no ball colour matches: a soft grid of squares.
    void paintbackground() {
        vga_surface* b = display->getbackbuffer();
        for (int y = 0; y < screenh; y += 8)
            for (int x = 0; x < screenw; x += 8) {
                const int shade = ((x / 8 + y / 8) % 2) ? 24 : 40;
                b->solidrect(x, y, x + 7, y + 7, rgb(shade / 2, shade / 2 + 8, shade + 16), nullptr);
            }
    }
    // The back buffer's pixels, row by row, of the whole screen or of a rectangle.
    std::vector<uint32_t> snapshot() { return snapshot(uti_rect(0, 0, screenw, screenh)); }
    std::vector<uint32_t> snapshot(const uti_rect& r) {
        std::vector<uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) px.push_back(back(x, y));
        return px;
    }
    // Pixels of the rectangle (right and bottom exclusive) that do not hold the colour.
    int countnot(const uti_rect& r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += back(x, y) != raw(colour);
        return n;
    }
    int count(const uti_rect& r, uint32_t colour) {
        return (r.right - r.left) * (r.bottom - r.top) - countnot(r, colour);
    }
    std::unique_ptr<vga_manager> display;
    std::unique_ptr<spr_manager> spr;

private:
    std::string dir_;
    std::filesystem::path old_;
};

} // namespace draw_test
