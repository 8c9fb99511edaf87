#pragma once
#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_string.h"

class fio_file;
class game_advsavegame;
class game_grid;
class game_team;
class game_teamlist;

// The part of a single-player level start that concerns the grid: the level's board from the
// level file (inside the container when one is given), the level's rules (their file is looked
// for inside the same container, then by the part of its name after the last "\"), or the
// default rules; a fresh random table and the level games' fast drop; with an adventure, the
// inventory and its funds as the start score. (The grid gives its rules the board's size as it
// is made.)
class app_levelsetup {
public:
    static constexpr int fastdropspeed = 25;

    // True; false with the reason when the level file does not open or read whole, or names a
    // rules file that cannot be opened (the grid is then half set up and should not be played). A rules file that opens but is
    // damaged gives the default rules: true, with why saying what could not be read.
    static bool setupgrid(game_grid& grid, const uti_string& levelfile, fio_file* container,
                          const game_advsavegame* adventure, uti_string& why);

    // The whole single-player level start but the switch to the game: the player file read (a
    // file that does not read leaves the profile's defaults), the team list emptied and given
    // one team named after the profile's team name with one grid set up as above, an
    // adventure's powerups as the grid's starting inventory, the level's skin or else the
    // profile's (references through cache), and the player from the player file. True (with why
    // set when the level's rules were damaged and the defaults are played); false with the
    // reason, and then the team list is empty again: no half-built team stays.
    static bool setupteam(game_teamlist& list, const uti_string& playerfile, const uti_string& levelfile,
                          fio_file* container, const game_advsavegame* adventure, fio_skincache* cache,
                          uti_string& why);

private:
    static bool buildteam(game_teamlist& list, const uti_string& playerfile, const uti_string& levelfile,
                          fio_file* container, const game_advsavegame* adventure, fio_skincache* cache,
                          uti_string& why);
    static bool loadskin(game_team& team, const uti_string& levelskin, const uti_string& profileskin, uti_string& why);
    static bool loadrules(game_grid& grid, fio_file* container, uti_string& why);
};
