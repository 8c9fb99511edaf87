/*
 * Runs one player frame by frame: update takes the controls, real or made up for the computer, and
 * hands them to the shop or to the falling piece. newpiece starts a piece above the grid,
 * moveandfall slides, turns and lowers it, and land copies it into the grid and pays for it.
 * Purchases go from the shop pages through usepowerup to place. The grid given by attach is the
 * link to the rules, the shop and the session with its ranks, other grids and network messages;
 * update does nothing before it is set. On a remote copy of a player the score, piece and purchase
 * messages are not sent again.
 */
#include "game/game_player.h"
#include <algorithm>
#include <cstdint>
#include <iterator>
#include "engine/kjm/kjm_control.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridsession.h"
#include "game/game_motion.h"
#include "game/game_nextpieceview.h"
#include "game/game_powerup.h"
#include "game/game_powerupshop.h"
#include "game/game_soundslot.h"
#include "platform/core/clock.h"

namespace {

constexpr int landingframes = 3;
// The last speed level. fallrate clamps to it, and land stops there, so the threshold of the level
// after it is not looked up.
constexpr int toplevel = game_rules::speedlevels - 1;
// A slide over one cell, 1000 units, takes 200 ms.
constexpr int slidespeed = 5; // 1/1000 cell per ms
// The turn animation's speed, in turns a second.
constexpr double turnspeed = 2;
// From 270 the angle has 90 degrees left to a full turn, about 125 ms at 720 degrees a second.
constexpr int turnedangle = 270; // the turn animation starts here and runs to 0
// The computer presses OK in the shop only with a score above this; exactly 500 is not enough.
constexpr int computerbudget = 500;

// Indexed by the action number, so the order has to follow the game_controlaction values.
const char* const actionnames[game_controlaction_count] = {"Move Up",   "Move Left", "Move Right", "Move Down",
                                                           "OK/Rotate", "Cancel",    "Pwrup Sel"};

// For counters summed in 64 bits: they stop at the 32-bit limit instead of wrapping.
int32_t saturate(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }
// The bound is the same on both sides of zero, so a score may be negative.
int32_t boundscore(long long v) {
    return static_cast<int32_t>(std::clamp<long long>(v, -game_player::maxscore, game_player::maxscore));
}

// Rounds towards minus infinity, so that a remainder is never negative.
long long floordiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The clock of play time, in whole seconds.
int32_t clocksecond() { return static_cast<int32_t>(plat::ticks() / 1000); }

// A game without a team list around it.
game_gridsession& playernosession() {
    // Made on first use and shared by the players that have no grid, so session() has something to
    // return for them.
    static game_gridsession session;
    return session;
}

} // namespace

// An empty text, not null, for a number outside the actions.
const char* game_controlactionname(int action) {
    return action >= 0 && action < game_controlaction_count ? actionnames[action] : "";
}

game_player::game_player() : guid(plat::create_guid()) {
    for (int i = 0; i < game_controlaction_count; ++i) controlindex[i] = i;
    reset();
}

game_player::~game_player() { uti_log(4, "\ndestroying player..."); }

// Starts the counts of a new game. The grid, name, controls and guid stay as they are.
void game_player::reset() {
    computertarget = -1;
    state = game_playerstate_waiting;
    speedlevel = 0;
    std::fill(std::begin(shopedges), std::end(shopedges), 0);
    teamrank = 0;
    result.score = 0;
    result.startingscore = 0;
    result.rank = 0;
    result.benevolentused = 0;
    result.malevolentused = 0;
    result.otherused = 0;
    result.pointsspent = 0;
    result.piecesdropped = 0;
    // Try again is a game of its own: the first one's time does not run on into it.
    result.totalairtime = 0;
    result.hours = result.minutes = result.seconds = 0;
    // Switched off without stopclock, which would add the time since gamestart to the zeros just
    // set.
    clockrunning = 0;
    result.ballsplaced = 0;
    result.highestlevel = 0;
    result.startinglevel = 0;
    result.startingrowsfilled = 0;
    currentpiece.create(3, 3, true);
    nextpiece.create(3, 3, false);
}

