// Ranking teams and players, and the end of a game.
#include <algorithm>
#include <climits>
#include "engine/uti/uti_log.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_player.h"
#include "game/game_scoreboard.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

namespace {

// Below every score a player can have, so that negative ones rank too.
constexpr long long belowall = static_cast<long long>(INT_MIN) - 1;

// How long a player lasted, for equal scores: its play time once its game is over; while it
// still plays, longer than anyone whose game is over.
long long lastedseconds(const game_player& p) {
    if (p.clockrunning) return LLONG_MAX;
    return 3600LL * p.result.hours + 60LL * p.result.minutes + p.result.seconds;
}

} // namespace

void game_teamlist::recalcranks() {
    uti_log(4, "\ngame_teamlist::recalcranks: entered function.");
    rankteams();
    rankplayers();
    if (scoreboard_) scoreboard_->refreshscores();
    uti_log(4, "\ngame_teamlist::recalcranks: exited function.");
}

void game_teamlist::rankteams() {
    // Summed wide and ranked by the sums: the team's field keeps the nearest value it holds.
    // This runs on every change of a score, so the sums are worked out again where they are
    // compared rather than kept in a list made each time; there are a few teams of a few players.
    auto total = [](const game_team& t) {
        if (t.scoringmode != 1) return static_cast<long long>(t.total);
        long long sum = 0;
        for (const auto& g : t.getgrids())
            for (const auto& p : g->players)
                if (const game_player* player = dynamic_cast<const game_player*>(p.get())) sum += player->result.score;
        return sum;
    };
    for (const auto& t : teams_) {
        if (t->scoringmode == 1)
            t->total = static_cast<int32_t>(std::clamp<long long>(total(*t), INT32_MIN, INT32_MAX));
        t->ranked = 0;
    }
    // Each place goes to the best team not yet placed; on equal totals the later one wins.
    for (int place = 1; place <= countteams(); ++place) {
        long long best = LLONG_MIN;
        game_team* chosen = nullptr;
        for (const auto& t : teams_)
            if (!t->ranked) {
                const long long sum = total(*t);
                if (sum >= best) {
                    best = sum;
                    chosen = t.get();
                }
            }
        chosen->rank = place;
        chosen->ranked = 1;
    }
}

void game_teamlist::rankplayers() {
    std::vector<game_player*> players;
    for (const auto& t : teams_)
        for (const auto& g : t->getgrids())
            for (const auto& p : g->players)
                if (game_player* player = dynamic_cast<game_player*>(p.get())) players.push_back(player);
    for (game_player* p : players) p->ranked = 0;
    // Each place goes to the best score not yet placed; on equal scores the one who lasted longer
    // wins (one still playing outlasts every finished one), and then the later one in the list.
    // Only when every game is timed here: another computer's end reaches this one late, and the
    // computers of a session must agree on the places.
    const bool timedhere = std::none_of(players.begin(), players.end(), [](const game_player* p) { return p->remote; });
    for (size_t place = 1; place <= players.size(); ++place) {
        long long best = belowall, bestlasted = belowall;
        game_player* chosen = nullptr;
        for (game_player* p : players) {
            const long long lasted = timedhere ? lastedseconds(*p) : 0;
            if (p->ranked || p->result.score < best || (p->result.score == best && lasted < bestlasted)) continue;
            best = p->result.score;
            bestlasted = lasted;
            chosen = p;
        }
        chosen->result.rank = static_cast<int32_t>(place);
        chosen->ranked = 1;
    }
}

void game_teamlist::checkgameend() {
    // Every grid's sequence and the menu's quit call this; only the first call ends the game.
    if (gameended_ || anyrunning(false)) return;
    if (gametype() == game_gametype_network) {
        gameended_ = 1;
        // Kept here, before any screen shows it: a results screen that cannot be shown must not
        // take the game with it.
        for (int i = 0; game_player* p = getplayer(i); ++i)
            if (!p->remote && p->playerfile.getlength()) hooks_->appendresult(p->playerfile, p->result);
        hooks_->showresults();
        return;
    }
    game_grid* grid = getlocalgrid();
    game_player* player = getlocalplayer();
    if (!grid || !player) {
        uti_log(3, "\ngame_teamlist::checkgameend: no local player, back to the title screen.");
        gameended_ = 1;
        hooks_->gototitle();
        return;
    }
    handon(*grid, *player);
    gameended_ = 1;
}

void game_teamlist::handon(game_grid& grid, game_player& player) {
    const int type = gametype();
    if (type == game_gametype_adventure || type == game_gametype_customworld)
        hooks_->storeadventure(grid.inventory, player.result.score);
    if (player.playerfile.getlength()) hooks_->appendresult(player.playerfile, player.result);
    hooks_->showsummary(windows_.summary.get(), player.name, player.playerfile, player.result, !player.remote);
}
