#pragma once
// The program's own data (the default font, the widgets and the title archive), made by the
// authoring tool once per test pass into a shared folder, and copied into a test's folder.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/uti/uti_byteblob.h"
#include "support/shared_data.h"
#include "tools/lib/archive_writer.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skins.h"

namespace app_test {

// The folder of the data made by `make` (with the source tree's data/ as its input); empty,
// with the reason on stderr, when it could not be made.
inline std::string madedata(const char* name, std::string (*make)(const std::string& folder)) {
    const std::string data = std::string(MT_SOURCE_DIR) + "/data";
    const mt_test::SharedData made = mt_test::shared_data({name, std::string(), {data}, std::string(), make});
    if (!made.error.empty()) std::fprintf(stderr, "%s: %s\n", name, made.error.c_str());
    return made.folder;
}

inline const std::string& gamedata() {
    static const std::string folder = madedata("gamedata", [](const std::string& out) {
        MkContext ctx;
        ctx.datadir = std::string(MT_SOURCE_DIR) + "/data";
        ctx.outdir = out;
        make_fonts(ctx);
        make_widgets(ctx);
        make_title(ctx);
        mk_releasedisplay();
        return ctx.errors ? std::to_string(ctx.errors) + " errors in the authoring tool" : std::string();
    });
    return folder;
}

// A shipped skin as the game ships it (with tones for its spoken cues), drawn once per test pass
// into `out`; empty on success.
inline std::string drawshipped(const std::string& file, const std::string& out) {
    for (const ShippedSkin& s : shipped_skins())
        if (file == s.file)
            return draw_skin(s, mkaudio::VoiceSource::tones).archive.save(out + "/" + file) ? std::string()
                                                                                            : "cannot write " + file;
    return "no shipped skin " + file;
}

// The paper skin as the game ships it (the default player's skin); empty when it cannot be
// written.
inline const std::string& paperskin() {
    static const std::string path = [] {
        const std::string dir =
            madedata("paperskin", [](const std::string& out) { return drawshipped("paper.skn", out); });
        return dir.empty() ? dir : dir + "/paper.skn";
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

// The entries of an archive's bytes (name, data), in order; empty when they are no archive.
inline std::vector<std::pair<std::string, mtools::Bytes>> entries(const mtools::Bytes& a) {
    std::vector<std::pair<std::string, mtools::Bytes>> out;
    const size_t magic = std::strlen(mtools::ArchiveWriter::magic());
    if (!mtools::ArchiveWriter::is_archive(a)) return out;
    auto word = [&](size_t at) {
        return at + 4 <= a.size()
                   ? uint32_t(a[at]) | uint32_t(a[at + 1]) << 8 | uint32_t(a[at + 2]) << 16 | uint32_t(a[at + 3]) << 24
                   : uint32_t(-1);
    };
    size_t at = magic + 4;
    for (uint32_t i = 0, n = word(magic); i < n; ++i) {
        const uint32_t namelength = word(at);
        if (namelength > a.size() - at - 4) return {};
        std::string name(a.begin() + long(at + 4), a.begin() + long(at + 4 + namelength));
        at += 4 + namelength;
        const uint32_t size = word(at);
        if (size > a.size() - at - 4) return {};
        out.emplace_back(name, mtools::Bytes(a.begin() + long(at + 4), a.begin() + long(at + 4 + size)));
        at += 4 + size;
    }
    return out;
}

// Zeroes the bytes of one entry of an archive in place, as a damaged disk leaves them, found by
// the engine's own directory reader; false when the archive has no such entry.
inline bool zeroentry(const std::string& archive, const char* entry) {
    int at = 0, size = 0;
    {
        fio_file f;
        const fio_entry* e = f.openpath(archive.c_str()) >= 0 ? f.findentry(entry) : nullptr;
        if (!e || e->size <= 0) return false;
        at = e->offset, size = e->size;
    }
    std::fstream out(archive, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out << std::string(size_t(size), '\0');
    return bool(out);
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
