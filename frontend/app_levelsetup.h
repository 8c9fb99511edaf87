#pragma once
#include "engine/uti/uti_string.h"

class fio_file;
class game_advsavegame;
class game_grid;

// The part of a single-player level start that concerns the grid: the level's board from the
// level file (inside the container when one is given), the level's rules (their file is looked
// for inside the same container, then by the part of its name after the last "\"), or the
// default rules; a fresh random table and the level games' fast drop; with an adventure, the
// inventory and its funds as the start score.
class app_levelsetup {
public:
    static constexpr int fastdropspeed = 25;

    // True; false with the reason when the level names a rules file that cannot be opened (the
    // grid is then half set up and should not be played).
    static bool setupgrid(game_grid& grid, const uti_string& levelfile, fio_file* container,
                          const game_advsavegame* adventure, uti_string& why);

private:
    static bool loadrules(game_grid& grid, fio_file* container, uti_string& why);
};
