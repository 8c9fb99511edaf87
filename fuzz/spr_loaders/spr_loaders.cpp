// Loads arbitrary bytes as a sprite file (plain and as textures) and as a font on the headless
// display, then draws what was loaded.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/video_system.h"

namespace {

std::string scratch() {
    static std::string path = "/dev/shm/mt-fuzz-spr-" + std::to_string(getpid()) + ".bin";
    return path;
}

void quiet(const char*) {}

// Built on the first call and kept for all later inputs; the backend is switched to headless
// before the manager is made.
vga_manager* display() {
    static std::unique_ptr<vga_manager> vga = [] {
        uti_setloghook(&quiet);
        plat::video().reset(plat::Backend::headless);
        return std::make_unique<vga_manager>(64, 48, 16, 0, nullptr);
    }();
    return vga.get();
}

// At most 5 modes times 8 frames, 40 draws, however many frames the file claims. The rectangle
// starts at negative coordinates, so drawing has to clip at the screen's edge.
void drawall(spr_sprite& s) {
    for (int mode : {1, 2, 4, 8, 16}) {
        for (int i = 0; i < s.getframecount() && i < 8; ++i) {
            s.setcurframe(i);
            s.setdrawmode(mode);
            s.setrect(uti_rect(-3, -2, 40, 30));
            s.draw(i & 1);
        }
    }
    int t = 7;
    s.getanimframe(t, 3, 0, -1, 1);
    s.getanimlength(0, -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vga_manager* vga = display();
    FILE* out = std::fopen(scratch().c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    // Closing flushes the buffered bytes, so the loads below see the whole input.
    std::fclose(out);
    const uti_string name(scratch().c_str());

    // Each flag value gets a new sprite, so nothing from the first load carries over into the
    // second.
    for (int flags : {0, 0x10}) {
        spr_sprite s;
        s.setvga(vga);
        if (s.load(name, flags, nullptr) == 0) {
            drawall(s);
            s.createeraserarray(2);
            s.savebackground();
            s.erase();
        }
    }
    spr_font f;
    f.setvga(vga);
    if (f.load(name, 0) == 0) {
        // Bytes such as 0xE9 are negative where char is signed, so these strings test how
        // characters are looked up in a font of arbitrary content, along with control codes and
        // line breaks.
        f.gettextwidth("Aa \xE9\xFF\x01\n.");
        f.print(1, 1, "The quick brown fox\n\xE9\x80\x01 jumps", 50, 1, 1);
        f.print(-5, 40, "over the lazy dog", -1, 0, 0);
    }
    std::remove(scratch().c_str());
    return 0;
}
