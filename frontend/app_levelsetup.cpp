#include "frontend/app_levelsetup.h"

#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_advsavegame.h"
#include "game/game_grid.h"

bool app_levelsetup::setupgrid(game_grid& grid, const uti_string& levelfile, fio_file* container,
                               const game_advsavegame* adventure, uti_string& why) {
    // A level that does not load leaves the board as it was; the game still starts.
    fio_file level;
    if (level.open(levelfile, container) >= 0) grid.levelboard.load(level);
    if (!loadrules(grid, container, why)) return false;
    grid.rules.randomize();
    grid.rules.fastdropspeed = fastdropspeed;
    if (adventure) {
        grid.rules.inventoryflag = 1;
        grid.rules.startscore = adventure->funds;
    }
    return true;
}

bool app_levelsetup::loadrules(game_grid& grid, fio_file* container, uti_string& why) {
    const uti_string& name = grid.levelboard.secondtext;
    if (name.getlength() == 0) {
        grid.rules.setdefaults();
        return true;
    }
    fio_file rules;
    if (rules.open(name, container) < 0) {
        const char* leaf = std::strrchr(name.c_str(), '\\');
        if (!leaf || rules.open(leaf + 1, container) < 0) {
            why.format("the level's rules file %s cannot be opened", name.c_str());
            return false;
        }
    }
    grid.rules.load(rules);
    return true;
}
