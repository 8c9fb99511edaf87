#pragma once

class game_team;
class gui_fancywindow;

// The window in the style of the team's skin, that of the skin's score window, so that a
// window shown over a game's desktop looks as the game's own windows do. False, the style as it
// was, when the team has no skin loaded or the skin's pack does not read (logged).
bool app_takeskinstyle(gui_fancywindow& window, game_team* team);
