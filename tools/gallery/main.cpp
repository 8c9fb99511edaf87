// Every control of the window system on one screen (data/screens/gallery.layout), in a real
// window, or headless under a script like the game itself:
//   gui_gallery [/WINDOW] [/DEBUG]
// It runs in the game folder: MT_GAME_DIR, else the build's own, with "title.brx",
// "system.fnt" and "widgets.s16" as the authoring tool made them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/apx_winmain.h"
#include "tools/gallery/gallery_application.h"

int main(int argc, char** argv) {
    const char* env = std::getenv("MT_GAME_DIR");
    const std::filesystem::path dir = env && *env ? env : MT_GAME_DIR;
    // A script names its files from its own folder, so it has to be found before the move.
    if (const char* script = std::getenv("MARBLETIDE_SCRIPT"); script && *script)
        setenv("MARBLETIDE_SCRIPT", std::filesystem::absolute(script).c_str(), 1);
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gui_gallery: no game folder %s\n", dir.c_str());
        return 1;
    }
    gallery_application app;
    return apx_main(app, argc, argv);
}
