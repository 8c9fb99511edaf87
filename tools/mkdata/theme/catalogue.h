#pragma once
#include <string>
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/skin_style.h"

namespace theme {

// One picture the theme draws, under the name the game reads it by.
struct ArtPiece {
    std::string group; // what it belongs to: "Balls (default)", "Adventure", ...
    std::string name;  // the file name, or the skin's resource path for skin pictures
    mtools::SpriteWriter sprite;
};

// Every picture of the game's content in one list, for the contact sheets and the checks.
std::vector<ArtPiece> art_catalogue();
// The pictures of one shipped skin, under their resource paths: balls, powerups, effects and
// overlays, the thumbnail.
std::vector<ArtPiece> skin_art(SkinStyle style);

} // namespace theme