void game_player::attach(game_grid* g) {
    grid = g;
    // A drop control already held when the player joins has to be released before it acts.
    droparmed = 0;
    result.score = 0;
    name = "";
    controlset.clear();
    controlset.setmanager(game_getengine().kjm);
    state = game_playerstate_waiting;
    if (nextpiecewindow) nextpiecewindow->setplayer(this);
}

int game_player::init(game_grid* g, const uti_string& path, const uti_string& playername,
                      const kjm_controlset& controls) {
    // Goes first because it empties the name and the control set that are filled below.
    attach(g);
    name = playername;
    playerfile = path;
    controlset.setname(controls.getname());
    controlset.copyfrom(controls);
    for (int i = 0; i < game_controlaction_count; ++i) controlindex[i] = i;
    return 0;
}

void game_player::setnextpiecewindow(std::unique_ptr<game_nextpieceview> window) {
    nextpiecewindow = std::move(window);
    // attach does the same for a window that is already there, so the window and the grid may come
    // in either order.
    if (nextpiecewindow) nextpiecewindow->setplayer(this);
}

// ---- the frame ----

int game_player::update(bool computer, int frametime) {
    if (!grid) return -1;
    controlset.refresh();
    controls in = computer ? computerinput() : readcontrols();

    // The drop acts only once the control has been seen released since the last landing.
    if (!in.drop)
        droparmed = 1;
    else if (!droparmed)
        in.drop = false;

    if (grid->exitflag) {
        grid->gameover(true, game_endcause_exit);
        return 0;
    }
    // Looks at the real control set, not at the computer's input, so the computer's own turns do
    // not end the demonstration.
    if (computer && pressed(game_controlaction_rotate)) {
        // Someone takes over the demonstration.
        grid->applyenvironment(true);
        grid->setstate(game_gridstate_intro);
    }
    // Works with values read before the shop may change hands here. The frame that opens the shop
    // for a human player therefore passes its shop controls as off, which arms their edges for the
    // next frame.
    shophandover(in);

    if (currentpiece.angle != 0) {
        currentpiece.turnangle(turnspeed, false, frametime);
        // The angle does not wrap here, so the end of the turn has to be caught: from 359 up it
        // counts as complete. setangle also drops the carried part of a degree.
        if (currentpiece.angle >= 359 || currentpiece.angle < 0) currentpiece.setangle(0);
    }
    if (state == game_playerstate_falling) moveandfall(in, frametime);
    // Comes after the fall, so a new piece first moves in the next frame. Waiting for the grid to
    // be still keeps it from starting above balls that are on the move.
    if (state == game_playerstate_waiting && grid->isstill(true)) newpiece();
    return 0;
}

bool game_player::pressed(int action) const {
    // A bad action number or a missing control reads as not pressed.
    if (action < 0 || action >= game_controlaction_count) return false;
    const kjm_control* c = controlset.getcontrol(controlindex[action]);
    return c && c->getvalue() != 0;
}

game_player::controls game_player::readcontrols() const {
    controls in;
    // The same controls serve either the piece or the shop. While this player has the shop, the
    // piece gets no steering but goes on falling, and the drop reads as released.
    if (grid->shopplayer != this) {
        in.left = pressed(game_controlaction_left);
        in.right = pressed(game_controlaction_right);
        in.drop = pressed(game_controlaction_down);
        in.rotate = pressed(game_controlaction_rotate) || pressed(game_controlaction_cancel);
    } else {
        in.shopleft = pressed(game_controlaction_left);
        in.shopright = pressed(game_controlaction_right);
        in.shopup = pressed(game_controlaction_up);
        in.shopdown = pressed(game_controlaction_down);
        in.shopok = pressed(game_controlaction_rotate);
        in.shopcancel = pressed(game_controlaction_cancel);
    }
    in.select = pressed(game_controlaction_select);
    return in;
}

