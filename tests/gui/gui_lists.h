#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui_fancy.h"
#include "gui_fixture.h"
#include "platform/input/key_codes.h"

// What the lists and text box tests share: the expected picture of a screen, a window that
// records its controls' commands, the keys that type a character, and skinned scroll bars.
namespace liststest {

using guitest::rgb;

constexpr uint32_t kback = rgb(40, 80, 40);

// The expected picture of the screen, built by the rules the controls paint by (fills include
// their right and bottom pixel).
class Reference {
public:
    Reference(int w, int h, uint32_t background) : w_(w), h_(h), px_(size_t(w) * size_t(h), background) {}
    void fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = std::max(t, 0); y <= std::min(b, h_ - 1); ++y)
            for (int x = std::max(l, 0); x <= std::min(r, w_ - 1); ++x) px_[size_t(y) * size_t(w_) + size_t(x)] = c;
    }
    void box(int l, int t, int r, int b, uint32_t c) {
        fill(l, t, l, b, c), fill(r, t, r, b, c), fill(l, t, r, t, c), fill(l, b, r, b, c);
    }
    void filledbox(int l, int t, int r, int b, uint32_t inside, uint32_t border) {
        fill(l + 1, t + 1, r - 1, b - 1, inside);
        box(l, t, r, b, border);
    }
    // Width of a text in the test font: glyphs 6, blanks 4.
    static int width(const std::string& s) {
        int w = 0;
        for (char c : s) w += c == ' ' ? guitest::spacew : guitest::glyphw;
        return w;
    }
    // The test font: 5 x 8 blocks one row down in 6-pixel cells (6 x 8 in bold), blanks 4 wide;
    // a glyph that would pass the limit ends the text; centred between x and the limit as
    // printing centres. Only pixels inside the clip (right and bottom excluded) are set.
    void text(int x, int y, const std::string& s, int limit = -1, bool bold = false, bool centre = false,
              uti_rect clip = uti_rect(-100000, -100000, 100000, 100000)) {
        if (centre && limit - x - width(s) > 0) x += (limit - x - width(s)) / 2;
        for (char c : s) {
            if (c == ' ') {
                x += guitest::spacew;
                continue;
            }
            if (limit != -1 && x + guitest::glyphw > limit) return;
            const int l = std::max(x, clip.left), r = std::min(x + (bold ? 5 : 4), clip.right - 1);
            const int t = std::max(y + 1, clip.top), b = std::min(y + 8, clip.bottom - 1);
            if (l <= r && t <= b) fill(l, t, r, b, guitest::ink);
            x += guitest::glyphw;
        }
    }
    uint32_t at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint32_t> px_;
};

constexpr uint32_t kdialog = rgb(16, 24, 48);

// A dialog that records each command its controls send, in order; it paints one colour over
// its rect and its client area is the rect.
class recorder : public gui_window {
public:
    int wm_paint(int x, int y) override {
        if (m_display)
            m_display->solidrect(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y, kdialog);
        return 0;
    }
    uti_point getclientoffset() const override { return uti_point(0, 0); }
    int oncommand(gui_window* sender, int code, int) override {
        commands.push_back({sender, code});
        return 0;
    }
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& [s, code] : commands) c.push_back(code);
        return c;
    }
    std::vector<std::pair<gui_window*, int>> commands;
};

// The key that types a character and whether it needs shift: the input manager's own table
// read backwards.
inline std::pair<int, bool> keyfor(char c) {
    for (bool shift : {false, true})
        for (int k = 1; k < 256; ++k)
            if (kjm_getcharfromkey(k, shift) == c) return {k, shift};
    return {0, false};
}

// A scroll bar container: step buttons of size x size pictures (the bar one more across) and
// a slider of the same thickness.
inline void writescrollbarskin(const std::string& path, bool vertical, int size) {
    mtools::ArchiveWriter skin;
    skin.add_archive("tlbtn.brx", fancytest::buttonpack(size, size));
    skin.add_archive("brbtn.brx", fancytest::buttonpack(size, size, {0, 1, 2, 3}, 1));
    fancytest::sliderparts parts;
    parts.vertical = vertical;
    parts.thickness = size;
    skin.add_archive("slider.brx", fancytest::sliderpack(parts));
    ASSERT_TRUE(skin.save(path));
}

inline void skin(gui_fancyscrollbar& bar, const std::string& path) {
    fio_file f(path.c_str());
    bar.loadskin(&f);
}

// The pack entries of a scroll bar's twelve pictures, skinned from the container at path.
inline void scrollbarnames(fio_archivenames& names, const std::string& path) {
    const std::string prefix = path.substr(0, path.find('.'));
    for (const char* b : {"tlbtn", "brbtn"})
        for (const char* f : {"normal", "dep", "inactive", "over"})
            names.add((path + "|" + b + ".brx|" + f + ".s16").c_str(), (prefix + b + f + ".s16").c_str());
    for (const char* f : {"body", "topleft", "botright", "marker"})
        names.add((path + "|slider.brx|" + f + ".s16").c_str(), (prefix + f + ".s16").c_str());
}

// A scroll bar and its parts as loading leaves their colour sets.
inline void barasloaded(gui_fancyscrollbar& bar) {
    for (gui_window* w : {static_cast<gui_window*>(&bar), static_cast<gui_window*>(&bar.gettopleft()),
                          static_cast<gui_window*>(&bar.getbottomright()), static_cast<gui_window*>(bar.getslider())})
        fancytest::asloaded(*w);
}

} // namespace liststest

// Frames of the window system with the keyboard and the mouse scripted.
class GuiListsInput : public GuiManagerTest {
protected:
    // Press a key for a frame (with shift held when asked), then release it for a frame.
    void key(int code, bool shifted = false) {
        if (shifted) src().set_key(plat::key::left_shift, true);
        src().set_key(code, true);
        frame();
        src().set_key(code, false);
        if (shifted) src().set_key(plat::key::left_shift, false);
        frame();
    }
    void type(const std::string& text) {
        for (char c : text) {
            const auto [code, shifted] = liststest::keyfor(c);
            ASSERT_NE(code, 0) << "no key types " << c;
            key(code, shifted);
        }
    }
    // Every pixel of the screen against the reference; the first difference is reported.
    void expectscreen(const liststest::Reference& ref, const std::string& what) {
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                if (px(x, y) != raw(ref.at(x, y)) && wrong++ == 0)
                    ADD_FAILURE() << what << ": first difference at " << x << "," << y;
        EXPECT_EQ(wrong, 0) << what;
    }
};
