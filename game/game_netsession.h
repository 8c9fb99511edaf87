#pragma once
#include <vector>
#include "game/game_gridsession.h"

class net_manager;
class net_message;

// The network side of a grid's session: what a local grid and its players tell the other
// machines of a network game becomes in-game messages, sent to every other player, guaranteed.
// The team list's session derives from it (and supplies the rest of the session).
//
// Only objects of this machine send, and only in network games (game type 2); the grid and
// the player already ask so before they call, and every send asks again. When a grid starts
// waiting for the others (state 8) its whole board goes first, since each machine fills its
// grids' first rows from its own random table.
class game_netsession : public game_gridsession {
public:
    // Without a manager the engine's is used.
    explicit game_netsession(net_manager* network = nullptr) : network_(network) {}

    void setnetwork(net_manager* network) { network_ = network; }
    net_manager* getnetwork() const;

    // A ball's owner is paid on its own machine only: another machine's player changes here
    // through its score messages alone, whatever a copy of a grid explodes. The amount shown.
    int addscore(game_player* owner, int points) override;

    void sendstate(game_grid& grid) override;
    void sendcells(game_grid& grid, const std::vector<const game_ball*>& cells) override;
    void sendscore(game_player& player) override;
    void sendpowerupused(game_player& player, const plat::Guid& target, int kind, int placement, int column,
                         int timer) override;
    void sendpiece(game_player& player, const game_piece& piece, int which) override;

    // Tells the others again how this machine's grids ended or wait and what its players scored.
    // Messages go through the session's host, so what was on its way when the host went is lost;
    // the others take the repeat as they took the first.
    void resend();

protected:
    // Every send ends here: from the first local player to everyone, guaranteed. The network
    // manager's result.
    virtual int transmit(const net_message& message);

private:
    bool sends(bool remote);
    void sendboard(const game_grid& grid);

    net_manager* network_;
};