void game_player::shophandover(const controls& in) {
    // One player at a time has a grid's shop. While another holds it, select does nothing here,
    // and it becomes free when the holder lets go.
    if (in.select && !grid->shopplayer) grid->shopplayer = this;
    if (grid->shopplayer != this) return;
    if (!in.select) grid->shopplayer = nullptr; // this frame's values still go to the shop
    const int page = grid->getshop().getpage();
    if (page == game_powerupshop::page_icons)
        shopinput(in.shopup, in.shopdown, in.shopleft, in.shopright, in.shopok, in.shopcancel);
    else if (page == game_powerupshop::page_options)
        optionsinput(in.shopup, in.shopdown, in.shopleft, in.shopright, in.shopok, in.shopcancel);
}

bool game_player::active(int kind) const { return grid && grid->haspowerup(kind); }

// The fall's speed this frame, in 1/falldivisor thousandth of a row a ms: the level's speed,
// halved by Sloth and doubled by Hyper; a creep while Pause holds the piece or the grid's balls
// still move.
long long game_player::fallrate() const {
    // This is 2, so a speed of 501 thousandths of a row a second gives a rate of 1002, which Sloth
    // halves to 501 without a remainder.
    constexpr long long pertosecond = game_piece::falldivisor / 1000; // speeds are a second's
    // Tested before the other powerups, so Hyper and Sloth do not change the creep.
    if (active(game_ballkind_pause) || active(game_ballkind_superpause) || !grid->isstill(true))
        return pertosecond * creepspeed;
    long long rate = pertosecond * grid->rules.getfallspeed(std::clamp<int>(speedlevel, 0, toplevel));
    // The rate is even before the halving, so Sloth and Hyper together give back exactly the
    // level's speed.
    if (active(game_ballkind_sloth)) rate /= 2;
    if (active(game_ballkind_hyper)) rate *= 2;
    return rate;
}

void game_player::moveandfall(const controls& in, int frametime) {
    // The order is slide, turn, fall, with a collision test after each. A slide or a turn that
    // collides is taken back, so a collision after the fall comes from the fall and means landing.
    game_piece& piece = currentpiece;
    const bool sluggish = active(game_ballkind_sluggish);

    // Sluggish lets a move through by a chance of 1 in 10 each reference frame.
    if (piece.targetx == piece.x && (in.left || in.right) && (!sluggish || game_chance(grid->getframes(), 10, 1))) {
        // With both controls held, left is assigned last and wins. The target is one column away,
        // and no other is accepted until the piece has reached it.
        if (in.right) piece.targetx = saturate(piece.x + 1000LL);
        if (in.left) piece.targetx = saturate(piece.x - 1000LL);
    }
    // Taken before the slide, so a piece that reaches its column in this frame still counts as
    // moving and can land in the next one at the earliest.
    bool moving = piece.targetx != piece.x;
    const int32_t oldx = piece.x;
    piece.slide(slidespeed, frametime);
    if (piece.collides(grid)) {
        moving = false;
        // Back to a whole column: a slide from 3000 that is blocked at 3080 ends at 3000. With
        // moving off, the piece may land in this same frame.
        piece.x = piece.targetx = oldx / 1000 * 1000;
        // The rest belonged to the slide just given up and must not lengthen the next one.
        piece.sliderest = 0;
    }
    piece.dropping = in.drop && !sluggish;

    if (in.rotate) {
        if (rotatearmed && !active(game_ballkind_locker)) {
            // The cells turn at once and are tested in the new position; the angle only lets the
            // picture catch up.
            piece.rotate();
            piece.setangle(turnedangle);
            if (piece.collides(grid)) {
                // There is only a clockwise turn, so three more complete the circle and restore
                // the old arrangement.
                for (int i = 0; i < 3; ++i) piece.rotate();
                piece.setangle(0);
            }
            playsound(game_soundslot_piecerotate);
        }
        // Used up even when Locker or a collision refused the turn: one press makes one attempt,
        // and holding the control does not repeat it.
        rotatearmed = 0;
    } else {
        rotatearmed = 1;
    }

    // Kept so that a fall during an unfinished slide can be undone below.
    const int32_t oldy = piece.y, oldrest = piece.fallrest;
    long long fall = game_carry(fallrate() * std::max(frametime, 0), game_piece::falldivisor, piece.fallrest);
    // The fast drop counts at least one ms, so it adds its distance even in a frame of 0 ms, when
    // the normal fall adds nothing.
    if (piece.dropping) fall += static_cast<long long>(grid->rules.fastdropspeed) * std::max(frametime, 1);
    const bool collided = piece.fall(grid, fall);

    const bool empty = piece.countballs() == 0;
    // A piece without balls goes on to land without touching anything, so the player is not held
    // up by it.
    if (!empty && !collided) return;
    if (moving) {
        // It lands once its slide is over: the frame's fall did not happen.
        piece.y = piece.targety = oldy;
        // The rest goes back together with the row; otherwise the part of a unit from the undone
        // fall would be counted again.
        piece.fallrest = oldrest;
        return;
    }
    land();
}

