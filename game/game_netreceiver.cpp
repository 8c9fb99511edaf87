/*
 * Takes one message at a time, finds its type by dynamic_cast and hands it to the private apply
 * for that type. The handler first resolves the sender's grid or player, then checks the fields,
 * and only then writes to the game. A check that fails goes through drop, which logs the reason
 * and gives the result to return. Board records need two passes, checkspace over all of them and
 * then setspace, because setspace relies on what the first pass proved.
 */
#include "game/game_netreceiver.h"
#include <memory>
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_grid.h"
#include "game/game_gridstate.h"
#include "game/game_netlookup.h"
#include "game/game_nextpieceview.h"
#include "game/game_player.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_powerupused.h"
#include "game/net_message_game_scorechanged.h"

namespace {

using space = net_message_game_gridspacechanged::space;

// Both ends belong to the range, so a high below low accepts nothing.
bool within(int v, int low, int high) { return v >= low && v <= high; }

// True for a state the game has, which is wider than what a message may set: the state handler
// goes on to accept just finished and waiting.
bool isknownstate(int state) {
    switch (state) {
    case game_gridstate_playing:
    case game_gridstate_finished:
    case game_gridstate_intro:
    case game_gridstate_paused:
    case game_gridstate_attract:
    case game_gridstate_netsetup:
    case game_gridstate_waiting: return true;
    default: return false;
    }
}

// Why a record cannot be applied to the grid, or null.
const char* checkspace(const space& s, const game_grid& grid) {
    using r = game_netreceiver;
    // This has to hold before setspace runs, since that uses the cell without a null test.
    if (!grid.getcell(s.column, s.row)) return "a cell outside the grid";
    if (!game_isknownkind(s.kind)) return "a ball kind that does not exist";
    // Offsets may point either way from the cell, so their range is symmetric; a fall speed below
    // 0 is refused.
    if (!within(s.xoffset, -r::maxoffset, r::maxoffset) || !within(s.yoffset, -r::maxoffset, r::maxoffset) ||
        !within(s.fallspeed, 0, r::maxfallspeed))
        return "a position or speed out of range";
    if (!within(s.explodecountdown, 0, r::maxcountdown) || !within(s.redrawcount, 0, r::maxredraw) ||
        !within(s.shimmerframe, 0, r::maxshimmerframe) || !within(s.poweruptimer, 0, r::maxpoweruptimer))
        return "a count out of range";
    // The record's fixed field is not among these, because setspace takes any nonzero value of it
    // as true.
    if (!within(s.locked, 0, 1) || !within(s.decoy, 0, 1) || !within(s.powerupcreated, 0, 1))
        return "a flag that is neither 0 nor 1";
    return nullptr;
}

// Overwrites one cell with a record that checkspace has passed. The owner is already looked up,
// and is null for a record that names none.
void setspace(game_grid& grid, const space& s, game_player* owner) {
    game_ball* b = grid.getcell(s.column, s.row);
    // The kinds must be compared before the new one is stored below. A record of the same kind
    // leaves the powerup object attached.
    if (b->kind != s.kind && b->powerup) {
        // Another ball arrives: the powerup object made for the old one must not act on it.
        if (b->powerup->cell == b) b->powerup->cell = nullptr;
        // The link is cut from both sides, but the object's own pointer only if it still names
        // this ball; one that points at another cell keeps it.
        b->powerup = nullptr;
    }
    b->kind = s.kind;
    b->xoffset = s.xoffset;
    b->yoffset = s.yoffset;
    b->explodecountdown = s.explodecountdown;
    b->redrawcount = s.redrawcount;
    b->shimmerframe = s.shimmerframe;
    b->locked = s.locked;
    b->fallspeed = s.fallspeed;
    b->fallrest = b->speedrest = 0; // the record's fall and countdown are whole
    b->countdownframes = {};
    b->decoy = s.decoy;
    b->fixed = s.fixed != 0;
    b->powerupcreated = s.powerupcreated;
    b->poweruptimer = s.poweruptimer;
    b->owner = owner;
    // The ball and its eight neighbours are marked for redrawing, empty ones left out. Places off
    // the board come back null: for a ball at column 0, row 0 just four of the nine exist.
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            if (game_ball* n = grid.getcell(s.column + dc, s.row + dr); n && !n->isempty()) n->markredraw();
}

} // namespace

