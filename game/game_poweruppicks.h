#pragma once

class game_rules;

// The random pickers that turn level placeholders into powerup kinds. Each takes exactly one
// draw from the rules' shared table, so that peers with the same rules pick alike. The lists
// are the game's own and do not follow the powerups' alignments; kinds 117..122 never come up.
int game_pickanypowerup(game_rules& rules);
int game_pickbenevolentpowerup(game_rules& rules);
int game_pickmalevolentpowerup(game_rules& rules);