void game_player::land() {
    game_piece& piece = currentpiece;
    // Counted before place, which empties the piece.
    const int balls = piece.countballs();
    result.ballsplaced = saturate(static_cast<long long>(result.ballsplaced) + balls);
    piece.place(grid);
    // Placing a piece that sticks out ends the game, this player's included: it stays finished.
    if (state == game_playerstate_finished) return;
    // Set only after the check above, since it would overwrite the finished state.
    state = game_playerstate_landed;
    landingcountdown = landingframes;
    if (balls == 0) return; // a rejected piece: nothing to count or pay
    droparmed = 0;
    ++result.piecesdropped;
    // Counts the pieces of all players on the grid, for the limit that newpiece checks; the level
    // below goes by this player's own count.
    ++grid->piecesplaced;
    // The level rises by at most one for each landed piece, even if the count has passed several
    // thresholds.
    if (speedlevel < toplevel && result.piecesdropped >= grid->rules.getlevelthreshold(speedlevel + 1)) {
        ++speedlevel;
        // The summary's highest level follows the level as it rises.
        result.highestlevel = std::max(result.highestlevel, speedlevel);
        playsound(game_soundslot_speedincreased);
        say("Speed level increased!");
    }
    const int airtime = piece.elapsed(grid->clock / 1000);
    // A quick landing pays more: after 3 seconds 7 points, after 9 or more 1 point.
    const int points = std::max(10 - airtime, 1);
    result.totalairtime = saturate(static_cast<long long>(result.totalairtime) + airtime);
    const int added = addscore(points, true);
    // Shows what addscore really changed, with doubling, halving and the bound applied, one cell
    // in from the piece's top-left corner.
    grid->addfloatingscore(piece.x / 1000 + 1, piece.y / 1000 + 1, 0, 0, added);
}