game_netreceiver::game_netreceiver(game_netlookup& lookup) : lookup_(lookup) {}

// Each cast that succeeds picks the overload for that type, so a new kind of message needs both a
// line here and a handler.
int game_netreceiver::apply(const net_message& message) {
    try {
        if (auto* m = dynamic_cast<const net_message_game_gridspacechanged*>(&message)) return apply(*m);
        if (auto* m = dynamic_cast<const net_message_game_scorechanged*>(&message)) return apply(*m);
        if (auto* m = dynamic_cast<const net_message_game_gridstatechanged*>(&message)) return apply(*m);
        if (auto* m = dynamic_cast<const net_message_game_powerupused*>(&message)) return apply(*m);
        if (auto* m = dynamic_cast<const net_message_game_piecechanged*>(&message)) return apply(*m);
    } catch (...) {
        // Whatever a handler throws, a failed allocation for instance, ends as a dropped message
        // and does not reach the caller.
        return drop(message, "caught exception");
    }
    // Nothing is logged here, as the message may well be meant for the caller.
    return notingame;
}

// Returns the result as well as logging, so that a failed check can report and leave in one
// statement.
int game_netreceiver::drop(const net_message& m, const char* why) {
    uti_log(3, "\ngame_netreceiver::apply: dropped %s from player %d: %s.", m.getclassname().c_str(), m.getfrom(), why);
    return dropped;
}

// The tests run in this order because the later ones use the grid the first has found. On null the
// reason is already logged, so callers return dropped without calling drop again.
game_grid* game_netreceiver::sendersgrid(const net_message& m, const plat::Guid& guid) {
    game_grid* g = lookup_.findgridbyguid(guid);
    const char* why = !g                                      ? "no grid has the GUID"
                      : !g->remote                            ? "the grid is one of this machine's"
                      : lookup_.getownerid(*g) != m.getfrom() ? "the grid is not the sender's"
                                                              : nullptr;
    if (!why) return g;
    drop(m, why);
    return nullptr;
}

// The same three tests for a player, with the same promise that null has been logged.
game_player* game_netreceiver::sendersplayer(const net_message& m, const plat::Guid& guid) {
    game_player* p = lookup_.findplayerbyguid(guid);
    const char* why = !p                                      ? "no player has the GUID"
                      : !p->remote                            ? "the player is one of this machine's"
                      : lookup_.getownerid(*p) != m.getfrom() ? "the player is not the sender's"
                                                              : nullptr;
    if (!why) return p;
    drop(m, why);
    return nullptr;
}

int game_netreceiver::apply(const net_message_game_gridspacechanged& m) {
    game_grid* grid = sendersgrid(m, m.grid);
    if (!grid) return dropped;
    // Every record is checked before the first is applied: a message changes all or nothing.
    std::vector<game_player*> owners(m.spaces.size(), nullptr);
    // If the third of five records is bad, the return comes before setspace has run for the first
    // two.
    for (size_t i = 0; i < m.spaces.size(); ++i) {
        const space& s = m.spaces[i];
        if (const char* why = checkspace(s, *grid)) return drop(m, why);
        // A zero GUID means no owner and leaves the entry null. Any other must name a player of
        // the game, though not one of the sender's. The pointer is kept so that the second pass
        // cannot fail on a lookup.
        if (!s.owner.is_zero() && !(owners[i] = lookup_.findplayerbyguid(s.owner)))
            return drop(m, "no player has the owner's GUID");
    }
    // Records are written in message order, so if two name the same cell the later one stands.
    for (size_t i = 0; i < m.spaces.size(); ++i) setspace(*grid, m.spaces[i], owners[i]);
    // Gravity and matching run here as they did on the sender's machine.
    grid->settleflag = 1;
    return applied;
}

int game_netreceiver::apply(const net_message_game_scorechanged& m) {
    game_player* p = sendersplayer(m, m.player);
    if (!p) return dropped;
    // The range is symmetric: a score below zero is valid.
    if (!within(m.score, -game_player::maxscore, game_player::maxscore)) return drop(m, "a score out of range");
    p->setscore(m.score, true);
    return applied;
}

