#include "game/game_grid.h"
#include <algorithm>
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_gameresult.h"
#include "game/game_gridsession.h"
#include "game/game_gridview.h"
#include "game/game_piece.h"
#include "game/game_powerupshop.h"
#include "game/game_rulelimits.h"
#include "game/game_soundslot.h"

namespace {

constexpr int heldlife = 9999; // limit lines, refreshed every frame
constexpr int attractlife = 1000;

// What a grid without a session or a view falls back on: nothing around it.
game_gridsession& nosession() {
    static game_gridsession session;
    return session;
}

game_gridview& noview() {
    static game_gridview view;
    return view;
}

game_powerupshop& noshop() {
    static game_powerupshop shop;
    return shop;
}

void logstep(const char* text) { uti_log(4, "\ngame_grid::applyenvironment: %s", text); }

const char* plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

uti_string timetext(int ms) {
    const int seconds = std::max(ms, 0) / 1000;
    uti_string s;
    s.format("Time left: %d:%02d", seconds / 60, seconds % 60);
    return s;
}

} // namespace

game_grid::game_grid() : guid(plat::create_guid()), session_(&nosession()), view_(&noview()), shop_(&noshop()) {
    sethost(this);
}

game_grid::~game_grid() { deletepowerups(); }

void game_grid::setsession(game_gridsession* session) { session_ = session ? session : &nosession(); }

void game_grid::setview(game_gridview* view) { view_ = view ? view : &noview(); }

void game_grid::setshop(game_powerupshop* shop) { shop_ = shop ? shop : &noshop(); }

// ---- players ----

game_gridplayer* game_grid::addplayer(std::unique_ptr<game_gridplayer> player) {
    if (!player) return nullptr;
    try {
        players.push_back(std::move(player));
    } catch (...) {
        uti_log(3, "\ngame_grid::addplayer: caught exception.");
        return nullptr;
    }
    return players.back().get();
}

int game_grid::removeplayer(const game_gridplayer* player) {
    const int i = findplayer(player);
    if (i < 0) return -1;
    if (shopplayer == player) shopplayer = nullptr;
    players.erase(players.begin() + i);
    return 0;
}

int game_grid::findplayer(const game_gridplayer* player) const {
    for (size_t i = 0; i < players.size(); ++i)
        if (players[i].get() == player) return static_cast<int>(i);
    return -1;
}

void game_grid::deleteplayers() {
    shopplayer = nullptr;
    players.clear();
}

int game_grid::countlocalplayers() const {
    if (remote) return 0;
    int n = 0;
    for (const auto& p : players) n += !p->remote;
    return n;
}

// ---- states ----

bool game_grid::isnetworklocal() const { return !remote && session_->gametype() == game_gametype_network; }

void game_grid::setstate(int newstate) {
    state = newstate;
    if ((newstate == game_gridstate_finished || newstate == game_gridstate_waiting) && isnetworklocal())
        session_->sendstate(*this);
}

void game_grid::pause() {
    if (state != game_gridstate_paused) {
        savedstate = state;
        state = game_gridstate_paused;
    }
    view_->redrawdesktop();
}

void game_grid::resume() {
    // Only a paused grid has a saved state to go back to; one that was ended meanwhile is
    // finished and stays so.
    if (state == game_gridstate_paused) state = savedstate;
    view_->redrawdesktop();
}

bool game_grid::isrunning(bool finishednow) const {
    const int s = state == game_gridstate_paused ? savedstate : state;
    if (finishednow) return s != game_gridstate_finished;
    return !(s == game_gridstate_finished && gameoverclock > sequencelength - 1);
}

int game_grid::setcell(int column, int row, int kind) {
    game_ball* cell = getcell(column, row);
    if (!cell) return -1;
    cell->kind = kind;
    if (isnetworklocal()) session_->sendcells(*this, {cell});
    return 0;
}

// ---- the frame ----