void game_player::newpiece() {
    // Set before the limit is checked, so that it does not overwrite the state that gameover
    // leaves.
    state = game_playerstate_falling;
    // A limit of 0 or less means no limit.
    if (grid->rules.piecelimit > 0 && grid->piecesplaced >= grid->rules.piecelimit) {
        grid->gameover(false, game_endcause_pieces);
        return; // the player is finished: no piece comes any more
    }
    currentpiece.images = nextpiece.images = grid->images;
    grid->dropstep(*this);

    if (nextpiece.getcolumns() > 0 && nextpiece.getrows() > 0) {
        currentpiece.copyfrom(nextpiece);
    } else {
        currentpiece.create(3, 3, true);
    }
    currentpiece.images = grid->images;
    currentpiece.dropping = 0;
    currentpiece.setangle(0);
    currentpiece.clearrests();
    // The air time that land pays for counts from this second.
    currentpiece.settimebase(grid->clock / 1000);

    const int width = grid->getcolumns();
    const int players = static_cast<int>(grid->players.size());
    // A single player starts near the middle: column 4 on a grid 10 wide.
    int column = width / 2 - 1;
    if (players > 1) {
        // Several players are spread evenly: on a grid 10 wide with two players a slot is 3, and
        // they start at columns 3 and 6. A player the grid does not find gets the first place.
        const int slot = std::max(width / (players + 1), 1);
        column = (std::max(grid->findplayer(this), 0) + 1) * slot;
    }
    // The lower bound is applied last, so a grid hardly wider than the piece gives column 0 and
    // not a negative one.
    column = std::max(std::min(column, width - currentpiece.getcolumns() - 1), 0);
    currentpiece.x = currentpiece.targetx = column * 1000;
    // Puts the lowest ball just above the grid: with its lowest ball in row 1 the piece starts at
    // -2000, and that ball is at -1000.
    currentpiece.y = currentpiece.targety = -(currentpiece.lowestrow() + 1) * 1000;

    CLevelBallGrid next;
    grid->rules.playerorder.getnextpiece(next, false);
    nextpiece.setfromlevelgrid(next, this, false);
    nextpiece.images = grid->images;
    // Peers get the piece from the machine that plays it; a remote copy must not send it back.
    if (!remote && session()->gametype() == game_gametype_network) session()->sendpiece(*this, nextpiece, 0);
    if (nextpiecewindow) nextpiecewindow->markdirty();
    // Makes computerinput choose a column for the new piece.
    computertarget = -1;
}

// ---- score and state ----

int game_player::addscore(int points, bool rerank) {
    long long p = points;
    if (grid) {
        // Negative points change too, so a price of 100 costs 200 under Bonuser. Doubling comes
        // first, so both together cancel exactly: 7 becomes 14 and 7 again. Docker alone turns 1
        // point into 0.
        if (grid->haspowerup(game_ballkind_scoreup)) p *= 2;
        if (grid->haspowerup(game_ballkind_scoredown)) p /= 2;
    }
    const int32_t before = result.score;
    result.score = boundscore(static_cast<long long>(before) + p);
    if (rerank) session()->recalcranks();
    if (!remote && session()->gametype() == game_gametype_network) session()->sendscore(*this);
    // Less than asked when the score stopped at its bound; both lie within the bounds, so the
    // difference fits.
    return result.score - before;
}

void game_player::setscore(int score, bool rerank) {
    // Sets the score as given, within the bounds: no powerup changes it and nothing is sent to
    // peers.
    result.score = boundscore(score);
    if (rerank) session()->recalcranks();
}

void game_player::setstate(int s) {
    state = s;
    // Finishing has to come through here and not by assigning state, or the clock would run on and
    // the pieces would stay.
    if (s == game_playerstate_finished) stopclock();
}

void game_player::stopclock() {
    if (clockrunning) {
        // Once a game: the grid's end, the menu's quit and state 3 all stop it.
        clockrunning = 0;
        // Adds the time since fillresult to the time already stored: 50 stored seconds and 75 new
        // ones make 125, so 2 minutes are carried and 5 seconds stay. Rounding down keeps the
        // seconds within 0 to 59 even if the difference is negative.
        long long s = static_cast<long long>(result.seconds) + (clocksecond() - gamestart);
        long long m = result.minutes + floordiv(s, 60);
        s -= floordiv(s, 60) * 60;
        const long long h = result.hours + floordiv(m, 60);
        m -= floordiv(m, 60) * 60;
        result.seconds = static_cast<int32_t>(s);
        result.minutes = static_cast<int32_t>(m);
        result.hours = saturate(h);
    }
    // Done even when the clock had already stopped.
    currentpiece.clear();
    nextpiece.clear();
}

