#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/styles.h"
#include "tools/mkdata/audio/sound_catalogue.h"
#include "tools/mkdata/theme/headings.h"
#include "tools/mkdata/theme/logo.h"
#include "tools/mkdata/theme/markers.h"
#include "tools/mkdata/theme/planets.h"
#include "tools/mkdata/theme/portraits.h"
#include "tools/mkdata/worlds.h"

using mtools::ArchiveWriter;

namespace {

std::string titlenumbered(const char* pattern, int i) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

// The world-select screen's pictures: the sun, the six planets with their close-ups, names and
// descriptions, the completion marker and the parts.
void add_planet_pictures(std::vector<std::pair<std::string, mtools::SpriteWriter>>& out) {
    out.emplace_back("sun.s16", theme::sun_sprite());
    for (int i = 0; i < theme::planet_count; ++i) {
        out.emplace_back(titlenumbered("planet%d.s16", i), theme::planet_sprite(i));
        out.emplace_back(titlenumbered("pln%dicon.s16", i), theme::planet_icon(i));
        out.emplace_back(titlenumbered("planet%d_name.s16", i), theme::planet_name_sprite(i));
        out.emplace_back(titlenumbered("planet%d_desc.s16", i), theme::planet_description_sprite(i));
    }
    out.emplace_back("pln_complete.s16", theme::planet_complete_sprite());
    out.emplace_back("parts.s16", theme::parts_sprite());
}

} // namespace

// The title archive: every "~\" name of the program is an entry of it. Its screens need the
// default font and the widgets made first.
void make_title(MkContext& ctx) {
    fio_resnode tree;
    fio_resnode* about = tree.addnode("About");
    about->addkey("Product", FIO_KEY_TEXT, "Marbletide");
    about->addkey("Version", FIO_KEY_INTEGER, "1");
    fio_resnode* packs = tree.addnode("Packs");
    packs->addkey("Readme", FIO_KEY_FIRSTFILEREF, "packs.brx");

    ArchiveWriter packsarchive;
    std::string readme = ctx.datadir + "/title/packs-readme.txt";
    if (!packsarchive.add_file("readme.txt", readme)) {
        ctx.fail("cannot read %s", readme.c_str());
        return;
    }

    ArchiveWriter title;
    mtools::Bytes treebytes = tree_bytes(tree);
    title.add("skinedit.tmp", treebytes);
    title.add_archive("packs.brx", packsarchive);
    // The pictures the program reads from the archive by name, drawn by the theme.
    std::vector<std::pair<std::string, mtools::SpriteWriter>> pictures = {{"kitelogo.s16", theme::maker_logo()}};
    for (const std::string& file : theme::credits_heading_files())
        pictures.emplace_back(file, theme::credits_heading(file));
    // The players' portraits, for the player rows and the high scores.
    for (int n = 0; n < theme::portrait_count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "PORT%04d.s16", n);
        pictures.emplace_back(name, theme::portrait_sprite(n));
    }
    add_planet_pictures(pictures);
    // The winner's mark on the results screen.
    pictures.emplace_back("crown.s16", theme::crown_sprite());
    // The team configuration's row markers: this computer's object, ready.
    pictures.emplace_back("local.s16", theme::local_marker());
    pictures.emplace_back("ready.s16", theme::ready_marker());
    for (const auto& [name, sprite] : pictures) title.add(name, sprite.bytes());
    // The window system's sounds: a window sliding in, a button, a skinned button.
    for (const mkaudio::TitleSound& sound : mkaudio::title_sounds())
        title.add(sound.name, mkaudio::title_sound_wave(sound.name));
    // The credits roll's text.
    const std::string credits = ctx.datadir + "/title/credits.txt";
    if (!title.add_file("credits.txt", credits)) {
        ctx.fail("cannot read %s", credits.c_str());
        return;
    }
    // The window styles the screens share, then every screen's window pack, from its layout in
    // data/screens.
    StyleBuild styles(ctx);
    styles.add(title);
    ScreenBuild screens(ctx);
    screens.add(title);
    // The adventure's worlds; custom worlds are written beside the archive.
    WorldBuild worlds(ctx);
    worlds.add(title);

    std::string path = ctx.out("title.brx");
    if (!title.save(path)) {
        ctx.fail("cannot write %s", path.c_str());
        return;
    }
    verify_archive(ctx, path, title);
    verify_tree(ctx, path + "|skinedit.tmp", treebytes);
    for (const auto& [name, sprite] : pictures) verify_sprite(ctx, path + "|" + name, sprite);
    styles.verify(path);
    screens.verify(path);
    worlds.verify(path);
}
