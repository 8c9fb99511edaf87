#pragma once
// The program's own data (the default font, the widgets and the title archive), made once per
// test program by the authoring tool into a folder of its own, and copied into a test's folder.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/fio/fio_resnode.h"
#include "engine/uti/uti_byteblob.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skins.h"

namespace app_test {

inline const std::string& gamedata() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-appdata-XXXXXX";
        if (!mkdtemp(tmpl.data())) return std::string();
        MkContext ctx;
        ctx.datadir = std::string(MT_SOURCE_DIR) + "/data";
        ctx.outdir = tmpl;
        make_fonts(ctx);
        make_widgets(ctx);
        make_title(ctx);
        mk_releasedisplay();
        static const std::string made = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return ctx.errors ? std::string() : tmpl;
    }();
    return folder;
}

// The paper skin as the game ships it (the default player's skin, with tones for its spoken
// cues), drawn once per test program beside the data; empty when it cannot be written.
inline const std::string& paperskin() {
    static const std::string path = [] {
        const std::string out = gamedata() + "/paper.skn";
        for (const ShippedSkin& s : shipped_skins())
            if (std::string(s.file) == "paper.skn" && draw_skin(s, mkaudio::VoiceSource::tones).archive.save(out))
                return out;
        return std::string();
    }();
    return path;
}

// False when the data could not be made.
inline bool copygamedata(const std::string& to) {
    if (gamedata().empty()) return false;
    std::error_code ec;
    for (const char* f : {"system.fnt", "widgets.s16", "title.brx"})
        std::filesystem::copy_file(gamedata() + "/" + f, to + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

// A skin archive holding the tree with its name and thumbnail keys (an empty one is left out)
// and, with a thumbnail, that picture (128 x 96, of one colour). False when it is not written.
inline bool writeskin(const std::string& path, const std::string& name, const std::string& thumbnail,
                      uint32_t colour = 0x00ff00) {
    fio_resnode root;
    fio_resnode* info = root.addnode("General Info");
    if (!name.empty()) info->addkey("Skin Name", 1, name.c_str());
    mtools::ArchiveWriter a;
    if (!thumbnail.empty()) {
        info->addkey("Skin Thumbnail", 4, thumbnail.c_str());
        mtools::SpriteWriter s;
        s.add(mtools::SpriteFrame(128, 96, colour));
        a.add(thumbnail, s.bytes());
    }
    uti_byteblob b;
    root.save(b, false);
    a.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
    return a.save(path);
}

} // namespace app_test
