/*
 * Draws the skins and writes each as an archive with a resource tree inside it. A Builder fills
 * the two side by side: a picture, sound or window style goes into the archive under an entry
 * name, and a key in the tree holds that name, which is how a reader gets from a resource path to
 * its bytes. The tree is turned into bytes when all keys are in, and stored as one more entry.
 * make_skins then saves each skin, reads it back from disk and reports what does not match or
 * load, going on to the next skin after a failure.
 */
#include <cctype>

#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "gui/gui_fancywindow.h"
#include "tools/lib/style_writer.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skin_layout.h"
#include "tools/mkdata/skins/skins.h"
#include "tools/mkdata/theme/catalogue.h"
#include "tools/mkdata/theme/colorsets.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/windowstyles.h"

using theme::SkinStyle;
using theme::WindowLook;

namespace {

// The background window has no frame; the check that reads the skin back expects 0 for it and
// skin_frame_border for the others.
constexpr int desktopborder = 0;
// The key types the tool gives pictures and sounds (both file references to the game).
constexpr int picturekey = FIO_KEY_FIRSTFILEREF;
constexpr int soundkey = FIO_KEY_FIRSTFILEREF + 1;

// The node at a path of names joined by "\", made where missing.
fio_resnode* nodeat(fio_resnode& root, const std::string& path) {
    fio_resnode* n = &root;
    size_t start = 0;
    // "Window Resources\Main Window" takes two rounds: the first finds or makes "Window Resources"
    // and moves start past the bar, the second does the same below it and stops, as no bar is
    // left. An empty path gives the root itself.
    while (start < path.size()) {
        const size_t bar = path.find('\\', start);
        const std::string part = path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        fio_resitem* child = n->findchild(part.c_str());
        // A key of the same name does not count as the node; a node is added in that case.
        n = child && child->isnode() ? static_cast<fio_resnode*>(child) : n->addnode(part.c_str());
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return n;
}

// An entry name from a resource path: "Ball Resources\Ball 1\Normal Sprite" is
// "ball_resources_ball_1_normal_sprite.s16".
std::string entryname(const std::string& path, const char* suffix) {
    std::string out;
    // Each character gives one character, so "Misc. Resources" becomes "misc__resources". Paths
    // that differ just in case or punctuation would share an entry name. The cast is needed
    // because isalnum is undefined for negative values.
    for (char c : path) out += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
    return out + suffix;
}

class Builder {
public:
    Builder(const ShippedSkin& shipped, mkaudio::VoiceSource voices) : shipped_(shipped), voices_(voices) {}

    // Call it once, since the result is moved out of the object. Every step that adds keys has to
    // stand before tree_bytes; a key added later would be missing from the saved tree.
    DrawnSkin build() {
        nodeat(root_, "General Info")->addkey("Skin Name", FIO_KEY_TEXT, shipped_.name);
        pictures();
        sounds();
        add_skin_scrollbars(out_.archive, root_, shipped_.style);
        windows();
        layouts();
        // The bytes are kept beside the archive as well, so that make_skins can compare the saved
        // tree with them.
        out_.tree = tree_bytes(root_);
        out_.archive.add("skinedit.tmp", out_.tree);
        return std::move(out_);
    }

private:
    // A key at a path whose last name is the key's.
    void key(const std::string& path, int type, const std::string& value) {
        // The path needs at least one bar. "Sound Effects\Chat Line" puts the key "Chat Line" into
        // the node "Sound Effects".
        const size_t bar = path.rfind('\\');
        nodeat(root_, path.substr(0, bar))->addkey(path.substr(bar + 1).c_str(), type, value.c_str());
    }
    void picture(const std::string& path, const mtools::SpriteWriter& sprite) {
        const std::string entry = entryname(path, ".s16");
        out_.archive.add(entry, sprite.bytes());
        key(path, picturekey, entry);
    }

    void pictures() {
        for (const theme::ArtPiece& p : theme::skin_art(shipped_.style)) picture(p.name, p.sprite);
    }

    void sounds() {
        // The two libraries have a style type each; whatever is not glossy gets the paper sounds.
        const mkaudio::SkinStyle style =
            shipped_.style == SkinStyle::glossy ? mkaudio::SkinStyle::glossy : mkaudio::SkinStyle::paper;
        for (const mkaudio::SkinSound& s : mkaudio::skin_sounds()) {
            out_.archive.add(s.entry, mkaudio::skin_sound_wave(style, s.key, voices_));
            key(std::string("Sound Effects\\") + s.key, soundkey, s.entry);
        }
    }

    void windows() {
        const bool paper = shipped_.style == SkinStyle::paper;
        const WindowLook panel = paper ? WindowLook::paper_panel : WindowLook::panel;
        const struct {
            const char* window;
            WindowLook look;
            int border;
        } packs[] = {
            {"Main Window", paper ? WindowLook::paper_tray : WindowLook::well, skin_frame_border},
            {"Next Piece Window", panel, skin_frame_border},
            {"Powerup Window", panel, skin_frame_border},
            {"Score Window", panel, skin_frame_border},
            {"Stat Window", panel, skin_frame_border},
            {"BG Window", paper ? WindowLook::paper_desk : WindowLook::desktop, desktopborder},
        };
        // Every window paints its lists and fields in the skin's colours: the score window's
        // selected row, the shop's and the statistics' outlines.
        const std::string colours = theme::colour_property(theme::colour_set(shipped_.style, theme::Fill::selection));
        for (const auto& p : packs) {
            const std::string path = std::string("Window Resources\\") + p.window + "\\WindowPack";
            // Named after the window alone, not the whole path: "Main Window" gives
            // "main_window.brx".
            const std::string entry = entryname(p.window, ".brx");
            mtools::StyleWriter style = theme::window_style(p.look, p.border);
            style.set_property(gui_fancywindow::colorsproperty, colours);
            out_.archive.add_archive(entry, style.pack());
            key(path, FIO_KEY_WINDOWREF, entry);
        }
        // The shared tint darkens what lies under translucent pictures toward the skin's shade.
        const theme::Rgb tint = paper ? theme::paper_outline : theme::panel_dark;
        // Numbers are handed to the tree as decimal text, here the colour's display word.
        key("Window Resources\\Window Tint Color", FIO_KEY_INTEGER, std::to_string(tint.word()));
        key("Window Resources\\Window Tint Percent", FIO_KEY_INTEGER, paper ? "30" : "40");
    }

    void layouts() {
        for (const SkinLayout& t : skin_layouts())
            for (const SkinWindowPlace& w : t.windows) {
                // Grid 1 of "1-team" covers columns 204 to 542, so its X1 is (204 + 6) * 10000 /
                // 800 = 2625 and its X2 is (542 - 12) * 10000 / 800 = 6625.
                const std::string node = "Window Positions\\" + t.name + "\\" + w.node;
                key(node + "\\X1", FIO_KEY_INTEGER, std::to_string(w.x1));
                key(node + "\\Y1", FIO_KEY_INTEGER, std::to_string(w.y1));
                key(node + "\\X2", FIO_KEY_INTEGER, std::to_string(w.x2));
                key(node + "\\Y2", FIO_KEY_INTEGER, std::to_string(w.y2));
            }
    }

    // A reference, so the ShippedSkin has to outlive the Builder.
    const ShippedSkin& shipped_;
    mkaudio::VoiceSource voices_;
    fio_resnode root_;
    DrawnSkin out_;
};

} // namespace

const std::vector<ShippedSkin>& shipped_skins() {
    static const std::vector<ShippedSkin> skins = {
        {"default.skn", "Default", SkinStyle::glossy},
        {"paper.skn", "Paper", SkinStyle::paper},
    };
    return skins;
}

DrawnSkin draw_skin(const ShippedSkin& shipped, mkaudio::VoiceSource voices) {
    return Builder(shipped, voices).build();
}

void make_skins(MkContext& ctx) {
    for (const ShippedSkin& shipped : shipped_skins()) {
        const DrawnSkin skin = draw_skin(shipped);
        const std::string path = ctx.out(shipped.file);
        if (!skin.archive.save(path)) {
            ctx.fail("cannot write %s", path.c_str());
            continue;
        }
        // These checks read the saved file, not the one in memory. The last one measures texts
        // with "system.fnt" from the output, so the font must have been written before the skins
        // are made.
        verify_archive(ctx, path, skin.archive);
        verify_tree(ctx, path + "|skinedit.tmp", skin.tree);
        for (const std::string& problem : skin_problems(path, ctx.out("system.fnt")))
            ctx.fail("%s: %s", shipped.file, problem.c_str());
    }
}
