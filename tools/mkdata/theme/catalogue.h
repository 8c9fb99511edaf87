#pragma once
#include <string>
#include <vector>

#include "tools/lib/sprite_writer.h"

namespace theme {

// One picture the theme draws, under the name the game reads it by.
struct ArtPiece {
    std::string group; // what it belongs to: "Balls (default)", "Adventure", ...
    std::string name;  // the file name, or the skin's resource path for skin pictures
    mtools::SpriteWriter sprite;
};

// Every picture of the game's content in one list, for the contact sheets and the checks.
std::vector<ArtPiece> art_catalogue();

} // namespace theme
