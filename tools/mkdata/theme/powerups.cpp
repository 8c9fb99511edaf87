/*
 * Paints a powerup's ball in the skin's style: a body, a ring that tells good from bad, and the
 * sign for its kind. side sorts the kind, side_colour turns that into the ring's colour, and
 * draw_powerup layers the parts, scaled from the radius. powerup_sprite runs the same drawing on a
 * ball-sized canvas and keys it; powerup_art supplies the table that pairs kinds with node names.
 */
#include "tools/mkdata/theme/powerups.h"

#include "tools/mkdata/theme/balls.h"
#include "tools/mkdata/theme/pictograms.h"
#include "tools/mkdata/theme/shapes.h"

namespace theme {

namespace {

enum class Side { good, bad, neither };

// Which side a powerup is on, as the game counts it; the speed changers, which count nowhere,
// on the side the random pickers draw them for.
Side side(int kind) {
    // A kind without a case, such as the shifters 104 to 107, counts as neither, and so does an
    // unknown number. 108 and 123 are sorted here although powerup_art has no row for them.
    switch (kind) {
    case 100:
    case 102:
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
    case 114:
    case 117:
    case 126: return Side::good;
    case 101:
    case 103:
    case 113:
    case 115:
    case 116:
    case 120:
    case 123:
    case 124:
    case 125: return Side::bad;
    default: return Side::neither;
    }
}

// Light mint, deep red and gold differ in lightness too, so the sides stay apart for every eye.
Colour side_colour(Side s) {
    switch (s) {
    case Side::good: return Colour::of(hex(0x5BE3A0));
    case Side::bad: return Colour::of(hex(0xD2353A));
    default: return Colour::of(accent);
    }
}

constexpr Rgb glossy_body_colour = hex(0x2A3566);
constexpr Rgb paper_body_colour = hex(0xF4EBD6);
constexpr Rgb powerups_paper_ink = hex(0x2B2D42);

} // namespace

const std::vector<PowerupArt>& powerup_art() {
    static const std::vector<PowerupArt> art = {
        {100, "Powerup - Bomb"},         {101, "Powerup - Gunk"},          {102, "Powerup - Score Up"},
        {103, "Powerup - Score Down"},   {104, "Powerup - Shifter Up"},    {105, "Powerup - Shifter Down"},
        {106, "Powerup - Shifter Left"}, {107, "Powerup - Shifter Right"}, {109, "Powerup - Sloth"},
        {110, "Powerup - Laser"},        {111, "Powerup - Pause"},         {112, "Powerup - SuperPause"},
        {113, "Powerup - Hyper"},        {114, "Powerup - Jackhammer"},    {115, "Powerup - Sluggish"},
        {116, "Powerup - Locker"},       {117, "Powerup - Rejector"},      {118, "Powerup - Mutator"},
        {119, "Powerup - Creator"},      {120, "Powerup - Vaporizer"},     {121, "Powerup - Homogenizer"},
        {122, "Powerup - Duplicator"},   {124, "Powerup - Blockerrow"},    {125, "Powerup - Speeder"},
        {126, "Powerup - Slower"},
    };
    return art;
}

void draw_powerup(Canvas& c, float cx, float cy, float r, SkinStyle style, int kind) {
    const Canvas::Box box = {cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1};
    const Colour ring = side_colour(side(kind));
    // The widths below are meant for a radius of 15, where unit is 1; at a radius of 30 they
    // double.
    const float unit = r / 15.f;
    if (style == SkinStyle::glossy) {
        // Stacked discs make the rims: at radius 15 the dark edge is 1.5 wide, the ring shows for
        // 0.9 and the body starts at 12.6. The shine comes after the sign so that it lies over it.
        c.shape(Canvas::circle(cx, cy, r), Colour::of(panel_dark), box);
        c.shape(Canvas::circle(cx, cy, r - 1.5f * unit), ring, box);
        const Colour body = Colour::of(glossy_body_colour);
        glossy_body(
            c, cx, cy, r - 2.4f * unit, [body](float, float) { return body; }, darken(ring, 0.55f));
        draw_pictogram(c, kind, cx, cy, unit * 0.92f, {Colour::of(hex(0xF4F6FF)), darken(body, 0.45f)});
        glossy_shine(c, cx, cy, r - 2.4f * unit, 0.55f);
        return;
    }
    const Colour paper = Colour::of(paper_body_colour);
    paper_body(
        c, cx, cy, r, [paper](float, float) { return paper; }, darken(ring, 0.7f), kind);
    // Ring and sign share a shift of 4% of the radius up and left, 0.6 pixels at radius 15, so
    // they stay centred on each other.
    c.shape(Canvas::outline(paper_edge(cx - 0.04f * r, cy - 0.04f * r, r * 0.76f, kind), 1.3f * unit), ring, box);
    draw_pictogram(c, kind, cx - 0.04f * r, cy - 0.04f * r, unit * 0.84f, {Colour::of(powerups_paper_ink), paper});
}

mtools::SpriteWriter powerup_sprite(SkinStyle style, int kind) {
    Canvas c(ball_size, ball_size);
    // Covers 0.5 to 30.5 both ways; these numbers do not follow ball_size.
    draw_powerup(c, 15.5f, 15.5f, 15.f, style, kind);
    mtools::SpriteWriter w;
    w.add(c.keyed());
    return w;
}

} // namespace theme
