// Reads arbitrary bytes as the style entry "winedit.tmp" of a style pack that also holds a
// picture the pieces may name ("p.s16"); then draws the styled window at two sizes and slides
// it in, which sizes a snapshot by the frame the entry gave.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "gui/gui_window_desktop.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

namespace {

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// pack.
std::string scratch(const char* what) { return "/dev/shm/mt-fuzz-style-" + std::to_string(getpid()) + "-" + what; }

void quiet(const char*) {}

struct World {
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<gui_module> module;
    // The headless backend must be in place before the display manager is made, and each manager
    // then goes to the next as a raw pointer. The members are declared in that same order, so they
    // are destroyed in reverse and none outlives what it was given.
    World() {
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        vga = std::make_unique<vga_manager>(64, 48, 16, 0, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        module = std::make_unique<gui_module>(sprites.get(), nullptr, nullptr);
    }
};

World& world() {
    static World w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    world();
    mtools::SpriteWriter picture;
    picture.add(mtools::SpriteFrame(3, 2, 0x00FFFFFF));
    picture.add(mtools::SpriteFrame(2, 4, 0x0000FF00));
    mtools::ArchiveWriter pack;
    pack.add("winedit.tmp", mtools::Bytes(data, data + size));
    pack.add("p.s16", picture.bytes());
    const std::string path = scratch("style.win");
    if (!pack.save(path)) return 0;
    {
        gui_window_desktop desktop;
        desktop.setrect(uti_rect(0, 0, 64, 48));
        gui_fancywindow w;
        desktop.addchild(&w);
        fio_file file(path.c_str());
        // The result is not looked at, so a window whose style was refused is drawn as well.
        w.loadstyle(&file);
        for (const uti_rect& r : {uti_rect(10, 8, 30, 20), uti_rect(2, 3, 60, 44)}) {
            w.setrect(r);
            w.setdirty(3);
            desktop.drawtree(0, 0, 1);
            w.getframezone(r.left, r.bottom);
            w.getwindowat(r.right, r.bottom, 0);
        }
        // A nonzero start skips all four rounds. Within a round the background is put back before
        // the window moves and kept again before it is drawn at its new place.
        if (w.startanimation(GUI_SLIDE_IN_LEFT) == 0)
            for (int frame = 0; frame < 4; ++frame) {
                w.sliderestore();
                w.slideadvance();
                w.slidesave();
                w.slidedraw();
            }
        // The window is declared after the desktop and so destroyed first; taking it out here
        // keeps the desktop from holding a pointer to a dead child.
        desktop.removechild(&w);
    }
    std::remove(path.c_str());
    return 0;
}
