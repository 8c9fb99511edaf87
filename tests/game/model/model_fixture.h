#pragma once
// Shared helpers of the ball-model suites: a host that records what the model asks of its grid,
// stand-in players, and arrays written as text.
#include <memory>
#include <string>
#include <vector>
#include "game/game_ballarray.h"
#include "game/game_ballhost.h"
#include "game/game_ballkind.h"

namespace model_test {

// Distinct player pointers; the model never looks inside a player.
inline game_player* player(int i) {
    static char storage[8];
    return reinterpret_cast<game_player*>(&storage[i]);
}

struct fakepowerup : game_cellpowerup {
    int kind = 0;
};

class recordinghost : public game_ballhost {
public:
    struct effect {
        int column, row, kind;
    };
    struct payment {
        game_player* owner;
        int points;
    };

    bool detail = false;
    int scorefactor = 1; // what addscore really adds, as Bonuser or Docker would change it
    std::vector<int> sounds;
    std::vector<effect> explosions, shrapnel, floatingscores;
    std::vector<payment> payments;
    std::vector<std::unique_ptr<fakepowerup>> powerups;
    std::vector<game_ball*> linked;
    int gameovers = 0;
    std::vector<int> counted;
    std::vector<game_ball*> placed;
    int placefinishes = 0;

    bool highdetail() override { return detail; }
    void playsound(int slot) override { sounds.push_back(slot); }
    void addexplosion(int c, int r, int, int) override { explosions.push_back({c, r, 0}); }
    void addshrapnel(int c, int r, int, int, int kind) override { shrapnel.push_back({c, r, kind}); }
    void addfloatingscore(int c, int r, int, int, int value) override { floatingscores.push_back({c, r, value}); }
    int addscore(game_player* owner, int points) override {
        payments.push_back({owner, points});
        return points * scorefactor;
    }
    game_cellpowerup* createpowerup(int kind) override {
        if (kind < game_ballkind_firstpowerup || kind > game_ballkind_lastpowerup) return nullptr;
        powerups.push_back(std::make_unique<fakepowerup>());
        powerups.back()->kind = kind;
        return powerups.back().get();
    }
    void poweruplinked(game_ball& cell, game_cellpowerup*) override { linked.push_back(&cell); }
    void piecestuckout() override { ++gameovers; }
    void countball(int kind) override { counted.push_back(kind); }
    void cellplaced(game_ball& cell) override { placed.push_back(&cell); }
    void placefinished() override { ++placefinishes; }

    int total(game_player* owner) const {
        int sum = 0;
        for (const auto& p : payments)
            if (p.owner == owner) sum += p.points;
        return sum;
    }
    int count(int slot) const {
        int n = 0;
        for (int s : sounds) n += s == slot;
        return n;
    }
};

// One character a cell: '.' empty; '1'..'7' a colour placed by player 1, 'a'..'g' the same
// colours without owner (initial fill and level balls); 'W' a placed wildcard, 'w' one without
// owner; 'K' black ball, 'X' exit space, 'P' a Bomb powerup ball, 'S' a Speeder ball.
inline void setkind(game_ball& b, char ch) {
    b.clearball();
    if (ch >= '1' && ch <= '7') {
        b.kind = ch - '0';
        b.owner = player(1);
    } else if (ch >= 'a' && ch <= 'g') {
        b.kind = ch - 'a' + 1;
    } else if (ch == 'W' || ch == 'w') {
        b.kind = game_ballkind_wildcard;
        b.owner = ch == 'W' ? player(1) : nullptr;
    } else if (ch == 'K') {
        b.kind = game_ballkind_black;
    } else if (ch == 'X') {
        b.kind = game_ballkind_exit;
    } else if (ch == 'P') {
        b.kind = 100;
    } else if (ch == 'S') {
        b.kind = game_ballkind_speeder;
    }
}

inline void fill(game_ballarray& a, const std::vector<std::string>& rows) {
    a.create(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()), false);
    for (int r = 0; r < a.getrows(); ++r)
        for (int c = 0; c < a.getcolumns(); ++c) setkind(*a.getcell(c, r), rows[r][c]);
}

// The kinds as text again ('.' empty, digits for colours whoever owns them, W, K, X, P, S).
inline std::vector<std::string> kinds(const game_ballarray& a) {
    std::vector<std::string> out;
    for (int r = 0; r < a.getrows(); ++r) {
        std::string line;
        for (int c = 0; c < a.getcolumns(); ++c) {
            const int k = a.getcell(c, r)->kind;
            char ch = '?';
            if (k == 0)
                ch = '.';
            else if (game_iscolour(k))
                ch = static_cast<char>('0' + k);
            else if (k == game_ballkind_wildcard)
                ch = 'W';
            else if (k == game_ballkind_black)
                ch = 'K';
            else if (k == game_ballkind_exit)
                ch = 'X';
            else if (k == 100)
                ch = 'P';
            else if (k == game_ballkind_speeder)
                ch = 'S';
            line += ch;
        }
        out.push_back(line);
    }
    return out;
}

// 'x' where a ball is exploding, '.' elsewhere.
inline std::vector<std::string> exploding(const game_ballarray& a) {
    std::vector<std::string> out;
    for (int r = 0; r < a.getrows(); ++r) {
        std::string line;
        for (int c = 0; c < a.getcolumns(); ++c) line += a.getcell(c, r)->explodecountdown != 0 ? 'x' : '.';
        out.push_back(line);
    }
    return out;
}

// What the draw pass does once an explosion animation has shown its last frame.
inline void endanimations(game_ballarray& a) {
    for (int r = 0; r < a.getrows(); ++r)
        for (int c = 0; c < a.getcolumns(); ++c) a.getcell(c, r)->explodeframe = 0;
}

// Frames of play (16 ms each, animations ending at once) until nothing moves, explodes or waits
// to be searched; returns the frames run, or -1 if the array never came to rest.
inline int rununtilstill(game_ballarray& a, int maxframes = 2000) {
    for (int f = 1; f <= maxframes; ++f) {
        a.update(16);
        endanimations(a);
        if (a.isstill(true) && !a.settleflag) return f;
    }
    return -1;
}

} // namespace model_test
