/*
 * Sets up the headless display for a picture and turns the result into a PNG. Stage::open works in
 * a fixed order: it enters the game folder, resets the platform to its headless backends, makes
 * the display, and then the sprites or the whole workshop that stand on it. After a picture has
 * drawn and flipped, Stage::write saves the last frame shown. The picture's name is shared by the
 * whole file, so that say can be called from anywhere without a stage.
 */
#include "tools/pictures/stage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/input/input_system.h"
#include "platform/video/png_writer.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/theme/canvas.h"

namespace pictures {

namespace {

// Set by the Stage constructor; the first value serves messages printed before a stage exists.
std::string picture = "pictures";

void quiet(const char*) {}

} // namespace

void quiet_log() { uti_setloghook(&quiet); }

void say(const char* format, ...) {
    std::fprintf(stderr, "%s: ", picture.c_str());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

Stage::Stage(std::string gamedir, std::string name) : gamedir_(std::move(gamedir)) { picture = "pictures " + name; }

Stage::~Stage() {
    // The sprites go before the display they draw on.
    workshop_.reset();
    sprites_.reset();
    vga_.reset();
}

bool Stage::open(unsigned needs) {
    // With no needs nothing is made, so such a picture must not call vga() or sprites().
    if (!(needs & need::display)) return true;
    std::error_code ec;
    // The error_code form turns a bad folder into a message instead of an exception. The plain
    // file names used below are looked up from this folder.
    std::filesystem::current_path(gamedir_, ec);
    if (ec) {
        say("no game folder %s", gamedir_.c_str());
        return false;
    }
    quiet_log();
    plat::video().reset(plat::Backend::headless);
    // Needs share the display bit, so the whole mask is compared. font is 5 and input is 3: 5 & 3
    // is 1, not zero, yet no input was asked for.
    if ((needs & need::input) == need::input) plat::input().reset(plat::Backend::headless);
    try {
        vga_ = std::make_unique<vga_manager>(screen_width, screen_height, 16, 0, nullptr);
    } catch (const vga_initerror& e) {
        say("no display (%d)", e.code());
        return false;
    }
    // windows contains font, so it must be tested first. The workshop brings its own sprite
    // manager, and sprites_ then stays null.
    if ((needs & need::windows) == need::windows)
        workshop_ = std::make_unique<ScreenWorkshop>(vga_.get(), "system.fnt");
    else if ((needs & need::font) == need::font)
        sprites_ = std::make_unique<spr_manager>(vga_.get(), nullptr, "system.fnt", 0);
    if ((needs & need::title) == need::title) fio_globalarchive().open("title.brx");
    return true;
}

// Valid only after open was asked for font or windows.
spr_manager& Stage::sprites() { return workshop_ ? *workshop_->sprites() : *sprites_; }

int Stage::write(const std::string& path, int zoom) {
    bool ok;
    if (zoom == 1) {
        ok = plat::video().write_frame_png(path);
    } else {
        const plat::Image& frame = plat::video().last_frame();
        plat::Image z;
        z.width = frame.width;
        z.height = frame.height;
        z.argb.resize(size_t(z.width) * size_t(z.height));
        // The picture keeps its size and shows less of the frame. At zoom 2, output pixels 0 and 1
        // both come from source pixel 0, so the top left 400 x 300 fills 800 x 600.
        for (int y = 0; y < z.height; ++y)
            for (int x = 0; x < z.width; ++x)
                z.argb[size_t(y) * size_t(z.width) + size_t(x)] = frame.at(x / zoom, y / zoom);
        ok = plat::PngWriter::write(z, path);
    }
    if (!ok) {
        say("cannot write %s", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

bool write_png(const theme::Canvas& c, const std::string& path) {
    plat::Image img;
    img.width = c.width(), img.height = c.height();
    img.argb.reserve(size_t(c.width()) * size_t(c.height()));
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const theme::Colour& p = c.at(x, y);
            // Out-of-range values are clamped before scaling, so no channel can spill into its
            // neighbour; adding 0.5 rounds, and 0.5 becomes 128.
            auto ch = [](float v) { return uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
            img.argb.push_back(0xFF000000u | ch(p.r) << 16 | ch(p.g) << 8 | ch(p.b));
        }
    return plat::PngWriter::write(img, path);
}

} // namespace pictures
