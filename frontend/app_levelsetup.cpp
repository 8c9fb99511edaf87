/*
 * Builds a single-player game from a player file and a level file. setupteam wraps buildteam and
 * empties the list if any step fails. buildteam reads the profile, makes the team and its grid,
 * has setupgrid load the board and rules, then adds the inventory, skin and player. The order
 * matters, because the board read first names both the rules file and the level's skin. On a plain
 * success why is left untouched, so a caller that reads it then must pass it in empty.
 */
#include "frontend/app_levelsetup.h"

#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "engine/kjm/kjm_controlset.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerfile.h"
#include "game/game_gameresult.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

bool app_levelsetup::setupgrid(game_grid& grid, const uti_string& levelfile, fio_file* container,
                               const game_advsavegame* adventure, uti_string& why) {
    // A level that does not read is not played: an empty board in its place would say nothing.
    fio_file level;
    uti_string problem;
    if (level.open(levelfile, container) < 0)
        problem = level.getproblem();
    else
        grid.levelboard.loadfile(level, problem);
    // Covers both failures, a file that does not open and a board that does not read, since each
    // leaves its text in problem.
    if (problem.getlength() > 0) {
        why = fio_couldnotread("its file", levelfile, problem);
        return false;
    }
    if (!loadrules(grid, container, why)) return false;
    grid.rules.randomize();
    // Set after loadrules has filled the rules, so the fixed speed of 25 replaces whatever the
    // file or the defaults gave.
    grid.rules.fastdropspeed = fastdropspeed;
    if (adventure) {
        grid.rules.inventoryflag = 1;
        grid.rules.startscore = adventure->getfunds();
    }
    return true;
}

bool app_levelsetup::loadrules(game_grid& grid, fio_file* container, uti_string& why) {
    // The name comes from the board just loaded, so this must run after the level file was read.
    // An empty name means default rules and counts as success.
    const uti_string& name = grid.levelboard.secondtext;
    if (name.getlength() == 0) {
        grid.rules.setdefaults();
        return true;
    }
    fio_file rules;
    if (rules.open(name, container) < 0) {
        // For "rules\easy.txt" the second try opens "easy.txt". A name without a backslash has no
        // shorter form, so it fails at once.
        const char* leaf = std::strrchr(name.c_str(), '\\');
        if (!leaf || rules.open(leaf + 1, container) < 0) {
            why = fio_couldnotread("the level's rules file", name, rules.getproblem());
            return false;
        }
    }
    // Damage is not a failure: why is filled and logged, yet the result stays true, so callers
    // cannot take a filled why as a sign of failure.
    if (uti_string damage; !grid.rules.loadfile(rules, damage, name)) {
        why = fio_cannotread("rules file", name, damage, "The level is played with the default rules.");
        uti_log(3, "\napp_levelsetup: %s", why.c_str());
    }
    return true;
}

bool app_levelsetup::setupteam(game_teamlist& list, const uti_string& playerfile, const uti_string& levelfile,
                               fio_file* container, const game_advsavegame* adventure, fio_skincache* cache,
                               uti_string& why) {
    if (buildteam(list, playerfile, levelfile, container, adventure, cache, why)) return true;
    // Nothing may play or be drawn from a game that was never set up whole.
    list.clear();
    return false;
}

bool app_levelsetup::buildteam(game_teamlist& list, const uti_string& playerfile, const uti_string& levelfile,
                               fio_file* container, const game_advsavegame* adventure, fio_skincache* cache,
                               uti_string& why) {
    game_playerfile file;
    file.load(playerfile);
    const game_playerprofile& profile = file.getprofile();
    // Drops the previous game before the new team is added, so the list ends up with exactly one
    // team.
    list.clear();
    game_team* team = list.addteam();
    game_grid* grid = team ? team->addgrid() : nullptr;
    if (!grid) {
        why = "the team cannot be made";
        return false;
    }
    team->name = profile.teamname;
    // Has to come before loadskin below, so that the skin is loaded with the cache already in
    // place.
    if (cache) team->setcache(cache);
    if (!setupgrid(*grid, levelfile, container, adventure, why)) return false;
    grid->attach(team);
    if (adventure) game_copyinventory(grid->startinventory, adventure->powerups);
    // fourthtext is the level's own skin name, filled when setupgrid loaded the board; it may be
    // empty.
    if (!loadskin(*team, grid->levelboard.fourthtext, profile.skinfile, why)) return false;
    auto player = std::make_unique<game_player>();
    // A profile without a selected control set gives null here, and the player then starts with
    // the default-constructed set.
    const kjm_controlset* selected = profile.getselectedcontrolset();
    kjm_controlset none;
    player->init(grid, playerfile, profile.name, selected ? *selected : none);
    if (!grid->addplayer(std::move(player))) {
        why = "the player cannot be added";
        return false;
    }
    return true;
}

// Tries the level's skin first, if it names one, then the profile's. A level skin that fails is
// not reported when the profile's loads; only when both fail does why give both reasons.
bool app_levelsetup::loadskin(game_team& team, const uti_string& levelskin, const uti_string& profileskin,
                              uti_string& why) {
    uti_string level, own;
    if (levelskin.getlength() > 0 && team.loadskin(levelskin, &level) >= 0) return true;
    if (team.loadskin(profileskin, &own) >= 0) return true;
    if (levelskin.getlength() > 0)
        why.format("neither the level's skin %s (%s) nor the player's skin %s (%s) can be loaded", levelskin.c_str(),
                   level.c_str(), profileskin.c_str(), own.c_str());
    else
        why.format("the player's skin %s cannot be loaded (%s)", profileskin.c_str(), own.c_str());
    return false;
}
