#pragma once
#include "engine/uti/uti_string.h"

class game_teamlist;
class net_manager;
class net_message_closure_stats;

// The closure statistics of a network game: each computer sends the final results of its own
// players to every other computer, and takes what the others send into its copies of their
// players, so that every results screen can fill in every row.
class closure_statsexchange {
public:
    enum result { applied = 0, dropped = -1 };

    // One message for each of this computer's players (its result, and the portrait its player
    // file names), to everyone, guaranteed; nothing is sent without a chosen service provider.
    // The number of messages sent.
    static int sendlocalresults(const game_teamlist& teams, net_manager* network);

    // The result of a copy of another computer's player becomes the one its computer sent (the
    // scenario name stays as it was), and the portrait the message names is handed out. The
    // player must be a copy of a player of the sending computer, the portrait the bare name of a
    // sprite, and its scores ones a player can have; otherwise nothing changes and the message
    // is dropped with a log line.
    static int apply(game_teamlist& teams, const net_message_closure_stats& message, uti_string* portrait = nullptr);
};
