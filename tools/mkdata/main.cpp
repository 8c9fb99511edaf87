// The authoring tool: makes every data file the game reads into its working directory, then
// reads each back through the engine's own readers. Any difference fails the build.
#include <cstdio>
#include <filesystem>

#include "tools/mkdata/audio/audio_build.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skins.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdata DATA_DIR OUT_DIR\n");
        return 2;
    }
    MkContext ctx;
    ctx.datadir = argv[1];
    ctx.outdir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(ctx.outdir, ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", ctx.outdir.c_str(), ec.message().c_str());
        return 1;
    }
    make_fonts(ctx);
    make_widgets(ctx);
    make_title(ctx);
    make_skins(ctx);
    make_rules(ctx);
    make_levels(ctx);
    make_audio(ctx);
    mk_releasedisplay();
    if (ctx.errors) {
        std::fprintf(stderr, "mkdata: %d error(s)\n", ctx.errors);
        return 1;
    }
    return 0;
}
