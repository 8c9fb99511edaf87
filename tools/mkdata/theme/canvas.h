#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/palette.h"

namespace theme {

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
    static Colour of(Rgb c, float alpha = 1.f) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, alpha}; }
    Colour with_alpha(float alpha) const { return {r, g, b, alpha}; }
};

Colour mix(const Colour& a, const Colour& b, float t);
Colour lighten(const Colour& c, float t); // towards white
Colour darken(const Colour& c, float t);  // towards black

// A picture being drawn: RGBA in floats, drawn with anti-aliased shapes and composited "over".
// It becomes a sprite frame at the end, colour-keyed or opaque.
class Canvas {
public:
    Canvas(int width, int height, Colour fill = {0, 0, 0, 0});

    int width() const { return w_; }
    int height() const { return h_; }
    Colour& at(int x, int y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    const Colour& at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

    // Composites c over the pixel with the given coverage (0..1).
    void blend(int x, int y, const Colour& c, float coverage = 1.f);
    // Pixel-exact rectangles (x1, y1 exclusive).
    void fill(int x0, int y0, int x1, int y1, const Colour& c);
    void vgradient(int x0, int y0, int x1, int y1, const Colour& top, const Colour& bottom);
    void hgradient(int x0, int y0, int x1, int y1, const Colour& left, const Colour& right);

    // A shape given by its signed distance (negative inside, in pixels) at a point, filled with
    // anti-aliased edges. paint gives the colour at a point inside.
    using Distance = std::function<float(float x, float y)>;
    using Paint = std::function<Colour(float x, float y)>;
    void shape(const Distance& d, const Paint& paint);
    void shape(const Distance& d, const Colour& c);
    // The same, visiting only the pixels of a box that holds the whole shape: large canvases
    // with many small shapes stay fast.
    struct Box {
        float x0, y0, x1, y1;
    };
    void shape(const Distance& d, const Paint& paint, Box box);
    void shape(const Distance& d, const Colour& c, Box box);
    // Every pixel's alpha times the coverage of the shape: what lies outside it is cut away.
    void clip(const Distance& d);
    // Every pixel takes the paint's colour at its centre and keeps its alpha (gradient text).
    void recolour(const Paint& paint);

    // Rounded rectangle, circle, ellipse and line as distances (pixel centres at +0.5).
    static Distance rounded_rect(float x0, float y0, float x1, float y1, float radius);
    static Distance circle(float cx, float cy, float radius);
    static Distance ellipse(float cx, float cy, float rx, float ry);
    static Distance segment(float ax, float ay, float bx, float by, float halfwidth);
    static Distance polygon(std::vector<std::pair<float, float>> points);
    // A stroke along the circle's arc from angle a0 to a1 (radians, clockwise on screen since y
    // points down), with round ends.
    static Distance arc(float cx, float cy, float radius, float a0, float a1, float halfwidth);
    // The ring along a shape's edge, width pixels wide inside it.
    static Distance outline(Distance d, float width);

    // A raised (or sunken) bevel: light edge top left, dark edge bottom right, depth pixels.
    void bevel(int x0, int y0, int x1, int y1, int depth, const Colour& light, const Colour& dark);
    // Another canvas composited at (x, y).
    void draw(const Canvas& src, int x, int y, float opacity = 1.f);

    // The frame for a colour-keyed sprite: pixels at least half covered are opaque (and never
    // the key colour once the display converts them to 16 bits), the rest are the key 0.
    mtools::SpriteFrame keyed(float threshold = 0.5f) const;
    // The frame composited over a backdrop colour, every pixel opaque.
    mtools::SpriteFrame opaque(const Colour& backdrop = Colour::of(panel_dark)) const;
    // The frame composited over black, where every pixel darker than floor in all three
    // channels is the key (8: what shows black in 555 anyway): glows for additive blending,
    // where dim pixels add next to nothing, and pictures shown on a black screen.
    mtools::SpriteFrame on_black(int floor = 8) const;

private:
    int w_, h_;
    std::vector<Colour> px_;
};

// An opaque colour word that stays clear of the colour key 0 in 565 and 555 surfaces.
uint32_t nokey(uint32_t bgr);

} // namespace theme