void game_grid::step(int frametime) {
    view_->beginframe(frametime);
    frames_ = referenceframes_.count(frametime);
    int now = state;
    if (now == game_gridstate_paused) {
        // The menu of one computer stops nobody in a network game: the grid goes on with what it
        // was doing (a finished grid is not played again).
        if (!session_->networkactive()) return;
        now = savedstate;
    }
    switch (now) {
    case game_gridstate_finished:
        if (isrunning(false)) {
            view_->markdirty();
            view_->tickfx(frames_);
            updategameover(frametime);
        }
        break;
    case game_gridstate_intro:
        view_->markdirty();
        intro(frametime);
        break;
    case game_gridstate_waiting:
        view_->markdirty();
        view_->drawwaitinglist(waitinglist());
        break;
    case game_gridstate_playing:
    case game_gridstate_attract: playstep(frametime); break;
    default: break;
    }
}

void game_grid::playstep(int frametime) {
    view_->tickfx(frames_);
    view_->erase();
    if (!remote) updateplayers(frametime);
    update(frametime, frames_);
    powerupstep();
    messagelinestep(frametime);
    landingcountdowns();
    endexplosions(frametime);
    view_->draw();
}

void game_grid::updateplayers(int frametime) {
    if (state == game_gridstate_attract && attractline) attractline->life = attractlife;
    // By index: an update may set the grid up anew (arcade), which leaves the players in place.
    for (size_t i = 0; i < players.size(); ++i)
        if (!players[i]->remote) players[i]->update(state == game_gridstate_attract, frametime);
    if (piecelimitline) {
        piecelimitline->life = heldlife;
        const bool waiting = std::any_of(players.begin(), players.end(), [](const auto& p) {
            return p->state == game_playerstate_waiting || p->state == game_playerstate_landed;
        });
        if (waiting) {
            const int left = rules.piecelimit - piecesplaced;
            piecelimitline->text.format("%d %s remaining.", left, plural(left, "piece", "pieces"));
        }
    }
    if (scorelimitline) scorelimitline->life = heldlife;
    if (rules.timelimit > 0) {
        timeleft -= std::max(frametime, 1);
        if (timelimitline) {
            timelimitline->life = heldlife;
            timelimitline->text = timetext(timeleft);
        }
        if (timeleft < 0) gameover(false, game_endcause_time);
    }
}

