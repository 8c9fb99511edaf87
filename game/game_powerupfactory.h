#pragma once
#include <memory>
#include "game/game_powerup.h"

// A new powerup of the class of a kind 100..124, every field 0; null for any other kind (the
// Speeder and Slower balls, 125 and 126, have no powerup and stay inert).
std::unique_ptr<game_powerup> game_powerupfactory(int kind);
