/*
 * Loads written sprites and fonts with the engine's classes and compares them with the writer's
 * frames, fields and pixels. The engine needs a display for this, so mk_display makes one headless
 * display on first use and the checks share it until mk_releasedisplay drops it. A font is checked
 * as a sprite too, after its character map and before its text width.
 */
#include <memory>
#include <string>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/mkdata.h"

using mtools::FontWriter;
using mtools::SpriteWriter;

namespace {

void quiet(const char*) {}

} // namespace

namespace {

std::unique_ptr<vga_manager>& thedisplay() {
    static std::unique_ptr<vga_manager> vga;
    return vga;
}

} // namespace

vga_manager* mk_display(MkContext& ctx) {
    std::unique_ptr<vga_manager>& vga = thedisplay();
    if (!vga) {
        // The hook, the headless backend and the 32-bit desktop are set before the manager is
        // made, since its constructor works on that video system.
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        plat::video().config().desktop.bpp = 32;
        // When construction throws, the pointer stays null: callers get null and give up, and the
        // next call tries again.
        try {
            vga = std::make_unique<vga_manager>(64, 48, 32, 0, nullptr);
        } catch (const vga_initerror& e) {
            ctx.fail("no headless display to read sprites back (%d)", e.code());
        }
    }
    return vga.get();
}

void mk_releasedisplay() { thedisplay().reset(); }

namespace {

void compare(MkContext& ctx, const std::string& path, const spr_sprite& got, const SpriteWriter& written) {
    if (got.getframecount() != int(written.count())) {
        ctx.fail("%s: %d frames read back, %zu written", path.c_str(), got.getframecount(), written.count());
        return;
    }
    // Differing fields skip to the next frame, while a differing pixel ends the whole check, so
    // one bad picture does not print a line for every pixel.
    for (size_t i = 0; i < written.count(); ++i) {
        const mtools::SpriteFrame& w = written.frame(i);
        const spr_spriteframe* f = got.getframe(int(i));
        // Equal sizes are settled here first, which keeps the pixel loop below inside the surface.
        if (f->getwidth() != w.width || f->getheight() != w.height || f->getxoffset() != w.xoffset ||
            f->getyoffset() != w.yoffset || f->getdelay() != w.delay || f->getcolourkey() != w.colourkey) {
            ctx.fail("%s: frame %zu reads back with other fields", path.c_str(), i);
            continue;
        }
        vga_surface* s = f->getsurface();
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                const uint32_t want = w.at(x, y) == 0 ? 0 : w.at(x, y);
                if (s->pixeltocolor(s->getsurface()->pixel(x, y)) != want) {
                    ctx.fail("%s: frame %zu differs at %d,%d", path.c_str(), i, x, y);
                    return;
                }
            }
    }
}

} // namespace

void verify_sprite(MkContext& ctx, const std::string& path, const SpriteWriter& written) {
    vga_manager* vga = mk_display(ctx);
    if (!vga) return;
    spr_sprite s;
    s.setvga(vga);
    if (s.load(path.c_str(), SPR_LOAD_PATH, nullptr) != 0) {
        ctx.fail("%s does not load as a sprite", path.c_str());
        return;
    }
    compare(ctx, path, s, written);
}

void verify_font(MkContext& ctx, const std::string& path, const FontWriter& written) {
    vga_manager* vga = mk_display(ctx);
    if (!vga) return;
    spr_font f;
    f.setvga(vga);
    if (f.load(path.c_str(), 0) != 0) {
        ctx.fail("%s does not load as a font", path.c_str());
        return;
    }
    if (f.getdefaultframe() != written.default_frame() || f.getspacewidth() != written.space_width()) {
        ctx.fail("%s: default frame or space width reads back otherwise", path.c_str());
        return;
    }
    for (int c = 0; c < 256; ++c)
        if (f.getcharmap()[c] != written.map_entry(static_cast<unsigned char>(c))) {
            ctx.fail("%s: map entry %d reads back as %d", path.c_str(), c, f.getcharmap()[c]);
            return;
        }
    compare(ctx, path, f, written.sprite());
    // Widths measured by the engine agree with the glyphs as written.
    const char* sample = "Marbletide: 25 powerups, \xE9t\xE9 \x80 1234567890!";
    int want = 0;
    // Read as unsigned char, the byte \xE9 is 233 and not a negative number, so it fits the
    // 256-entry map.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(sample); *p; ++p) {
        if (*p == ' ') {
            want += f.getspacewidth();
            continue;
        }
        // Map entries are frame numbers plus one: entry 5 means frame 4, and entry 0 means no
        // glyph, which falls back to the default frame. A frame number past the last frame adds no
        // width.
        const int m = written.map_entry(*p);
        const size_t frame = m ? size_t(m - 1) : written.default_frame();
        want += frame < written.sprite().count() ? written.sprite().frame(frame).width : 0;
    }
    if (f.gettextwidth(sample) != want)
        ctx.fail("%s: the sample measures %d, the glyphs add up to %d", path.c_str(), f.gettextwidth(sample), want);
}
