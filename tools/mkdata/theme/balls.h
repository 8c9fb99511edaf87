#pragma once
#include <functional>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/canvas.h"
#include "tools/mkdata/theme/skin_style.h"

namespace theme {

// Every ball, powerup and exit sprite is one cell of the game: the first colour's size sets
// the cell scale, so all of them share it.
constexpr int ball_size = 32;

// The balls by the game's kind numbers: the seven colours, the exit space, the black ball
// and the wildcard.
enum class BallKind : int {
    colour1 = 1,
    colour2,
    colour3,
    colour4,
    colour5,
    colour6,
    colour7,
    exit_space = 97,
    black = 98,
    wildcard = 99,
};

// The seven hues, chosen to stay apart for protanopes and deuteranopes; colour is 1..7.
Rgb ball_colour(SkinStyle style, int colour);

// The three sprites a skin names for a ball. The game animates "Normal Sprite" as its shimmer
// (frame 0 at rest) and draws "Shimmer Sprite" when the ball explodes, so the burst goes there;
// "Explo Sprite" is loaded but never drawn and holds the same burst.
struct BallSprites {
    mtools::SpriteWriter normal;  // "Normal Sprite"
    mtools::SpriteWriter shimmer; // "Shimmer Sprite": the burst
    mtools::SpriteWriter explo;   // "Explo Sprite"
};
BallSprites ball_sprites(SkinStyle style, BallKind kind);

// One ball at rest drawn at any size (thumbnails, sheets).
void draw_ball(Canvas& c, float cx, float cy, float radius, SkinStyle style, BallKind kind);

// The bodies shared with the powerup balls. base gives the colour at a point of the disc.
using BasePaint = std::function<Colour(float x, float y)>;
void glossy_body(Canvas& c, float cx, float cy, float radius, const BasePaint& base, const Colour& rim);
void glossy_shine(Canvas& c, float cx, float cy, float radius, float strength = 1.f);
// A hand-cut paper disc with its shadow and inked edge; seed varies the cut.
void paper_body(Canvas& c, float cx, float cy, float radius, const BasePaint& base, const Colour& ink, int seed);
// The cut paper's edge as a distance, for emblems and clips.
Canvas::Distance paper_edge(float cx, float cy, float radius, int seed);

} // namespace theme
