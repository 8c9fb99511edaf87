// The default font and the widget sprite as the authoring tool makes them, drawn on the
// headless display: widths, centring, lines and hot spots measured on the pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/video_system.h"
#include "support/mkdata_game.h"

namespace {

constexpr int kw = 400, kh = 120;
constexpr uint32_t kbg = 0x00402010;

void dataquiet(const char*) {}

class GeneratedSprites : public ::testing::Test {
protected:
    // The music takes most of the tool's time, and nothing here listens to it.
    static void SetUpTestSuite() {
        const mt_test::SharedData& made = mt_test::mkdata_game_without_music();
        ASSERT_FALSE(made.folder.empty()) << made.error;
        dir() = made.folder + "/game";
    }
    static std::string& dir() {
        static std::string d;
        return d;
    }

    void SetUp() override {
        uti_setloghook(&dataquiet);
        plat::video().reset(plat::Backend::headless);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir());
        vga = std::make_unique<vga_manager>(kw, kh, 16, 0, nullptr);
        sprites = std::make_unique<spr_manager>(vga.get(), nullptr, "system.fnt", 0);
        font = sprites->getdefaultfont();
        ASSERT_TRUE(sprites->isdefaultfontloaded());
        widgets = sprites->loadsprite("widgets.s16", 0, nullptr);
        ASSERT_NE(widgets, nullptr);
        clear();
    }
    void TearDown() override {
        sprites.reset();
        vga.reset();
        std::filesystem::current_path(old);
        uti_setloghook(nullptr);
        plat::video().reset(plat::Backend::headless);
    }

    void clear() { vga->getbackbuffer()->solidrect(0, 0, kw - 1, kh - 1, kbg, nullptr); }
    bool ink(int x, int y) {
        return x >= 0 && y >= 0 && x < kw && y < kh &&
               vga->getbackbuffer()->getsurface()->pixel(x, y) != vga->getbackbuffer()->convertcolor(kbg);
    }
    // The box of every changed pixel (left, top, right, bottom inclusive); left > right when none.
    uti_rect inkbox(int top = 0, int bottom = kh - 1) {
        uti_rect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < kw; ++x)
                if (ink(x, y)) {
                    r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                    r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
                }
        return r;
    }

    std::filesystem::path old;
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> sprites;
    spr_font* font = nullptr;
    spr_sprite* widgets = nullptr;
};

// Bytes the font must draw: printable ASCII and the Western code page's letters and signs.
bool printable(int c) {
    if (c >= 0x21 && c <= 0x7E) return true;
    if (c >= 0xA1 && c <= 0xFF) return true;
    return c >= 0x80 && c <= 0x9F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

} // namespace

TEST_F(GeneratedSprites, EveryPrintableByteHasAGlyphOfItsOwnThatDrawsInsideItsAdvance) {
    for (int c = 0; c < 256; ++c) {
        if (!printable(c)) continue;
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << c);
        EXPECT_NE(font->getcharmap()[c], 0) << "mapped";
        const char text[2] = {char(c), 0};
        clear();
        ASSERT_EQ(font->print(100, 40, text), 0);
        const uti_rect box = inkbox();
        ASSERT_LE(box.left, box.right) << "draws something";
        EXPECT_GE(box.left, 100) << "no ink left of the pen";
        EXPECT_LE(box.right, 100 + font->getcharwidth(static_cast<unsigned char>(c)))
            << "ink (its shadow included) ends by the next pen position";
        EXPECT_GE(box.top, 40);
        EXPECT_LE(box.bottom, 40 + font->getlineheight() - 1) << "inside the line";
    }
    // Control bytes have no glyph and show the default frame; the space draws nothing.
    EXPECT_EQ(font->getcharmap()[0x01], 0);
    EXPECT_EQ(font->getcharwidth(0x01), font->getframe(font->getdefaultframe())->getwidth());
    clear();
    font->print(100, 40, "   ");
    EXPECT_GT(inkbox().left, inkbox().right);
    EXPECT_EQ(font->gettextwidth("   "), 3 * font->getspacewidth());
    EXPECT_GT(font->getspacewidth(), 1);
    EXPECT_GE(font->getlineheight(), 12) << "a 12-pixel face";
    EXPECT_LE(font->getlineheight(), 18);
}

