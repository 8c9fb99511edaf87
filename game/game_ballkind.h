#pragma once
#include <cstdint>

// The kind of ball a cell holds. Stored, drawn and sent as a plain int32, so a cell may carry a
// code outside this list (from a file or a peer); the helpers below treat such codes as inert.
enum game_ballkind : int32_t {
    game_ballkind_empty = 0,
    game_ballkind_firstcolour = 1,
    game_ballkind_lastcolour = 7,
    game_ballkind_exit = 97,
    game_ballkind_black = 98,
    game_ballkind_wildcard = 99,
    game_ballkind_firstpowerup = 100,
    game_ballkind_bomb = 100,
    game_ballkind_gunk = 101,
    game_ballkind_scoreup = 102,   // Bonuser
    game_ballkind_scoredown = 103, // Docker
    game_ballkind_shiftup = 104,
    game_ballkind_shiftdown = 105,
    game_ballkind_shiftleft = 106,
    game_ballkind_shiftright = 107,
    game_ballkind_pwrwildcard = 108,
    game_ballkind_sloth = 109,
    game_ballkind_laser = 110,
    game_ballkind_pause = 111,
    game_ballkind_superpause = 112,
    game_ballkind_hyper = 113,
    game_ballkind_jackhammer = 114,
    game_ballkind_sluggish = 115,
    game_ballkind_locker = 116,
    game_ballkind_rejector = 117,
    game_ballkind_mutator = 118,
    game_ballkind_creator = 119,
    game_ballkind_vaporizer = 120,
    game_ballkind_homogenizer = 121,
    game_ballkind_duplicator = 122,
    game_ballkind_pwrblocker = 123,
    game_ballkind_blockerrow = 124,
    game_ballkind_lastpowerup = 124,
    game_ballkind_speeder = 125,
    game_ballkind_slower = 126,
    game_ballkind_rndpwr = 127,
    game_ballkind_rndbpwr = 128,
    game_ballkind_rndmpwr = 129,
    game_ballkind_rndpiece = 130,
    game_ballkind_rndporp = 131,
};

// Most colours a grid can show: there are images for kinds 1..7 only.
constexpr int game_maxcolours = 7;

// A ball colour 1..7.
constexpr bool game_iscolour(int kind) { return kind >= game_ballkind_firstcolour && kind <= game_ballkind_lastcolour; }

// A plain ball: a colour, an exit space, a black ball or a wildcard. Only these throw shrapnel.
constexpr bool game_isplainball(int kind) {
    return game_iscolour(kind) || kind == game_ballkind_exit || kind == game_ballkind_black ||
           kind == game_ballkind_wildcard;
}

// Kinds 100 and above: powerups, the two inert named kinds and the level placeholders.
constexpr bool game_ispowerupkind(int kind) { return kind >= game_ballkind_firstpowerup; }

// A code of this list: empty, a colour, or 97..131. What a peer's message may put in a cell.
constexpr bool game_isknownkind(int kind) {
    return (kind >= game_ballkind_empty && kind <= game_ballkind_lastcolour) ||
           (kind >= game_ballkind_exit && kind <= game_ballkind_rndporp);
}

// Kinds 127..131, replaced when a level or piece is resolved.
constexpr bool game_isplaceholder(int kind) { return kind >= game_ballkind_rndpwr && kind <= game_ballkind_rndporp; }

// The number of colours a rules value stands for, brought into the range the game can draw.
constexpr int game_clampcolours(int colours) {
    return colours < 1 ? 1 : (colours > game_maxcolours ? game_maxcolours : colours);
}

// How a placed or embedded ball is held in a cell: the Wildcard and Blocker powerups are plain
// wildcard and black balls once they are in play.
constexpr int game_embeddedkind(int kind) {
    if (kind == game_ballkind_pwrwildcard) return game_ballkind_wildcard;
    if (kind == game_ballkind_pwrblocker) return game_ballkind_black;
    return kind;
}
