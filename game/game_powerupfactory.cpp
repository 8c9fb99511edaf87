/*
 * Turns a ball kind into a new powerup object through a table of maker functions indexed by kind.
 * game_powerupfactory() does the lookup and gives null outside the table; game_powerupchosen()
 * wraps it for a player's purchase and tells the chooser when a named kind yields nothing. The
 * caller owns what either returns.
 */
#include "game/game_powerupfactory.h"
#include <iterator>
#include "game/game_grid.h"
#include "game/game_powerupnames.h"
#include "game/game_powerup_bomb.h"
#include "game/game_powerup_gunk.h"
#include "game/game_powerup_scoreup.h"
#include "game/game_powerup_scoredown.h"
#include "game/game_powerup_shiftup.h"
#include "game/game_powerup_shiftdown.h"
#include "game/game_powerup_shiftleft.h"
#include "game/game_powerup_shiftright.h"
#include "game/game_powerup_wildcard.h"
#include "game/game_powerup_sloth.h"
#include "game/game_powerup_laser.h"
#include "game/game_powerup_pause.h"
#include "game/game_powerup_superpause.h"
#include "game/game_powerup_hyper.h"
#include "game/game_powerup_jackhammer.h"
#include "game/game_powerup_sluggish.h"
#include "game/game_powerup_locker.h"
#include "game/game_powerup_rejector.h"
#include "game/game_powerup_mutator.h"
#include "game/game_powerup_creator.h"
#include "game/game_powerup_vaporizer.h"
#include "game/game_powerup_homogenizer.h"
#include "game/game_powerup_duplicator.h"
#include "game/game_powerup_blocker.h"
#include "game/game_powerup_blockerrow.h"

namespace {

// One instance per powerup class gives the makers a common signature, so that plain function
// pointers can stand in the table.
template <class T>
std::unique_ptr<game_powerup> make() {
    return std::make_unique<T>();
}

using maker = std::unique_ptr<game_powerup> (*)();

// In kind order from 100.
constexpr maker makers[] = {
    make<game_powerup_bomb>,        make<game_powerup_gunk>,       make<game_powerup_scoreup>,
    make<game_powerup_scoredown>,   make<game_powerup_shiftup>,    make<game_powerup_shiftdown>,
    make<game_powerup_shiftleft>,   make<game_powerup_shiftright>, make<game_powerup_wildcard>,
    make<game_powerup_sloth>,       make<game_powerup_laser>,      make<game_powerup_pause>,
    make<game_powerup_superpause>,  make<game_powerup_hyper>,      make<game_powerup_jackhammer>,
    make<game_powerup_sluggish>,    make<game_powerup_locker>,     make<game_powerup_rejector>,
    make<game_powerup_mutator>,     make<game_powerup_creator>,    make<game_powerup_vaporizer>,
    make<game_powerup_homogenizer>, make<game_powerup_duplicator>, make<game_powerup_blocker>,
    make<game_powerup_blockerrow>,
};
// Checks only the number of entries: two entries swapped would still compile and make the wrong
// powerup, so the order must be kept by hand.
static_assert(std::size(makers) == game_ballkind_lastpowerup - game_ballkind_firstpowerup + 1);

} // namespace

std::unique_ptr<game_powerup> game_powerupfactory(int kind) {
    // Kind 112 gives index 12, the super pause; kind 125 gives 25, one past the end, and so null.
    const int i = kind - game_ballkind_firstpowerup;
    if (i < 0 || i >= static_cast<int>(std::size(makers))) return nullptr;
    return makers[i]();
}

std::unique_ptr<game_powerup> game_powerupchosen(int kind, game_grid* chooser) {
    std::unique_ptr<game_powerup> powerup = game_powerupfactory(kind);
    // A kind without a name, such as 98, gives null with no message, and so does a null chooser.
    if (!powerup && chooser && game_powerupname(kind)[0] != 0) {
        uti_string said;
        said.format("%s has no effect here.", game_powerupname(kind));
        chooser->addmessageline(said);
    }
    return powerup;
}