void game_player::fillresult() {
    // Takes the starting values from the present ones, so the level and score of the new game must
    // be set before this is called. It also starts the clock that stopclock ends.
    result.startinglevel = speedlevel;
    if (grid) result.setrules(grid->rules);
    result.totalplayers = countplayers();
    gamestart = clocksecond();
    clockrunning = 1;
    result.gametype = session()->gametype();
    result.startingscore = result.score;
    result.highestlevel = result.startinglevel;
    result.endcause = game_endcause_none;
}

// ---- the team list through the grid ----

game_gridsession* game_player::session() const { return grid ? &grid->getsession() : &playernosession(); }

game_grid* game_player::findgrid(const plat::Guid& id) const {
    for (game_grid* g : session()->grids())
        if (g && g->guid == id) return g;
    // The player's own grid is found even when the session does not list it; an unknown id gives
    // null.
    return grid && grid->guid == id ? grid : nullptr;
}

int game_player::countplayers() const {
    int n = 0;
    for (const game_grid* g : session()->grids())
        if (g) n += static_cast<int>(g->players.size());
    // With no players in the session's grids, those of the player's own grid count.
    if (n == 0 && grid) n = static_cast<int>(grid->players.size());
    return n;
}

void game_player::playsound(int slot) const {
    if (grid) grid->playsound(slot);
}

void game_player::say(const char* text) const {
    if (grid) grid->addmessageline(text);
}

// ---- purchases ----

void game_player::usepowerup(game_powerup& powerup, const plat::Guid& target, int placement, int column, int timer) {
    // The order matters: refusals first, then payment, the message to the peers, the use itself,
    // and last the stock. A refused purchase has cost nothing.
    if (!grid) return;
    try {
        const int kind = powerup.getkind();
        const int slot = kind - game_ballkind_firstpowerup;
        // A kind outside the inventory has no stock: it can be bought with points but not used
        // under inventory rules.
        const bool inrange = slot >= 0 && slot < game_grid::inventorysize;
        const int ballkind = game_embeddedkind(kind);
        const bool bymoney = grid->rules.inventoryflag == 0;
        game_grid* targetgrid = findgrid(target);
        if (targetgrid && targetgrid->isout()) {
            // Nothing is paid for a grid that is out; its own machine told a remote buyer.
            if (!remote) {
                playsound(game_soundslot_cancelled);
                say("That grid is out of the game!");
            }
            // Here and below OK is disarmed, so a held control does not try the purchase again
            // until it is released.
            shopedges[edge_ok] = 0;
            return;
        }
        if (placement == game_embedmode_top && targetgrid && !targetgrid->getcell(column, 0)) {
            // Checked before anything is paid or told: a stale option or a peer may name any column.
            uti_log(2, "\ngame_player::usepowerup: column %d is not on the target grid.", column);
            shopedges[edge_ok] = 0;
            return;
        }
        // A remote copy repeats a purchase its own machine has already paid for and checked.
        if (!remote) {
            if (bymoney) {
                const int price = grid->getprice(kind, powerup.decoy != 0);
                if (result.score < price) {
                    playsound(game_soundslot_cannotafford);
                    say("Not enough money to buy powerup!");
                    shopedges[edge_ok] = 0;
                    return;
                }
                // What was taken, Bonuser and Docker included, counts as spent.
                const int paid = addscore(saturate(-static_cast<long long>(price)), true);
                // paid is negative, so subtracting it raises the sum: a price of 100 under Bonuser
                // gives paid -200 and adds 200.
                result.pointsspent = saturate(static_cast<long long>(result.pointsspent) - paid);
                grid->adjustprice(kind, price, 0);
            } else if (!inrange || grid->inventory[slot] <= 0) {
                shopedges[edge_ok] = 0; // none left to use
                return;
            }
        }
        // On a grid with several players, the first one's pieces are the target.
        game_gridplayer* targetplayer =
            targetgrid && !targetgrid->players.empty() ? targetgrid->players.front().get() : nullptr;
        if (!remote && session()->gametype() == game_gametype_network)
            session()->sendpowerupused(*this, target, kind, placement, column, timer);

        switch (powerup.getalignment()) {
        case game_powerupalignment_benevolent: ++result.benevolentused; break;
        case game_powerupalignment_malevolent: ++result.malevolentused; break;
        default: ++result.otherused; break;
        }

        bool used = false;
        if (powerup.getembedmode() == game_powerup::embed_onpiece) {
            // The buyer's grid, so that messages from the powerup appear there and not at the
            // target.
            powerup.grid = grid;
            powerup.cell = nullptr;
            powerup.applytopiece(targetplayer);
            used = true;
        } else if (targetplayer) {
            used = place(powerup, *targetgrid, *targetplayer, ballkind, placement, column, timer);
        }
        if (used) {
            // Taken only after the use, so a ball that found no free cell leaves the stock as it
            // was.
            if (inrange && grid->inventory[slot] > 0) --grid->inventory[slot];
            grid->getshop().inventorychanged();
        }
        shopedges[edge_ok] = 0;
    } catch (...) {
        // An exception ends the purchase but not the frame. Steps already done, such as the
        // payment, are not undone.
        uti_log(2, "\n: game_player::usepowerup: caught exception!");
    }
}

