#pragma once
// What the scripts of the multiplayer runs click and wait for, on the 800 x 600 screen.
#include <string>
#include <vector>

namespace mp_test {

inline const char* const settled = "wait 4\nsettle 10\n";
inline const char* const multiplayer = "mouse click 680 144\nsettle 10\n";
// The connection dialog: its second row (the loopback provider), OK.
inline const char* const loopbackrow = "mouse click 400 266\n";
inline const char* const connectionok = "mouse click 450 397\nsettle 10\n";
// The sessions dialog: its first row, Join, Host.
inline const char* const firstsession = "mouse click 357 217\n";
inline const char* const joinbutton = "mouse click 325 425\n";
inline const char* const hostbutton = "mouse click 429 425\n";
// The host dialog's Host.
inline const char* const hostok = "mouse click 425 361\n";
// Team configuration: New team (for the selected player), the new-team dialog's Create, the
// chat line.
inline const char* const newteam = "mouse click 648 360\nsettle 10\n";
inline const char* const createteam = "mouse click 409 321\nsettle 10\n";
inline const char* const chatline = "mouse click 308 572\n";
// Ready, once the players of the others named are on this computer's list. A computer's team,
// grid and player come in messages of their own, the player last, and Ready with fewer than two
// players answers with a box and sets no flag.
inline const char* const readybutton = "mouse click 700 528\n";
inline std::string readywith(const std::vector<std::string>& players) {
    std::string s;
    for (const std::string& p : players) s += "waitlog Player \"" + p + "\" added to team within 60\n";
    return s + readybutton;
}
inline const char* const reachedconfig = "waitlog state_titlescreen::gototeamconfig within 30\nsettle 10\n";
inline const char* const gamestarted = "waitlog state_game::init():  Entered... within 60\n";
inline const char* const resultsshown = "waitlog state_closure::init():  Entered... within 120\n";

} // namespace mp_test
