#pragma once

class game_grid;
class game_netlookup;
class game_player;
class net_message;
class net_message_game_gridspacechanged;
class net_message_game_gridstatechanged;
class net_message_game_piecechanged;
class net_message_game_powerupused;
class net_message_game_scorechanged;
namespace plat {
struct Guid;
}

// Applies the in-game messages of other machines to this machine's copies of their grids and
// players, on the main thread. Messages come from other computers, so every field is checked
// before anything is changed: the grids and players named must exist and, where the message
// changes them, be copies of objects of the sending machine; cells lie inside the grid, kinds
// exist, states are those a grid's own computer sends, and scores and counts stay within
// bounds. A message that fails is dropped as a whole, with a log line, and the game goes on.
class game_netreceiver {
public:
    enum result {
        applied = 0,
        notingame = 1, // not an in-game message: chat and the session's messages are the caller's
        dropped = -1,
    };

    // Limits of the values a cell record may carry; whatever a game makes stays far inside them.
    static constexpr int maxoffset = 1000000; // 1000 cells
    static constexpr int maxfallspeed = 1000000;
    static constexpr int maxcountdown = 100000; // frames
    static constexpr int maxredraw = 255;
    static constexpr int maxshimmerframe = 100000;
    static constexpr int maxpoweruptimer = 100000;
    // The shop's delay timer runs from 0 to 120 seconds.
    static constexpr int maxtimer = 120;

    explicit game_netreceiver(game_netlookup& lookup);

    int apply(const net_message& message);

private:
    int apply(const net_message_game_gridspacechanged& m);
    int apply(const net_message_game_scorechanged& m);
    int apply(const net_message_game_gridstatechanged& m);
    int apply(const net_message_game_powerupused& m);
    int apply(const net_message_game_piecechanged& m);

    // The copy of a grid or player of the message's sender, or null after the drop's log line.
    game_grid* sendersgrid(const net_message& m, const plat::Guid& guid);
    game_player* sendersplayer(const net_message& m, const plat::Guid& guid);
    int drop(const net_message& m, const char* why);

    game_netlookup& lookup_;
};
