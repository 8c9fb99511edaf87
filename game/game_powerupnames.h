#pragma once

// The name and the description of a ball kind, as the shop, the statistics and the status lines
// show them: named kinds are 97 and 100..131; any other kind gives an empty text.
const char* game_powerupname(int kind);
const char* game_powerupdescription(int kind);