TEST_F(GeneratedSprites, MeasuredWidthMatchesTheInkAndCentringIsEven) {
    for (const char* text : {"Marbletide", "Score: 12,500",
                             "Caf\xE9 \xC6r\xF8sk\xF8"
                             "bing",
                             "ill", "WWW MMM"}) {
        SCOPED_TRACE(text);
        clear();
        font->print(50, 30, text);
        const uti_rect box = inkbox();
        const int w = font->gettextwidth(text);
        // Side bearings are a pixel or two; the measured width spans the ink.
        EXPECT_LE(box.left - 50, 2);
        EXPECT_GE(box.right - 50 + 1, w - 3);
        EXPECT_LE(box.right - 50 + 1, w + 1);

        clear();
        font->print(20, 30, text, 380, 0, 1);
        const uti_rect c = inkbox();
        const int leftgap = c.left - 20, rightgap = 380 - (c.right + 1);
        EXPECT_LE(std::abs(leftgap - rightgap), 4) << "gaps " << leftgap << " and " << rightgap;
    }
}

TEST_F(GeneratedSprites, LinesStackWithoutOverlapAndBoldIsOnePixelWider) {
    clear();
    font->print(10, 10, "\xC5gypt");
    const uti_rect one = inkbox();
    clear();
    font->print(10, 10, "\xC5gypt\n\xC5gypt");
    const uti_rect second = inkbox(one.bottom + 1);
    ASSERT_LE(second.left, second.right);
    EXPECT_EQ(second.top - one.top, font->getlineheight()) << "the second line repeats the first one line lower";
    EXPECT_EQ(second.left, one.left);

    clear();
    font->print(10, 10, "Bold");
    const uti_rect plain = inkbox();
    clear();
    font->print(10, 10, "Bold", -1, 1);
    const uti_rect bold = inkbox();
    EXPECT_EQ(bold.right, plain.right + 1);
    EXPECT_EQ(bold.left, plain.left);
}

TEST_F(GeneratedSprites, WidgetFramesHaveTheirHotSpotsWhereTheWindowSystemDrawsThem) {
    ASSERT_EQ(widgets->getframecount(), 9);
    auto drawframe = [&](int i, int x, int y) {
        clear();
        widgets->setcurframe(i);
        widgets->setdrawmode(3);
        widgets->setrect(uti_rect(x, y, x + widgets->getwidth(), y + widgets->getheight()));
        ASSERT_EQ(widgets->draw(0), 0);
    };
    // The arrow's tip is the position: the ink starts there and goes right and down.
    drawframe(0, 100, 50);
    EXPECT_TRUE(ink(100, 50));
    uti_rect box = inkbox();
    EXPECT_EQ(box.left, 99) << "only the one-pixel rim lies left of the tip";
    EXPECT_EQ(box.top, 49);
    EXPECT_GT(box.bottom - box.top, 14);
    // Resize cursors and the text cursor are centred on the position.
    for (int i : {1, 4, 5, 6, 7}) {
        SCOPED_TRACE(i);
        drawframe(i, 100, 50);
        EXPECT_TRUE(ink(100, 50));
        box = inkbox();
        EXPECT_LE(std::abs((box.left + box.right) / 2 - 100), 1);
        EXPECT_LE(std::abs((box.top + box.bottom) / 2 - 50), 1);
    }
    // Horizontal and vertical resize cursors are long in their own direction.
    drawframe(6, 100, 50);
    box = inkbox();
    EXPECT_GT(box.right - box.left, box.bottom - box.top + 4);
    drawframe(7, 100, 50);
    box = inkbox();
    EXPECT_GT(box.bottom - box.top, box.right - box.left + 4);
    // Icons and the focus marker are drawn from their top-left corner.
    for (int i : {2, 3, 8}) {
        SCOPED_TRACE(i);
        drawframe(i, 100, 50);
        box = inkbox();
        EXPECT_GE(box.left, 100);
        EXPECT_GE(box.top, 50);
        EXPECT_LE(box.right, 100 + widgets->getframe(i)->getwidth() - 1);
    }
    EXPECT_EQ(widgets->getframe(2)->getwidth(), 32);
}