bool game_player::place(game_powerup& powerup, game_grid& target, game_gridplayer& targetplayer, int ballkind,
                        int placement, int column, int timer) {
    // Tells whether the ball found a cell; usepowerup takes it from the stock only then.
    switch (placement) {
    case game_embedmode_top: {
        game_ball* top = target.getcell(column, 0);
        if (!top) return false;
        // Counted under the powerup's own kind now, because the cell will only hold ballkind.
        if (!game_ispowerupkind(ballkind)) target.getsession().countpowerup(target, powerup.getkind());
        // A fresh ball: nothing of what was in the cell stays with it.
        top->releaseball();
        top->kind = ballkind;
        top->poweruptimer = timer;
        top->decoy = powerup.decoy;
        top->owner = this;
        top->markredraw();
        return true;
    }
    case game_embedmode_next:
    case game_embedmode_current: {
        game_piece& piece =
            placement == game_embedmode_next ? targetplayer.getnextpiece() : targetplayer.getcurrentpiece();
        return piece.embedpowerup(ballkind, this, powerup.decoy, timer) == 0;
    }
    default: return false;
    }
}

// ---- driving the shop ----

bool game_player::edge(bool on, int flag) {
    // Turns a held control into one press: off arms the flag, and the first frame on fires and
    // disarms it. reset leaves the flags disarmed, so a control held from the start has to be
    // released first.
    if (!on) {
        shopedges[flag] = 1;
        return false;
    }
    if (shopedges[flag] != 1) return false;
    shopedges[flag] = 0;
    return true;
}

void game_player::shopinput(bool up, bool down, bool left, bool right, bool ok, bool cancel) {
    if (!grid) return;
    game_powerupshop& shop = grid->getshop();
    // Cancel beats OK when both are pressed.
    if (cancel) shopedges[edge_ok] = 0;
    const int row = shop.getrowlength();
    if (edge(up, edge_up)) shop.moveselection(-row);
    if (edge(down, edge_down)) shop.moveselection(row);
    if (edge(left, edge_left)) shop.moveselection(-1);
    if (edge(right, edge_right)) shop.moveselection(1);
    if (edge(ok, edge_ok)) {
        const int kind = shop.getselectedkind();
        if (kind < 0) return; // nothing offered there
        // An early check at the price without decoy. usepowerup checks again with the options
        // chosen, and that is where the points are taken.
        if (grid->rules.inventoryflag == 0 && result.score < grid->getprice(kind, false)) {
            playsound(game_soundslot_cannotafford);
            say("Not enough money to buy powerup!");
        } else {
            shop.choose(kind);
        }
    }
}

