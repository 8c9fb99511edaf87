#pragma once
#include <cstdint>

// A rectangle in memory order left, top, right, bottom. Stored as left, right, top, bottom.
class uti_rect {
public:
    uti_rect() = default;
    uti_rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    // Writes left, right, top, bottom as int32 little-endian to a file handle; 0 or -1.
    int write(int fd) const;
    int clear();
    // Moves the top-left corner to (x, y), keeping the absolute width and height.
    void moveto(int x, int y);
    uti_rect deflate(int n) const;
    uti_rect inflate(int n) const;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A point, stored as x, y.
class uti_point {
public:
    uti_point() = default;
    uti_point(int px, int py) : x(px), y(py) {}

    // Writes x, y as int32 little-endian to a file handle; 0 or -1.
    int write(int fd) const;

    int32_t x = 0;
    int32_t y = 0;
};
