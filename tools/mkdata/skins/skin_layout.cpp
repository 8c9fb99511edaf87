#include "tools/mkdata/skins/skin_layout.h"

#include <cmath>
#include <cstdio>

#include "tools/mkdata/theme/palette.h"

namespace {

constexpr int b = skin_frame_border;
constexpr int W = theme::screen_width, H = theme::screen_height;
constexpr double scale = 10000.0;

// A window given by what it covers on the 800 x 600 screen, frame included (x0, y0 inclusive,
// x1, y1 exclusive): its rectangle leaves room for the frame on every side.
SkinWindowPlace at(const std::string& node, int x0, int y0, int x1, int y1) {
    auto fx = [](int x) { return int(std::lround(x * scale / W)); };
    auto fy = [](int y) { return int(std::lround(y * scale / H)); };
    return {node, fx(x0 + b), fy(y0 + b), fx(x1 - 2 * b), fy(y1 - 2 * b)};
}

std::string numbered(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

// One grid in the middle at its full size (ten columns of 32 pixels), the shop down the left
// with two columns of icons, the next pieces of up to four players, the scores and the
// statistics down the right, where the scores give a player's name the column it asks for.
SkinLayout onegrid() {
    SkinLayout t{"1-team", {}};
    t.windows.push_back(at("Powerup 1", 8, 8, 196, 592));
    t.windows.push_back(at("Grid 1", 204, 51, 542, 549));
    for (int p = 0; p < 4; ++p) {
        const int x = 559 + (p % 2) * 116, y = 8 + (p / 2) * 116;
        t.windows.push_back(at(numbered("Next Piece", p + 1), x, y, x + 108, y + 108));
    }
    t.windows.push_back(at("Scores", 550, 240, 792, 392));
    t.windows.push_back(at("Stats", 550, 400, 792, 592));
    return t;
}

// Two grids at the sides, each over its shop; the next pieces, scores and statistics between.
SkinLayout twogrids() {
    SkinLayout t{"2-team", {}};
    for (int g = 0; g < 2; ++g) {
        const int x = g == 0 ? 8 : 534;
        t.windows.push_back(at(numbered("Grid", g + 1), x, 8, x + 258, 386));
        t.windows.push_back(at(numbered("Powerup", g + 1), x, 394, x + 258, 592));
    }
    t.windows.push_back(at("Scores", 274, 8, 526, 150));
    for (int p = 0; p < 4; ++p) {
        const int x = 274 + (p % 2) * 130, y = 158 + (p / 2) * 130;
        t.windows.push_back(at(numbered("Next Piece", p + 1), x, y, x + 122, y + 122));
    }
    t.windows.push_back(at("Stats", 274, 418, 526, 592));
    return t;
}

// Three grids over their shops in columns of 172 pixels and a wider column for the rest, where
// the scores give a player's name the column it asks for; or four grids in columns of 190, each
// over its shop (tall enough for two rows of icons and for the options of a purchase), with the
// scores, the players' next pieces and the statistics along the bottom.
SkinLayout threegrids() {
    SkinLayout t{"3-team", {}};
    for (int g = 0; g < 3; ++g) {
        const int x = 8 + g * 180;
        t.windows.push_back(at(numbered("Grid", g + 1), x, 8, x + 172, 281));
        t.windows.push_back(at(numbered("Powerup", g + 1), x, 289, x + 172, 592));
    }
    t.windows.push_back(at("Scores", 548, 8, 792, 168));
    // The column split in two, 8 pixels apart.
    const int columns[2][2] = {{548, 666}, {674, 792}};
    for (int p = 0; p < 4; ++p) {
        const int y = 176 + (p / 2) * 99;
        t.windows.push_back(at(numbered("Next Piece", p + 1), columns[p % 2][0], y, columns[p % 2][1], y + 91));
    }
    t.windows.push_back(at("Stats", 548, 374, 792, 592));
    return t;
}

SkinLayout fourgrids() {
    SkinLayout t{"4-team", {}};
    for (int g = 0; g < 4; ++g) {
        const int x = 8 + g * 198;
        t.windows.push_back(at(numbered("Grid", g + 1), x, 8, x + 190, 304));
        t.windows.push_back(at(numbered("Powerup", g + 1), x, 312, x + 190, 472));
    }
    t.windows.push_back(at("Scores", 8, 480, 250, 592));
    for (int p = 0; p < 4; ++p) {
        const int x = 258 + p * 96;
        t.windows.push_back(at(numbered("Next Piece", p + 1), x, 492, x + 88, 580));
    }
    t.windows.push_back(at("Stats", 642, 480, 792, 592));
    return t;
}

// An adventure level: the shop, the next piece and the scores along the top, the statistics
// down the left and the grid filling the rest, as the game arranges them.
SkinLayout adventure() {
    SkinLayout t{"Adventure", {}};
    t.windows.push_back(at("Powerup 1", 8, 8, 328, 124));
    t.windows.push_back(at("Next Piece 1", 336, 8, 452, 124));
    t.windows.push_back(at("Scores", 460, 8, 792, 124));
    t.windows.push_back(at("Stats", 8, 132, 168, 592));
    t.windows.push_back(at("Grid 1", 176, 132, 792, 592));
    return t;
}

struct Box {
    double x0, y0, x1, y1;
};

// What the window covers with its frame, as the game places it: x and y scaled to the usable
// area, y moved below the chat band.
Box covered(const SkinWindowPlace& w, int width, int height, int chatband) {
    const double usable = height - chatband;
    const double l = w.x1 * width / scale, r = w.x2 * width / scale;
    const double t = w.y1 * usable / scale + chatband, bottom = w.y2 * usable / scale + chatband;
    return {l - b, t - b, r + 2 * b, bottom + 2 * b};
}

} // namespace

const std::vector<SkinLayout>& skin_layouts() {
    static const std::vector<SkinLayout> tables = {onegrid(), twogrids(), threegrids(), fourgrids(), adventure()};
    return tables;
}

std::vector<std::string> skin_layout_problems(const SkinLayout& table, int width, int height, int chatband) {
    std::vector<std::string> out;
    char text[256];
    for (size_t i = 0; i < table.windows.size(); ++i) {
        const SkinWindowPlace& w = table.windows[i];
        const Box a = covered(w, width, height, chatband);
        if (w.x2 <= w.x1 || w.y2 <= w.y1) {
            std::snprintf(text, sizeof text, "%s\\%s has no area", table.name.c_str(), w.node.c_str());
            out.push_back(text);
        }
        if (a.x0 < 0 || a.y0 < chatband || a.x1 > width || a.y1 > height) {
            std::snprintf(text, sizeof text, "%s\\%s leaves the %dx%d screen", table.name.c_str(), w.node.c_str(),
                          width, height);
            out.push_back(text);
        }
        for (size_t j = i + 1; j < table.windows.size(); ++j) {
            const Box o = covered(table.windows[j], width, height, chatband);
            if (a.x0 < o.x1 && o.x0 < a.x1 && a.y0 < o.y1 && o.y0 < a.y1) {
                std::snprintf(text, sizeof text, "%s\\%s overlaps %s on the %dx%d screen", table.name.c_str(),
                              w.node.c_str(), table.windows[j].node.c_str(), width, height);
                out.push_back(text);
            }
        }
    }
    return out;
}
