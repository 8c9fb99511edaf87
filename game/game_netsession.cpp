/*
 * Each public send drops out unless the object is local and the game is a network game, then fills
 * a message and passes it to transmit. sendstate is the way to the whole board, and resend goes
 * through the same sends again, so a repeat is built from the present state and not from a stored
 * message.
 */
#include "game/game_netsession.h"
#include "engine/net/net_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"

// A manager that was set goes before the engine's. The result can still be null, which transmit
// answers with -3.
net_manager* game_netsession::getnetwork() const { return network_ ? network_ : game_getengine().net; }

// For a remote owner the points are returned unchanged for display while the score stays as it is.
int game_netsession::addscore(game_player* owner, int points) {
    if (!owner) return 0;
    if (owner->remote) return points;
    return owner->addscore(points, true);
}

bool game_netsession::sends(bool remote) { return !remote && gametype() == game_gametype_network; }

int game_netsession::transmit(const net_message& message) {
    net_manager* network = getnetwork();
    return network ? network->send(&message, -1, -1, true) : -3;
}

// Empty cells are sent too, so that they clear what the receiver has there. The caller must have
// asked sends.
void game_netsession::sendboard(const game_grid& grid) {
    net_message_game_gridspacechanged m;
    m.grid = grid.guid;
    for (int r = 0; r < grid.getrows(); ++r)
        for (int c = 0; c < grid.getcolumns(); ++c) m.addspace(grid, c, r, *grid.getcell(c, r));
    transmit(m);
}

void game_netsession::sendstate(game_grid& grid) {
    if (!sends(grid.remote)) return;
    // The board has to leave before the state, since the state may be what starts the intro on the
    // receiver.
    if (grid.state == game_gridstate_waiting) sendboard(grid);
    net_message_game_gridstatechanged m;
    m.fill(grid);
    transmit(m);
}

void game_netsession::resend() {
    for (game_grid* grid : grids()) {
        if (!grid || !sends(grid->remote)) continue;
        // For a waiting grid this repeats the board as well.
        if (grid->state == game_gridstate_finished || grid->state == game_gridstate_waiting) sendstate(*grid);
        for (auto& p : grid->players)
            if (auto* player = dynamic_cast<game_player*>(p.get())) sendscore(*player);
    }
}

void game_netsession::sendcells(game_grid& grid, const std::vector<const game_ball*>& cells) {
    if (!sends(grid.remote)) return;
    net_message_game_gridspacechanged m;
    m.grid = grid.guid; // also when no ball went in
    // Null entries are skipped. With none left the message still goes out, and makes the receiver
    // settle its copy of the grid.
    for (const game_ball* b : cells)
        if (b) m.addspace(grid, b->column, b->row, *b);
    transmit(m);
}

void game_netsession::sendscore(game_player& player) {
    if (!sends(player.remote)) return;
    net_message_game_scorechanged m;
    m.fill(player);
    transmit(m);
}

void game_netsession::sendpowerupused(game_player& player, const plat::Guid& target, int kind, int placement,
                                      int column, int timer) {
    if (!sends(player.remote)) return;
    net_message_game_powerupused m;
    m.fill(player, target, kind, placement, column, timer);
    transmit(m);
}

void game_netsession::sendpiece(game_player& player, const game_piece& piece, int which) {
    if (!sends(player.remote)) return;
    net_message_game_piecechanged m;
    m.fill(player, piece, which);
    transmit(m);
}
