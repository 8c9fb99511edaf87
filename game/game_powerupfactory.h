#pragma once
#include <memory>
#include "game/game_powerup.h"

class game_grid;

// A new powerup of the class of a kind 100..124, every field 0; null for any other kind (the
// Speeder and Slower balls, 125 and 126, have no powerup and stay inert).
std::unique_ptr<game_powerup> game_powerupfactory(int kind);

// The powerup a player's choice of a kind buys: the factory's, or for a kind offered without
// one (Speeder, Slower) null, and the chooser's grid says on a message line that it has no
// effect, so that a choice is never silently dropped.
std::unique_ptr<game_powerup> game_powerupchosen(int kind, game_grid* chooser);
