#pragma once
#include <vector>

class game_ball_images;
class spr_font;
class spr_sprite;

// What a grid shows of its team's skin. The team loads the skin and owns every picture; a
// missing one is null and nothing is drawn for it.
struct game_gridskin {
    game_ball_images* images = nullptr;
    spr_sprite* gameover = nullptr;
    spr_sprite* levelcomplete = nullptr;
    spr_sprite* powerupselect = nullptr;
    spr_sprite* ready = nullptr;
    spr_sprite* begin = nullptr;
    spr_sprite* fake = nullptr;
    spr_sprite* sparkle = nullptr;
    std::vector<spr_sprite*> explosions; // those that loaded, in order
    spr_font* font = nullptr;            // level name and waiting list; null: the default font
};
