#pragma once

// The slots of a team's sound table, by the resource key each is loaded from. The slots without
// a key are never loaded, so playing them is silent.
enum game_soundslot : int {
    game_soundslot_pieceexplo = 1,      // "Piece Explo"
    game_soundslot_piecedrop = 2,       // "Piece Drop"
    game_soundslot_piecerotate = 3,     // "Piece Rotate"
    game_soundslot_piecehorzmove = 4,   // "Piece Horz Move"
    game_soundslot_cannotafford = 5,    // a powerup the player cannot pay for
    game_soundslot_placed = 6,          // "Voice: Placed"
    game_soundslot_diffused = 7,        // "Voice: Diffused"
    game_soundslot_activated = 8,       // "Voice: Activated"
    game_soundslot_decoy = 9,           // "Voice: Decoy"
    game_soundslot_ready = 10,          // "Voice: Ready"
    game_soundslot_begin = 11,          // "Voice: Begin"
    game_soundslot_engaged = 12,        // "Voice: Engaged"
    game_soundslot_cancelled = 13,      // "Voice: Cancelled"
    game_soundslot_paused = 14,         // "Voice: Paused"
    game_soundslot_gameover = 15,       // "Voice: Game Over"
    game_soundslot_speedincreased = 16, // "Voice: Speed Increased"
    game_soundslot_speeddecreased = 17, // "Voice: Speed Decreased"
    game_soundslot_firstchain = 18,     // a chain ends at level 1; one slot a level up to
    game_soundslot_lastchain = 22,      // chain level 5 and above
    game_soundslot_gamecomplete = 23,   // "Voice: Game Complete"
    game_soundslot_resumed = 24,        // the game resumed from the menu
    game_soundslot_chatline = 25,       // "Chat Line"
    game_soundslot_count = 33,
};
