// The theme's parts of the paper skin's windows: grain that tiles without a seam, colours clear
// of the keys, a kraft desk without a frame.
#include <gtest/gtest.h>

#include "gui/gui_fancywindow.h"
#include "gui/gui_types.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/stylepieces.h"
#include "tools/mkdata/theme/windowstyles.h"

namespace {

uint32_t as565(uint32_t c) { return (c & 0xFF) >> 3 << 11 | (c >> 8 & 0xFF) >> 2 << 5 | (c >> 16 & 0xFF) >> 3; }

const mtools::SpriteFrame& pieceframe(const mtools::StyleWriter& w, int piece) {
    return w.picture(w.painted(piece).file)->frame(0);
}

void clearofkeys(const mtools::SpriteFrame& f, const char* what) {
    for (uint32_t p : f.pixels) {
        if (p == 0) continue;
        ASSERT_NE(as565(p), 0u) << what;
        ASSERT_NE(as565(p), as565(gui_fancywindow::snapshotkey)) << what;
    }
}

TEST(SkinParts, PaperCardsCarryTheirBodysGrainIntoEveryEdgeWithoutASeam) {
    for (theme::WindowLook look : {theme::WindowLook::paper_panel, theme::WindowLook::paper_tray})
        for (int border : {6, 8}) {
            SCOPED_TRACE("look " + std::to_string(int(look)) + " border " + std::to_string(border));
            const mtools::StyleWriter w = theme::window_style(look, border);
            const mtools::SpriteFrame& body = pieceframe(w, GUI_PIECE_BODY);
            EXPECT_EQ(w.painted(GUI_PIECE_BODY).mode, GUI_IMAGE_TILE);
            ASSERT_EQ(body.width, theme::style_edge_length);
            ASSERT_EQ(body.height, theme::style_edge_length);
            const int n = theme::style_edge_length;
            // The face the top edge ends in is the body's last rows, the left edge's its last
            // columns: tiles of either meet as if cut from one sheet. The tray's shadow takes
            // the row and column next to the ink line, so only the last one is compared.
            const mtools::SpriteFrame& top = pieceframe(w, GUI_PIECE_TOP);
            const mtools::SpriteFrame& left = pieceframe(w, GUI_PIECE_LEFT);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(top.at(i, border - 1), body.at(i, n - 1)) << i;
                EXPECT_EQ(left.at(border - 1, i), body.at(n - 1, i)) << i;
            }
            // The grain is there: the body is not one colour.
            int differing = 0;
            for (uint32_t p : body.pixels) differing += p != body.pixels[0];
            EXPECT_GT(differing, n * n / 2);
            for (int piece = GUI_PIECE_BODY; piece <= GUI_PIECE_RIGHT; ++piece)
                clearofkeys(pieceframe(w, piece), "piece");
            EXPECT_EQ(pieceframe(w, GUI_PIECE_TOPLEFT).at(0, 0), 0u); // the rounded corner
        }
}

TEST(SkinParts, ThePaperDeskIsAKraftSheetWithoutAFrame) {
    const mtools::StyleWriter w = theme::window_style(theme::WindowLook::paper_desk, 6);
    for (int piece = GUI_PIECE_TOPLEFT; piece < gui_fancywindow::stylepieces; ++piece)
        EXPECT_EQ(w.picture(w.painted(piece).file), nullptr) << piece;
    const mtools::SpriteFrame& body = pieceframe(w, GUI_PIECE_BODY);
    EXPECT_EQ(w.painted(GUI_PIECE_BODY).mode, GUI_IMAGE_STRETCH);
    EXPECT_EQ(body.width, theme::screen_width / 2 + 1);
    EXPECT_EQ(body.height, theme::screen_height / 2);
    // Warm everywhere: red above blue in every pixel, and lighter in the middle than the corners.
    for (uint32_t p : body.pixels) ASSERT_GT(p & 0xFF, p >> 16 & 0xFF);
    auto lum = [&](int x, int y) { return int(body.at(x, y) & 0xFF) + int(body.at(x, y) >> 8 & 0xFF); };
    EXPECT_GT(lum(body.width / 2, body.height / 2), lum(0, 0));
    clearofkeys(body, "desk");
}

} // namespace