void game_player::optionsinput(bool up, bool down, bool left, bool right, bool ok, bool cancel) {
    if (!grid) return;
    game_powerupshop& shop = grid->getshop();
    if (edge(up, edge_up)) shop.rowup();
    if (edge(down, edge_down)) shop.rowdown();
    if (edge(left, edge_left)) shop.decrease();
    if (edge(right, edge_right)) shop.increase();
    if (edge(ok, edge_ok)) {
        const std::vector<game_grid*> grids = session()->grids();
        const int index = shop.gettarget();
        // A target number outside the list falls back to the player's own grid.
        const game_grid* target = index >= 0 && index < static_cast<int>(grids.size()) ? grids[index] : grid;
        if (game_powerup* prepared = shop.getprepared(); prepared && target)
            usepowerup(*prepared, target->guid, shop.getplacement(), shop.getcolumn(), shop.gettimer());
        // Only after the purchase, which still works on the prepared powerup.
        shop.dropprepared();
        shop.setpage(game_powerupshop::page_icons);
        shopedges[edge_ok] = 0;
    }
    // Needs no edge, because leaving the options page ends this input for a held control. OK is
    // handled first, so with both pressed the purchase goes ahead.
    if (cancel) {
        playsound(game_soundslot_cancelled);
        shop.dropprepared();
        shop.setpage(game_powerupshop::page_icons);
    }
}

// The computer takes its chances once a reference frame: a control is on in a frame when one of
// its reference frames turns it on.
game_player::controls game_player::computerinput() {
    controls in;
    const int width = grid->getcolumns();
    // Column and drop are chosen once for each piece, so the computer does not change its mind on
    // the way down.
    if (computertarget == -1) {
        computertarget = uti_random(width - 1);
        computerdrop = uti_random(3) == 1;
    }
    // Goes by the target, not the position: a piece at 3200 on its way to 4000 already counts as
    // in column 4, so it is not pushed past it.
    const int column = currentpiece.targetx / 1000;
    const int y = currentpiece.y;
    // y is in thousandths, so 2 is barely below the grid's top. The computer steers below that and
    // drops the piece in from above it.
    in.left = y > 2 && column > computertarget;
    in.right = y > 2 && column < computertarget;
    in.drop = (column == computertarget && computerdrop) || y < 2;
    for (int i = 0; i < grid->getframes(); ++i) computerchances(in);
    return in;
}

void game_player::computerchances(controls& in) {
    const int width = grid->getcolumns();
    // The draw stands before the earlier value, so it is made even when a previous reference frame
    // has already turned the control on.
    in.rotate = uti_random(90) == 2 || in.rotate;
    const bool select = uti_random(10) == 2;
    in.select = select || in.select;

    game_powerupshop& shop = grid->getshop();
    if (uti_random(10) == 5 && shop.getpage() == game_powerupshop::page_icons) {
        shop.settarget(uti_random(static_cast<int>(session()->grids().size())));
        shop.setselection(uti_random(16) + 1);
    }
    // The values are drawn whether or not the computer has the shop; shophandover ignores them
    // until it does.
    if (select) {
        const bool options = shop.getpage() == game_powerupshop::page_options;
        switch (uti_random(10)) {
        case 0: in.shopleft = options || in.shopleft; break;
        case 1: in.shopright = options || in.shopright; break;
        case 2: in.shopup = options || in.shopup; break;
        case 3: in.shopdown = options || in.shopdown; break;
        case 5: in.shopcancel = true; break;
        // Draws without a case of their own, 4 among them, come here too.
        default: in.shopok = result.score > computerbudget || in.shopok; break;
        }
    }
    if (uti_random(100) == 1) shop.setcolumn(uti_random(width - 1));
}
