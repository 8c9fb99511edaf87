#pragma once
#include <string>

#include "gui/gui_fancywindow.h"
#include "gui_fixture.h"
#include "tools/lib/style_writer.h"

// A window style whose pictures tell where each pixel comes from, for checking drawn frames
// pixel by pixel.
namespace guitest {

// Red steps with x, green with y, blue names the piece: on 5-6-5 steps and never the key 0.
inline mtools::SpriteFrame patterned(int w, int h, int piece) {
    mtools::SpriteFrame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.at(x, y) = rgb(8 * (1 + x % 31), 4 * (1 + y % 63), 8 * (1 + piece));
    return f;
}

// Every border comes from another piece: left 6 (top-left), top 5 (top-left), right 7
// (bottom-right), bottom 7 (bottom-left). Edges are smaller than the borders, so they tile
// across as well as along; the top-left corner has a transparent pixel.
struct TestStyle {
    struct Piece {
        int width, height;
        uint8_t mode, halign, valign;
    };
    Piece pieces[gui_fancywindow::stylepieces] = {
        {5, 4, GUI_IMAGE_STRETCH, 0, 0},                             // body
        {6, 5, GUI_IMAGE_PLAIN, 0, 0},                               // top-left
        {4, 7, GUI_IMAGE_PLAIN, 0, 0},                               // bottom-left
        {5, 4, GUI_IMAGE_PLAIN, 0, 0},                               // top-right
        {7, 6, GUI_IMAGE_PLAIN, 0, 0},                               // bottom-right
        {3, 3, GUI_IMAGE_TILE, 0, 0},                                // top
        {4, 2, GUI_IMAGE_TILE, 0, 0},                                // bottom
        {2, 3, GUI_IMAGE_TILE, 0, 0},                                // left
        {3, 5, GUI_IMAGE_TILE, 0, 0},                                // right
        {4, 3, GUI_IMAGE_PLAIN, GUI_ALIGN_CENTRE, GUI_ALIGN_CENTRE}, // ornaments
        {3, 3, GUI_IMAGE_PLAIN, GUI_ALIGN_END, GUI_ALIGN_START},
        {2, 4, GUI_IMAGE_PLAIN, GUI_ALIGN_START, GUI_ALIGN_END},
    };
    int left = 6, top = 5, right = 7, bottom = 7;
    mtools::SpriteFrame frames[gui_fancywindow::stylepieces];

    TestStyle() {
        for (int i = 0; i < gui_fancywindow::stylepieces; ++i)
            frames[i] = patterned(pieces[i].width, pieces[i].height, i);
        frames[GUI_PIECE_TOPLEFT].at(0, 0) = 0;
    }
    const mtools::SpriteFrame& frame(int i) const { return frames[i]; }
    int halign(int i) const { return pieces[i].halign; }
    int valign(int i) const { return pieces[i].valign; }
    // What a style of nine pieces shows.
    void dropornaments() {
        for (int i = GUI_PIECE_ORNAMENT1; i <= GUI_PIECE_ORNAMENT3; ++i) frames[i] = mtools::SpriteFrame();
    }
    mtools::StyleWriter writer(mtools::StyleVersion version = mtools::StyleVersion::v1_2) const {
        mtools::StyleWriter w(version);
        for (int i = 0; i < gui_fancywindow::stylepieces; ++i) {
            mtools::SpriteWriter s;
            s.add(frames[i]);
            w.set_piece(i, "piece" + std::to_string(i) + ".s16", s, pieces[i].mode, pieces[i].halign, pieces[i].valign);
        }
        return w;
    }
};

} // namespace guitest
