// Loads arbitrary bytes as a window file, on disk and as the "RES.RC" of a pack with a picture
// beside it, into a root of the type the bytes name; then draws the tree and writes it again.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_module.h"
#include "gui/gui_window.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

namespace {

// The process id separates parallel runs, and `what` separates the two files of one run.
std::string scratch(const char* what) { return "/dev/shm/mt-fuzz-gui-" + std::to_string(getpid()) + "-" + what; }

void quiet(const char*) {}

// The managers each window needs. Members are destroyed in reverse order, so the module goes
// before the sprite manager it was given, and that before the video manager.
struct World {
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> sprites;
    std::unique_ptr<gui_module> module;
    World() {
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        vga = std::make_unique<vga_manager>(64, 48, 16, 0, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        module = std::make_unique<gui_module>(sprites.get(), nullptr, nullptr);
    }
};

World& world() {
    // Built on the first input and kept for the whole process, so later inputs reuse the same
    // managers.
    static World w;
    return w;
}

void exercise(fio_file& file, int roottype) {
    std::unique_ptr<gui_window> root = gui_createwindow(roottype);
    // A type that gui_createwindow() makes nothing for still gets its bytes parsed, by a plain
    // gui_window.
    if (!root) root = std::make_unique<gui_window>();
    root->init();
    root->loadtree(&file);
    // The second pass updates and draws a tree that has already been through a frame.
    for (int frame = 0; frame < 2; ++frame) {
        root->updatetree();
        root->drawtree(0, 0, 1);
    }
    root->getwindowat(10, 10, 0);
    root->focusnext();
    uti_byteblob out;
    fio_archivenames names;
    root->savetree(out, &names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    world();
    int roottype = 0;
    // The first four bytes, lowest first, form the type: 05 10 00 00 gives 0x1005. They are also
    // left in the file, so the loader reads them again. A shorter input leaves the upper bytes
    // zero.
    for (size_t i = 0; i < 4 && i < size; ++i) roottype |= int(data[i]) << (8 * i);

    const std::string plain = scratch("plain.win");
    const mtools::Bytes bytes(data, data + size);
    // Without the file on disk there is nothing to load, so the input is skipped.
    if (!mtools::write_file_atomically(plain, bytes)) return 0;
    {
        // The block closes the file before the archive round starts and before the file is
        // removed.
        fio_file f(plain.c_str());
        exercise(f, roottype);
    }

    mtools::SpriteWriter picture;
    picture.add(mtools::SpriteFrame(3, 2, 0x00FFFFFF));
    mtools::ArchiveWriter pack, outer;
    // The same bytes again, now as an entry with a picture next to it in the pack.
    pack.add("RES.RC", bytes);
    pack.add("0000000000", picture.bytes());
    outer.add_archive("pack.sre", pack);
    const std::string archive = scratch("title.brx");
    if (outer.save(archive)) {
        // The part after the bar names the pack inside the outer archive, so this round reads
        // through two levels.
        fio_file f((archive + "|pack.sre").c_str());
        exercise(f, roottype);
    }
    std::remove(plain.c_str());
    std::remove(archive.c_str());
    return 0;
}
