#pragma once
#include <string>
#include <vector>

#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_surface.h"
#include "engine/uti/uti_byteblob.h"
#include "gui_fixture.h"
#include "tools/lib/archive_writer.h"

// Pictures and packs for the skinned controls: solid blocks in colours that survive the 16-bit
// display, so a pixel tells which picture was drawn.
namespace fancytest {

using guitest::rgb;

// By fancy-button state: normal, depressed, inactive, mouse-over.
constexpr uint32_t statecolour[4] = {rgb(40, 120, 200), rgb(200, 40, 40), rgb(96, 96, 96), rgb(40, 200, 120)};
// By slider part: body, top/left, bottom/right, marker.
constexpr uint32_t partcolour[4] = {rgb(48, 48, 160), rgb(160, 160, 48), rgb(48, 160, 160), rgb(248, 184, 64)};

// A one-frame sprite of w x h pixels of one colour (the sprite measures one more each way).
inline mtools::SpriteWriter solid(int w, int h, uint32_t colour) {
    mtools::SpriteWriter s;
    s.add(mtools::SpriteFrame(w, h, colour));
    return s;
}

// The colour of a sprite's first pixel, null and empty sprites 0.
inline uint32_t firstpixel(const spr_sprite* s) {
    const spr_spriteframe* f = s ? s->getframe(0) : nullptr;
    const vga_surface* v = f ? f->getsurface() : nullptr;
    return v && v->getsurface() ? v->pixeltocolor(v->getsurface()->pixel(0, 0)) : 0;
}

// Both colour sets as loading leaves them, so that a saved record loads back to the same bytes.
inline void asloaded(gui_window& w) {
    w.getactivecolors().setdefaults(true);
    w.getinactivecolors().setdefaults(true);
}

// Two stored forms alike, or the first byte where they part.
inline ::testing::AssertionResult samebytes(const mtools::Bytes& a, const mtools::Bytes& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return ::testing::AssertionFailure() << "they differ at byte " << i;
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " bytes against " << b.size();
    return ::testing::AssertionSuccess();
}

// A fancy button pack; states not listed are left out.
inline mtools::ArchiveWriter buttonpack(int w, int h, std::vector<int> states = {0, 1, 2, 3}, int colourshift = 0) {
    static const char* const files[4] = {"normal.s16", "dep.s16", "inactive.s16", "over.s16"};
    mtools::ArchiveWriter p;
    for (int s : states) p.add(files[s], solid(w, h, statecolour[(s + colourshift) % 4]).bytes());
    return p;
}

// A slider pack: ends and body of the given thickness, a marker of the given length.
struct sliderparts {
    bool vertical = false;
    int thickness = 12, endlength = 4, bodylength = 6, markerlength = 9;
    bool withmarker = true;
};
inline mtools::ArchiveWriter sliderpack(const sliderparts& s) {
    auto part = [&s](int length, uint32_t colour) {
        return s.vertical ? solid(s.thickness, length, colour) : solid(length, s.thickness, colour);
    };
    mtools::ArchiveWriter p;
    p.add("body.s16", part(s.bodylength, partcolour[0]).bytes());
    p.add("topleft.s16", part(s.endlength, partcolour[1]).bytes());
    p.add("botright.s16", part(s.endlength, partcolour[2]).bytes());
    if (s.withmarker) p.add("marker.s16", part(s.markerlength, partcolour[3]).bytes());
    return p;
}

// A skin archive with a resource tree, built in code.
struct skinbuilder {
    fio_resnode root;
    mtools::ArchiveWriter archive;

    fio_resnode* node(const std::string& path) {
        fio_resnode* n = &root;
        std::string rest = path;
        while (!rest.empty()) {
            const size_t bar = rest.find('\\');
            const std::string part = rest.substr(0, bar);
            fio_resitem* child = n->findchild(part.c_str());
            n = child && child->isnode() ? static_cast<fio_resnode*>(child) : n->addnode(part.c_str());
            rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
        }
        return n;
    }
    // A sprite entry and a file-reference key naming it.
    void picture(const std::string& path, const std::string& key, const std::string& entry,
                 const mtools::SpriteWriter& sprite) {
        archive.add(entry, sprite.bytes());
        node(path)->addkey(key.c_str(), 4, entry.c_str());
    }
    bool save(const std::string& path) {
        uti_byteblob b;
        root.save(b, false);
        archive.add("skinedit.tmp", mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()));
        return archive.save(path);
    }
};

// The keys of a button node, each picture in its state's colour.
inline void skinbutton(skinbuilder& skin, const std::string& path, const std::string& prefix, int w, int h) {
    static const char* const keys[4] = {"Normal Image", "Depressed Image", "Inactive Image", "MouseOver Image"};
    for (int s = 0; s < 4; ++s)
        skin.picture(path, keys[s], prefix + std::to_string(s) + ".s16", solid(w, h, statecolour[s]));
}

// The keys of a slider node.
inline void skinslider(skinbuilder& skin, const std::string& path, const std::string& prefix, const sliderparts& s) {
    auto part = [&s](int length, uint32_t colour) {
        return s.vertical ? solid(s.thickness, length, colour) : solid(length, s.thickness, colour);
    };
    skin.picture(path, "Body", prefix + "body.s16", part(s.bodylength, partcolour[0]));
    skin.picture(path, "Top or Left", prefix + "tl.s16", part(s.endlength, partcolour[1]));
    skin.picture(path, "Bottom or Right", prefix + "br.s16", part(s.endlength, partcolour[2]));
    if (s.withmarker) skin.picture(path, "Marker", prefix + "marker.s16", part(s.markerlength, partcolour[3]));
}

} // namespace fancytest
