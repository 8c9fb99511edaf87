// Which backend the platform layer runs on. On its own, without the rest of the layer, so that a
// suite can build it as a build without SDL2 has it.
#include "platform/core/process.h"

#include <cstdlib>
#include <strings.h>

namespace plat {

namespace {
int g_backend = -1;
} // namespace

Backend backend() {
    if (g_backend < 0) {
        const char* e = std::getenv("MARBLETIDE_PLATFORM");
        g_backend = (e && strcasecmp(e, "headless") == 0) ? int(Backend::headless) : int(Backend::sdl);
    }
    return Backend(g_backend);
}

void set_backend(Backend b) { g_backend = int(b); }

bool backend_built(Backend b) {
#ifdef MT_HAVE_SDL2
    (void)b;
    return true;
#else
    return b == Backend::headless;
#endif
}

std::string backend_refusal() {
    if (backend_built(backend())) return std::string();
    return "This Marbletide was built without a display: SDL2's development files were not there when it was "
           "configured, so it cannot open a window. Install them (on Debian: apt-get install libsdl2-dev) and build it "
           "again, or run it without a window with MARBLETIDE_PLATFORM=headless.";
}

} // namespace plat