void game_grid::powerupstep() {
    const int now = clock / 1000;
    for (size_t n = powerups.size(); n-- > 0;) {
        if (n >= powerups.size()) continue;
        game_gridpowerup* p = powerups[n].get();
        for (int i = 0; i < frames_; ++i) p->idle(); // once a reference frame
        if (p->decoy) {
            if (!p->done && p->timerexpired(now)) p->finish();
        } else if (!p->done) {
            p->tick();
        }
        if (p->done) {
            if (p->cell && p->cell->powerup == p) p->cell->powerup = nullptr;
            powerups.erase(powerups.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
}

void game_grid::messagelinestep(int frametime) {
    for (size_t i = 0; i < messagelines.size();) {
        if (messagelines[i]->update(frametime))
            ++i;
        else
            removemessageline(i);
    }
}

void game_grid::landingcountdowns() {
    for (auto& p : players) {
        if (p->state != game_playerstate_landed) continue;
        p->landingcountdown -= frames_; // a countdown of reference frames
        if (p->landingcountdown < 0) p->state = game_playerstate_waiting;
    }
}

void game_grid::endexplosions(int frametime) {
    const int ms = std::max(frametime, 1);
    for (auto& b : cells_) {
        if (b->explodeframe == 0) continue;
        const int length =
            b->isempty() || !game_isplainball(b->kind) ? 0 : std::max(view_->explosionlength(b->kind), 0);
        if (b->explodeframe > length)
            b->explodeframe = 0;
        else
            b->explodeframe = std::min(b->explodeframe + ms, length + 1);
        b->markredraw();
    }
}

// ---- game over, intro, restart ----

void game_grid::gameover(bool won, game_endcause cause) {
    // The first outcome stands: a game ends once, whoever else asks in the same frame.
    if (state == game_gridstate_finished || (state == game_gridstate_paused && savedstate == game_gridstate_finished))
        return;
    uti_log(6, "\ngame_grid::gameover: the game of %s is over (%s).",
            players.empty() ? "a grid without players" : players.front()->getname().c_str(), won ? "won" : "lost");
    for (auto& p : players) {
        p->setendcause(cause);
        p->setstate(game_playerstate_finished);
    }
    view_->clearfx();
    droplimitlines();
    setstate(game_gridstate_finished);
    gameoverclock = 0;
    view_->showgamewindows(false);
    if (session_->islocalgrid(*this))
        session_->playsound(*this, won ? game_soundslot_gamecomplete : game_soundslot_gameover);
    session_->setlevelwon(won);
    // A shop aimed at this grid says at once that it is out.
    for (game_grid* g : session_->grids())
        if (g) g->getshop().gridended();
    // Who lasted longer counts on equal scores: the places change without a score. Last, once
    // the grid is finished: the score window's refresh may end games itself.
    session_->recalcranks();
}

void game_grid::updategameover(int frametime) {
    int t = gameoverclock;
    if (t == gameoverendmark) return;
    t += std::max(frametime, 1);
    gameoverclock = t;
    if (t >= sequencelength) {
        view_->emptyfxpools();
        deletepowerups();
        clear();
        if (session_->arcade()) {
            restart();
        } else {
            session_->checkgameend(); // sees this grid's sequence as over
            gameoverclock = gameoverendmark;
        }
        return;
    }
    const int rows = getrows();
    const int top = std::min(static_cast<int>(t * 0.0005 * rows), rows - 1);
    for (int r = std::max(top, 0); r < rows; ++r)
        for (int c = 0; c < getcolumns(); ++c) getcell(c, r)->markredraw();
    if (t < 2000) {
        // The board is blown away from the top within two seconds.
        for (int r = 0; r <= top; ++r) {
            for (int c = 0; c < getcolumns(); ++c) {
                game_ball* b = getcell(c, r);
                if (b->isempty()) continue;
                view_->addexplosion(c, r, b->xoffset, b->yoffset);
                b->releaseball();
                b->markredraw();
            }
        }
    }
    view_->drawgameover(t);
}

void game_grid::intro(int frametime) {
    int t = introclock;
    if (t == 0) {
        setalpha(0);
        beginvoiceplayed = 0;
    }
    if (t / 1000 == 2 && !introvoiceplayed && session_->islocalgrid(*this)) {
        introvoiceplayed = 1;
        session_->playsound(*this, game_soundslot_ready);
    }
    if (t < 2000) {
        // The rows fade in from the bottom.
        const int rows = getrows();
        const int d = t < 1000 ? (100 - t / 10) * rows / 100 : -((t / 10 - 100) * rows / 100);
        for (int i = 0; i < rows; ++i) setrowalpha(i, std::clamp(10 * (i - d), 0, 100));
    } else if (t - 2000 > 3000 && !beginvoiceplayed) {
        beginvoiceplayed = 1;
        session_->playsound(*this, game_soundslot_begin);
    }
    view_->drawintro(t);
    t += std::max(frametime, 1);
    introclock = t;
    if (t > sequencelength) {
        setalpha(100);
        setstate(game_gridstate_playing);
        view_->redrawdesktop();
    }
}

void game_grid::restart() {
    view_->showgamewindows(true);
    // A new game opens its shop on the offer, not on a purchase left from the last one.
    shop_->setpage(game_powerupshop::page_icons);
    for (auto& p : players) p->reset();
    view_->resetstats();
    rules.playerorder.rewind();
    rules.droporder.rewind();
    rules.randomize();
    applyenvironment(false);
}

// ---- queries and message lines ----

int game_grid::fillpercent() const {
    const int rows = getrows();
    if (rows <= 0) return 0;
    int used = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < getcolumns(); ++c) {
            if (!getcell(c, r)->isempty()) {
                ++used;
                break;
            }
        }
    }
    return used * 100 / rows;
}

bool game_grid::haspowerup(int kind) const {
    return std::any_of(powerups.begin(), powerups.end(), [kind](const auto& p) { return p->getkind() == kind; });
}

game_messageline* game_grid::addmessageline(const uti_string& text) {
    try {
        messagelines.push_back(std::make_unique<game_messageline>(text));
    } catch (...) {
        uti_log(3, "\ngame_grid::addmessageline: caught exception.");
        return nullptr;
    }
    return messagelines.back().get();
}

bool game_grid::hasmessageline(const game_messageline* line) const {
    return std::any_of(messagelines.begin(), messagelines.end(), [line](const auto& l) { return l.get() == line; });
}

game_messageline* game_grid::findmessageline(uint32_t id) const {
    if (id == 0) return nullptr;
    for (const auto& l : messagelines)
        if (l->id == id) return l.get();
    return nullptr;
}

void game_grid::removemessageline(size_t index) {
    const game_messageline* line = messagelines[index].get();
    for (game_messageline** held : {&piecelimitline, &scorelimitline, &timelimitline, &attractline})
        if (*held == line) *held = nullptr;
    messagelines.erase(messagelines.begin() + static_cast<std::ptrdiff_t>(index));
}

// A game that is over has no limit left to tell of; the lines go with it, and nothing holds them
// alive again until the next game sets them up.
void game_grid::droplimitlines() {
    for (size_t i = messagelines.size(); i-- > 0;) {
        const game_messageline* line = messagelines[i].get();
        if (line == piecelimitline || line == scorelimitline || line == timelimitline) removemessageline(i);
    }
}

void game_grid::deletemessagelines() {
    messagelines.clear();
    piecelimitline = scorelimitline = timelimitline = attractline = nullptr;
}

std::vector<uti_string> game_grid::waitinglist() const {
    std::vector<uti_string> lines{uti_string("Waiting for:")};
    for (const game_grid* g : session_->grids()) {
        if (!g || g->state != game_gridstate_netsetup) continue;
        for (const auto& p : g->players) {
            if (lines.size() > 5) return lines;
            lines.push_back(p->getname());
        }
    }
    return lines;
}

// Active powerups go with the cells they came from: none may outlive its ball's array.
void game_grid::deletepowerups() {
    for (auto& p : powerups)
        if (p->cell && p->cell->powerup == p.get()) p->cell->powerup = nullptr;
    powerups.clear();
    pending_.reset();
}

// ---- setting up ----

void game_grid::applyenvironment(bool skipattract) {
    resetclocks();
    // Whatever the rules came from (a player file, a rules file, a level, the rules window,
    // another computer), the game is played with values every computer plays alike.
    rules.bringinside("game_grid::applyenvironment");
    setupinventorymode();
    clearfxandlines();
    choosestate(skipattract);
    creategrid();
    initerasers();
    initialfill();
    applyspeedlevels();
    setuppiecelimit();
    setupscorelimit();
    setuptimelimit();
    initprices();
    setupfirstpiece();
    setupscores();
    game_copyinventory(inventory, startinventory);
    view_->refreshpowerupwindow();
    logstep("done!");
}

void game_grid::resetclocks() {
    logstep("entered function.");
    clock = 0;
    introclock = 0;
    gameoverclock = 0;
}

void game_grid::setupinventorymode() {
    logstep("setting powerup inventory active/deactive.");
    view_->setinventorymode(rules.inventoryflag);
    introvoiceplayed = 0;
}

void game_grid::clearfxandlines() {
    logstep("clearing gfxobjs and messagelines.");
    view_->clearfx();
    view_->precreatefx();
    deletemessagelines();
}

// Set without announcing it: the game is not running yet.
void game_grid::choosestate(bool skipattract) {
    if (session_->arcade() && !skipattract) {
        state = game_gridstate_attract;
        attractline = addmessageline("Demo Mode - Press \"OK\" to play!");
    } else {
        state = session_->gametype() == game_gametype_network ? game_gridstate_netsetup : game_gridstate_intro;
    }
}

void game_grid::creategrid() {
    logstep("creating grid of appropriate size.");
    deletepowerups();
    const int type = session_->gametype();
    if (type == game_gametype_adventure || type == game_gametype_customlevel || type == game_gametype_customworld) {
        levelname = levelboard.name;
        applylevel();
        // A level plays on its board, whatever size its rules name: the rules say the grid's,
        // which is what the game's result records of them.
        rules.width = getcolumns();
        rules.height = getrows();
    } else {
        uti_log(4, "\ngame_grid::applyenvironment: not adventure mode! gridsize: %dx%d.", rules.width, rules.height);
        create(rules.getwidth(), rules.getheight(), true);
        // Rules may ask for more than a grid holds; as for a level, the rules say the grid played.
        if (getcolumns() != rules.width || getrows() != rules.height)
            uti_log(3, "\ngame_grid::applyenvironment: the rules' grid of %d x %d is played on %d x %d.", rules.width,
                    rules.height, getcolumns(), getrows());
        rules.width = getcolumns();
        rules.height = getrows();
    }
}

void game_grid::initerasers() {
    logstep("initing ball erasers.");
    view_->initerasers();
}

// The bottom rows, from the bottom up and each from the left, in random colours and unowned.
void game_grid::initialfill() {
    const int rows = getrows();
    const int percent = rules.getfillpercent();
    const int filled = rows * percent / 100;
    uti_log(4,
            "\ngame_grid::applyenvironment: applying initial fill level: %d percent = %d of %d "
            "rows.",
            percent, filled, rows);
    const int colours = rules.getcolours();
    for (int r = rows - 1; r >= rows - filled; --r) {
        for (int c = 0; c < getcolumns(); ++c) {
            game_ball* b = getcell(c, r);
            b->kind = random(colours) + 1;
            b->owner = nullptr;
        }
    }
}

void game_grid::applyspeedlevels() {
    logstep("applying starting speed levels.");
    uti_log(4, "\ngame_grid::applyenvironment: total players: %d.", static_cast<int>(players.size()));
    for (auto& p : players) p->speedlevel = rules.getstartspeedlevel();
}

bool game_grid::countslimits() const {
    // A remote grid's pieces and time are counted on its own computer, and no message carries
    // them here: a line of them would stand at the rules' start while the grid plays on.
    return !remote;
}

void game_grid::setuppiecelimit() {
    logstep("setting up piece limit if appropriate.");
    piecesplaced = 0;
    if (rules.piecelimit <= 0 || !countslimits()) return;
    uti_string text;
    text.format("%d %s remaining.", rules.piecelimit, plural(rules.piecelimit, "piece", "pieces"));
    piecelimitline = addmessageline(text);
}

void game_grid::setupscorelimit() {
    logstep("setting up score limit if appropriate.");
    if (rules.scorelimit <= 0) return;
    uti_string text;
    text.format("%d %s needed to win!", rules.scorelimit, plural(rules.scorelimit, "point", "points"));
    scorelimitline = addmessageline(text);
}

void game_grid::setuptimelimit() {
    logstep("setting up time limit if appropriate.");
    timeleft = 0;
    if (rules.timelimit <= 0 || !countslimits()) return;
    uti_string text;
    text.format("Time left: %d:%02d", rules.timelimit / 60, rules.timelimit % 60);
    timelimitline = addmessageline(text);
    timeleft = static_cast<int32_t>(std::min<long long>(rules.timelimit * 1000LL, 0x7fffffff));
}

void game_grid::initprices() {
    logstep("initing powerup prices.");
    for (int i = 0; i < inventorysize; ++i)
        prices[i].set(rules.lowerpricebounds[i], rules.upperpricebounds[i], rules.baseprices[i],
                      rules.pricestepflag ? rules.pricesteps[i] : 0);
}

void game_grid::setupfirstpiece() {
    logstep("setting up first falling piece.");
    nextdrop();
    if (levelname.getlength() == 0) levelname = rules.name;
}

void game_grid::setupscores() {
    logstep("setting up starting scores.");
    if (!players.empty()) {
        players.front()->setscore(0, false);
        players.front()->addscore(rules.startscore, false);
    }
    for (size_t i = 0; i < players.size(); ++i) {
        uti_log(4, "\ngame_grid::applyenvironment: setting up starting stats for player %d of %d.",
                static_cast<int>(i + 1), static_cast<int>(players.size()));
        players[i]->fillresult();
    }
    // Everyone has a place from the start, also a game that never scores.
    if (!players.empty()) session_->recalcranks();
}

void game_grid::applylevel() {
    CLevelBallGrid board;
    board.copy(levelboard);
    board.resolve(rules);
    // A board's record may be as small as a piece's, but a grid's sides are those the rules may
    // have: a board narrower or lower than a piece plays in a grid a piece fits, its cells at the
    // bottom left as on the board; one larger than a grid is cut to it.
    const game_rulelimit* width = game_rulelimitof(rules, &rules.width);
    const game_rulelimit* height = game_rulelimitof(rules, &rules.height);
    const int columns = std::max<int>(board.width, width ? width->minimum : 1);
    const int rows = std::max<int>(board.height, height ? height->minimum : 1);
    create(columns, rows, false);
    if (getcolumns() != board.width || getrows() != board.height)
        uti_log(3, "\ngame_grid::applyenvironment: the level's board of %d x %d is played on %d x %d.", board.width,
                board.height, getcolumns(), getrows());
    const int top = std::max(getrows() - board.height, 0); // where the board's row 0 lies
    for (int c = 0; c < getcolumns(); ++c) {
        for (int r = 0; r < getrows(); ++r) {
            const CLevelBallGrid::cell* src = board.getcell(c, r - top);
            if (!src) continue;
            game_ball* b = getcell(c, r);
            b->kind = src->kind;
            b->fixed = src->fixed > 0;
        }
    }
}

void game_grid::loadinventory() {
    int32_t counts[inventorysize];
    if (session_->getadventureinventory(counts)) game_copyinventory(startinventory, counts);
}

int game_grid::getprice(int kind, bool decoy) const {
    const int i = kind - game_ballkind_firstpowerup;
    if (i < 0 || i >= inventorysize) return 0;
    const int price = prices[i].currentprice;
    return decoy ? price / 10 : price;
}

void game_grid::nextdrop() {
    dropshape.freecells();
    dropshape.dropdelayb = -1;
    dropshape.dropdelaya = -1;
    if (rules.droporder.atend()) return;
    CLevelBallGrid next;
    if (rules.droporder.getnextpiece(next, true) == 0) dropshape.copy(next);
}

void game_grid::dropstep(game_gridplayer& player) {
    const long long b = dropshape.dropdelayb;
    const long long a = dropshape.dropdelaya;
    if (b == -1 || a == -1) return;
    if (a - std::max(a - b, 1LL) > 0) {
        --dropshape.dropdelayb;
        --dropshape.dropdelaya;
        return;
    }
    game_piece& piece = player.getcurrentpiece();
    piece.setfromlevelgrid(dropshape, player.asowner(), false);
    const long long span = static_cast<long long>(dropshape.dropcolumnend) - dropshape.dropcolumn;
    const long long column =
        dropshape.dropcolumn + random(static_cast<int>(std::clamp<long long>(span, 0, 0x7fffffff)));
    // A column far outside the grid only loses the shape's balls; keep the position's
    // arithmetic inside int32.
    const int x = static_cast<int>(std::clamp<long long>(column, -100000, 100000)) * 1000;
    piece.x = piece.targetx = x;
    piece.y = piece.targety = 0;
    piece.place(this);
    nextdrop();
}

// ---- game_ballhost ----

bool game_grid::highdetail() { return session_->highdetail(); }

void game_grid::playsound(int slot) { session_->playsound(*this, slot); }

void game_grid::addexplosion(int column, int row, int xoffset, int yoffset) {
    view_->addexplosion(column, row, xoffset, yoffset);
}

void game_grid::addshrapnel(int column, int row, int xoffset, int yoffset, int kind) {
    view_->addshrapnel(column, row, xoffset, yoffset, kind);
}

void game_grid::addfloatingscore(int column, int row, int xoffset, int yoffset, int value) {
    view_->addfloatingscore(column, row, xoffset, yoffset, value);
}

int game_grid::addscore(game_player* owner, int points) { return session_->addscore(owner, points); }

game_cellpowerup* game_grid::createpowerup(int kind) {
    pending_ = session_->createpowerup(kind);
    return pending_.get();
}

void game_grid::poweruplinked(game_ball& cell, game_cellpowerup* powerup) {
    if (!pending_ || powerup != pending_.get()) return;
    game_gridpowerup* p = pending_.get();
    p->decoy = cell.decoy;
    p->delaytimer = cell.poweruptimer;
    p->setstarttime(clock / 1000);
    p->grid = this;
    session_->countpowerup(*this, p->getkind());
    powerups.push_back(std::move(pending_));
    if (!p->decoy) p->activate();
}

void game_grid::countball(int kind) { session_->countball(*this, kind); }

void game_grid::cellplaced(game_ball& cell) { placed_.push_back(&cell); }

void game_grid::placefinished() {
    if (isnetworklocal()) session_->sendcells(*this, placed_);
    placed_.clear();
}
