#pragma once

// Where an adventure level puts the first grid's windows and the score and statistics windows,
// whatever the skin's table says: what each covers with its frame, in fractions of the usable
// screen (left and right of its width, top and bottom of its height).
struct game_adventureplace {
    double left, right, top, bottom;
};
constexpr game_adventureplace game_adventuregrid{0.238, 0.988, 0.2184, 0.9684};
constexpr game_adventureplace game_adventureshop{0.021, 0.411, 0.028, 0.209};
constexpr game_adventureplace game_adventurenext{0.431, 0.576, 0.028, 0.208};
constexpr game_adventureplace game_adventurescores{0.598, 0.988, 0.028, 0.2063};
constexpr game_adventureplace game_adventurestats{0.021, 0.208, 0.2184, 0.9684};