int game_netreceiver::apply(const net_message_game_gridstatechanged& m) {
    game_grid* grid = sendersgrid(m, m.grid);
    if (!grid) return dropped;
    // A number that is no state is told apart in the log from a real state, such as playing, that
    // falls through to the last branch.
    if (!isknownstate(m.state)) return drop(m, "a grid state that does not exist");
    // A grid's own computer tells that it waits, once before its game, and that its game is over.
    if (m.state == game_gridstate_finished) {
        grid->gameover(false);
    } else if (m.state == game_gridstate_waiting) {
        // A paused grid is judged by the state it was paused in, so that a pause on this machine
        // does not cost it the other's message.
        const int now = grid->state == game_gridstate_paused ? grid->savedstate : grid->state;
        // Waiting is accepted again because game_netsession::resend repeats the message; a grid
        // already past that point must not be pulled back.
        if (now != game_gridstate_netsetup && now != game_gridstate_waiting)
            return drop(m, "a grid that no longer waits to begin");
        grid->setstate(m.state);
    } else {
        return drop(m, "a grid state its computer does not send");
    }
    // Either may be what the others waited for.
    lookup_.checkallwaiting();
    return applied;
}

// The buyer must belong to the sender, but the target may be any grid of the game, this machine's
// own included, so it is looked up without the ownership tests.
int game_netreceiver::apply(const net_message_game_powerupused& m) {
    game_player* buyer = sendersplayer(m, m.player);
    if (!buyer) return dropped;
    if (!within(m.kind, game_ballkind_firstpowerup, game_ballkind_lastpowerup))
        return drop(m, "a kind that is not a powerup");
    // A kind inside the range can still have no powerup, hence the null test. The object belongs
    // to this function and is destroyed when it returns.
    std::unique_ptr<game_powerup> powerup = game_powerupfactory(m.kind);
    if (!powerup) return drop(m, "a kind without a powerup");
    game_grid* target = lookup_.findgridbyguid(m.target);
    if (!target) return drop(m, "no grid has the target's GUID");
    // The test relies on the placements being consecutive values from top to current.
    if (!within(m.placement, game_embedmode_top, game_embedmode_current))
        return drop(m, "a placement that does not exist");
    if (!within(m.timer, 0, maxtimer)) return drop(m, "a timer out of range");
    // For the top placement the column must exist in row 0 of the target.
    if (m.placement == game_embedmode_top && !target->getcell(m.column, 0))
        return drop(m, "a column outside the target grid");
    // The purchase as the buyer's machine made it; a remote buyer pays nothing here and tells
    // nobody.
    buyer->usepowerup(*powerup, m.target, m.placement, m.column, m.timer);
    return applied;
}

int game_netreceiver::apply(const net_message_game_piecechanged& m) {
    game_player* p = sendersplayer(m, m.player);
    if (!p) return dropped;
    // Bounds the size before create is asked for that many cells. Zero is allowed, for a piece
    // without cells.
    if (!within(m.width, 0, game_ballarray::maxcolumns) || !within(m.height, 0, game_ballarray::maxrows))
        return drop(m, "a piece size out of range");
    for (const auto& e : m.entries) {
        // With a width or height of 0 the range is 0..-1, so such a piece passes only without
        // entries.
        if (!within(e.column, 0, m.width - 1) || !within(e.row, 0, m.height - 1))
            return drop(m, "a ball outside the piece");
        if (!game_isknownkind(e.kind)) return drop(m, "a ball kind that does not exist");
    }
    // Any nonzero value selects the current piece, zero the next one.
    game_piece& piece = m.which ? p->getcurrentpiece() : p->getnextpiece();
    // Nothing has been touched until here: all entries are checked first, so a bad one leaves the
    // old piece whole. The entries then supply just the kinds.
    piece.create(m.width, m.height, true);
    for (const auto& e : m.entries)
        if (game_ball* b = piece.getcell(e.column, e.row)) b->kind = e.kind;
    // The window is marked for either piece; a player without one is skipped.
    if (p->nextpiecewindow) p->nextpiecewindow->markdirty();
    return applied;
}
