#pragma once
#include <string>
#include <vector>

// Where a skin places the windows of a game: one table for each number of grids ("1-team" to
// "4-team", the number counting grids) and one for adventure levels, each window a rectangle
// in ten-thousandths of the usable screen, as the game reads them from "Window Positions".
struct SkinWindowPlace {
    std::string node; // "Grid 1", "Powerup 1", "Next Piece 1", "Scores", "Stats"
    int x1, y1, x2, y2;
};

struct SkinLayout {
    std::string name; // "1-team" .. "4-team", "Adventure"
    std::vector<SkinWindowPlace> windows;
};

// Every game window's style draws this much frame on its left and top, and twice this on its
// right and bottom (the body reaches one border past the rectangle).
constexpr int skin_frame_border = 6;

const std::vector<SkinLayout>& skin_layouts();

// What is wrong with a table on a screen of that size whose top `chatband` rows are kept free
// (the chat lines of a network game): each window, with its frame, that leaves the screen or
// overlaps another. Empty when the table is sound.
std::vector<std::string> skin_layout_problems(const SkinLayout& table, int width, int height, int chatband);
