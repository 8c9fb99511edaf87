#pragma once
#include <string>

#include "tools/lib/archive_writer.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/sprite_writer.h"

class fio_resnode;
class vga_manager;

// The authoring tool's shared context: where data sources are read and game files written.
struct MkContext {
    std::string datadir; // data/ of the source tree
    std::string outdir;  // build/game
    int errors = 0;

    std::string out(const std::string& name) const { return outdir + "/" + name; }
    void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Checks that the archive at path reads back through the engine's reader exactly as written,
// nested archives included. Reports differences through ctx.fail.
void verify_archive(MkContext& ctx, const std::string& path, const mtools::ArchiveWriter& written);
// Checks that the tree stored in an archive entry loads with the engine's loader and saves back
// to the same bytes.
void verify_tree(MkContext& ctx, const std::string& entrypath, const mtools::Bytes& written);
// The stored form of a tree.
mtools::Bytes tree_bytes(const fio_resnode& root);

// The tool's headless display (32 bits, so every colour reads back exactly); null, with a
// failure reported, when there is none.
vga_manager* mk_display(MkContext& ctx);
// Lets the display go before the program ends (the surface list it is in goes with the exit).
void mk_releasedisplay();

// Checks that a sprite or font file loads through the engine's loader (on a headless display)
// with the frames, map and pixels as written.
void verify_sprite(MkContext& ctx, const std::string& path, const mtools::SpriteWriter& written);
void verify_font(MkContext& ctx, const std::string& path, const mtools::FontWriter& written);

// The data products, each written into ctx.outdir and read back. The title archive holds the
// adventure's worlds (worlds.h).
void make_title(MkContext& ctx);
void make_fonts(MkContext& ctx);   // system.fnt
void make_widgets(MkContext& ctx); // widgets.s16
// Rules files (".rul") from data/rules and custom levels (".med") from data/levels; the levels
// after the rules they name.
void make_rules(MkContext& ctx);
void make_levels(MkContext& ctx);
