#pragma once

// The ids of the in-game messages on the wire (the frame's first uint32).
enum game_netmessageid : int {
    game_netmessageid_gridspacechanged = 4196,
    game_netmessageid_scorechanged = 4197,
    game_netmessageid_gridstatechanged = 4198,
    game_netmessageid_powerupused = 4199,
    game_netmessageid_piecechanged = 4200,
};
