#include "computer_player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/game_ballkind.h"
#include "game/game_grid.h"
#include "game/game_piece.h"
#include "game/game_player.h"
#include "game/game_playerstate.h"

namespace worlds_test {

namespace {

constexpr double wonvalue = 1e12;
constexpr int slidems = 200; // a column at the players' slide speed
constexpr int framems = 16;

struct cell {
    int kind = game_ballkind_empty;
    bool fixed = false;
    bool owned = false;
    bool spent = false; // a powerup that has acted and stays until it finishes
};

bool isboardpowerup(int kind) { return kind >= game_ballkind_firstpowerup && kind <= game_ballkind_slower; }

// The board as the game will leave it once everything has settled: balls drop straight down
// their columns, groups of four or more with a ball of the player burst with the black balls
// beside them, what stood on them falls, and a ball that comes to rest on an exit wins.
class board {
public:
    board(const game_grid& g) : w(g.getcolumns()), h(g.getrows()), cells(size_t(w * h)) {
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r) {
                const game_ball* b = g.getcell(c, r);
                cell& k = at(c, r);
                k.kind = b->kind;
                k.fixed = b->fixed != 0;
                k.owned = b->owner != nullptr;
                k.spent = b->powerupcreated != 0;
            }
        gravity(); // a drop that has just come in is still falling
    }

    int w, h;
    std::vector<cell> cells;
    bool won = false, overflow = false;
    int cleared = 0;

    cell& at(int c, int r) { return cells[size_t(c + r * w)]; }
    const cell& at(int c, int r) const { return cells[size_t(c + r * w)]; }
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < w && r < h; }
    // The first row from the top that holds anything; h for an empty column.
    int top(int c) const {
        for (int r = 0; r < h; ++r)
            if (at(c, r).kind != game_ballkind_empty) return r;
        return h;
    }

    // A ball comes to rest in (c, r).
    void landed(int c, int r) {
        if (r + 1 >= h) return;
        cell& below = at(c, r + 1);
        if (below.kind == game_ballkind_exit) won = true;
        if (isboardpowerup(below.kind)) below.fixed = false;
    }

    // The piece's balls, lowest first in each column, onto the tops of their columns.
    void drop(const std::vector<int>& kinds, int columns, int rows, int x) {
        for (int i = 0; i < columns; ++i)
            for (int j = rows - 1; j >= 0; --j) {
                const int kind = kinds[size_t(i + j * columns)];
                if (kind == game_ballkind_empty) continue;
                const int c = x + i;
                if (c < 0 || c >= w) continue;
                const int r = top(c) - 1;
                if (r < 0) {
                    overflow = true;
                    return;
                }
                at(c, r) = cell{game_embeddedkind(kind), false, true, false};
                landed(c, r);
            }
    }

    // Groups, powerups and gravity until nothing changes.
    void resolve() {
        for (int pass = 0; pass < 64 && !won; ++pass) {
            std::vector<char> boom(cells.size(), 0);
            bool any = activate(boom);
            any |= groups(boom);
            if (!any) return;
            for (size_t i = 0; i < cells.size(); ++i)
                if (boom[i]) {
                    cells[i] = cell{};
                    ++cleared;
                }
            gravity();
        }
    }

    // The size of the group a ball of colour belongs to and whether a ball of the player is in
    // it, walking as the game does (a wildcard joins any colour).
    // The cells walked are marked in seen and, when asked, listed in members.
    int walk(int c0, int r0, int follow, std::vector<char>& seen, const std::vector<char>* boom, bool* owned,
             std::vector<size_t>* members = nullptr) const {
        int n = 0;
        std::vector<std::pair<int, int>>& stack = stack_;
        stack.assign(1, {c0, r0});
        while (!stack.empty()) {
            auto [c, r] = stack.back();
            stack.pop_back();
            if (!inside(c, r)) continue;
            const size_t i = size_t(c + r * w);
            const cell& k = cells[i];
            if (seen[i] || (boom && (*boom)[i])) continue;
            if (k.kind != follow && k.kind != game_ballkind_wildcard) continue;
            seen[i] = 1;
            if (members) members->push_back(i);
            ++n;
            if (owned && k.owned) *owned = true;
            stack.push_back({c - 1, r});
            stack.push_back({c + 1, r});
            stack.push_back({c, r - 1});
            stack.push_back({c, r + 1});
        }
        return n;
    }

private:
    mutable std::vector<std::pair<int, int>> stack_; // of the walks, kept to save allocations

    static bool groupkind(int kind) { return game_iscolour(kind) || kind == game_ballkind_wildcard; }

    // Each ball starts a walk as in the game, but a ball already walked from another ball of its
    // kind would only find the same group again.
    bool groups(std::vector<char>& boom) const {
        bool any = false;
        std::vector<char> seen(cells.size(), 0), walked(cells.size(), 0);
        std::vector<size_t> members;
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r) {
                const size_t start = size_t(c + r * w);
                const cell& k = cells[start];
                if (!groupkind(k.kind) || k.fixed || boom[start] || walked[start]) continue;
                bool owned = false;
                members.clear();
                const int n = walk(c, r, k.kind, seen, &boom, &owned, &members);
                for (size_t m : members) {
                    seen[m] = 0;
                    if (cells[m].kind == k.kind) walked[m] = 1;
                }
                if (n < 4 || !owned) continue;
                for (size_t m : members) boom[m] = 1;
                any = true;
            }
        if (!any) return false;
        std::vector<char> black(cells.size(), 0);
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r) {
                if (!boom[size_t(c + r * w)]) continue;
                for (auto [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    if (inside(c + dc, r + dr) && at(c + dc, r + dr).kind == game_ballkind_black)
                        black[size_t(c + dc + (r + dr) * w)] = 1;
            }
        for (size_t i = 0; i < cells.size(); ++i) boom[i] |= black[i];
        return true;
    }

    // Powerup balls that are loose act once: the board powerups on the balls around them.
    bool activate(std::vector<char>& boom) {
        bool any = false;
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r) {
                cell& k = at(c, r);
                if (!isboardpowerup(k.kind) || k.fixed || k.spent) continue;
                k.spent = true;
                any = true;
                switch (k.kind) {
                case game_ballkind_bomb:
                    for (int dc = -1; dc <= 1; ++dc)
                        for (int dr = -1; dr <= 1; ++dr)
                            if (inside(c + dc, r + dr) && at(c + dc, r + dr).kind < game_ballkind_firstpowerup)
                                boom[size_t(c + dc + (r + dr) * w)] = 1;
                    break;
                case game_ballkind_laser:
                    for (int i = 0; i < w; ++i) boom[size_t(i + r * w)] = 1;
                    break;
                case game_ballkind_jackhammer:
                    for (int i = 0; i < h; ++i) boom[size_t(c + i * w)] = 1;
                    break;
                case game_ballkind_blockerrow:
                    for (int i = 0; i < w; ++i) at(i, 0).kind = game_ballkind_black;
                    break;
                default: break;
                }
                // The board powerups finish at once; timed ones stay for their seconds.
                const bool timed = k.kind == game_ballkind_scoreup || k.kind == game_ballkind_scoredown ||
                                   (k.kind >= game_ballkind_sloth && k.kind <= game_ballkind_locker &&
                                    k.kind != game_ballkind_laser && k.kind != game_ballkind_jackhammer) ||
                                   (k.kind >= game_ballkind_rejector && k.kind != game_ballkind_blockerrow);
                if (!timed) boom[size_t(c + r * w)] = 1;
            }
        return any;
    }

    void gravity() {
        for (int c = 0; c < w; ++c)
            for (int r = h - 2; r >= 0; --r) {
                if (at(c, r).kind == game_ballkind_empty || at(c, r).fixed) continue;
                int to = r;
                while (to + 1 < h && at(c, to + 1).kind == game_ballkind_empty) ++to;
                if (to == r) continue;
                at(c, to) = at(c, r);
                at(c, r) = cell{};
                landed(c, to);
            }
    }
};

// What a ball in the column above an exit still asks: a colour needs the balls its group
// lacks (one of the player's at least), a black ball a burst beside it, a powerup its effect.
double need(const board& b, int c, int r, std::vector<char>& counted) {
    const cell& k = b.at(c, r);
    if (game_iscolour(k.kind) || k.kind == game_ballkind_wildcard) {
        if (counted[size_t(c + r * b.w)]) return 0;
        bool owned = false;
        const int n = b.walk(c, r, k.kind, counted, nullptr, &owned);
        return n >= 4 ? 1 : 4 - n;
    }
    if (k.kind == game_ballkind_black) {
        double best = 4;
        for (auto [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}}) {
            if (!b.inside(c + dc, r + dr)) continue;
            const cell& n = b.at(c + dc, r + dr);
            if (!game_iscolour(n.kind)) continue;
            std::vector<char> seen(b.cells.size(), 0);
            bool owned = false;
            const int size = b.walk(c + dc, r + dr, n.kind, seen, nullptr, &owned);
            best = std::min(best, size >= 4 ? 1.0 : 4.0 - size);
        }
        return 1 + best;
    }
    return k.kind == game_ballkind_empty ? 0 : 3;
}

double value(const board& b) {
    if (b.overflow) return -wonvalue;
    if (b.won) return wonvalue;
    double cost = std::numeric_limits<double>::max();
    for (int c = 0; c < b.w; ++c)
        for (int r = 0; r < b.h; ++r) {
            if (b.at(c, r).kind != game_ballkind_exit) continue;
            std::vector<char> counted(b.cells.size(), 0);
            double sum = 0;
            for (int above = r - 1; above >= 0; --above) sum += need(b, c, above, counted);
            cost = std::min(cost, sum);
        }
    if (cost == std::numeric_limits<double>::max()) return -wonvalue / 2; // every exit is gone
    double v = -1000 * cost + 20 * b.cleared;
    const int spawn = b.w / 2 - 1;
    for (int c = 0; c < b.w; ++c) {
        const int free = b.top(c);
        if (free < 3) v -= 200000.0 * (3 - free);
        if (c >= spawn && c <= spawn + 2 && free < 5) v -= 50000.0 * (5 - free);
        const int height = b.h - free;
        v -= 2.0 * height * height;
        // Above half the grid a column grows dangerous: clearing it then comes first.
        const int over = height - b.h / 2;
        if (over > 0) v -= 80.0 * over * over;
    }
    for (int c = 0; c < b.w; ++c)
        for (int r = 0; r < b.h; ++r) {
            const int k = b.at(c, r).kind;
            if (!game_iscolour(k)) continue;
            if (c + 1 < b.w && b.at(c + 1, r).kind == k) v += 4;
            if (r + 1 < b.h && b.at(c, r + 1).kind == k) v += 4;
        }
    return v;
}

using shape = computer_player::shape;
using plan = computer_player::plan;

shape shapeof(const game_piece& piece) {
    shape s;
    s.columns = piece.getcolumns();
    s.rows = piece.getrows();
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) s.kinds.push_back(piece.getcell(c, r)->kind);
    return s;
}

// A quarter turn clockwise, as the game turns a square piece: (i, j) goes to (n - 1 - j, i).
shape turned(const shape& s) {
    shape t = s;
    const int n = s.columns;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) t.kinds[size_t((n - 1 - j) + i * n)] = s.kinds[size_t(i + j * n)];
    return t;
}

// Every turn of a square piece (one for another shape) in every column its balls fit in.
struct placement {
    shape piece;
    int x, turns;
};

std::vector<placement> placements(const shape& piece, int width) {
    std::vector<placement> out;
    shape s = piece;
    const int turns = piece.columns == piece.rows ? 4 : 1;
    for (int t = 0; t < turns; ++t, s = turned(s)) {
        int lo = s.columns, hi = -1;
        for (int i = 0; i < s.columns; ++i)
            for (int j = 0; j < s.rows; ++j)
                if (s.kinds[size_t(i + j * s.columns)] != game_ballkind_empty)
                    lo = std::min(lo, i), hi = std::max(hi, i);
        if (hi < 0) break; // an empty piece: nothing to steer
        for (int x = -lo; x + hi < width; ++x) out.push_back({s, x, t});
    }
    return out;
}

// Whether the falling piece can still be turned and slid from its column to the target over
// the stacks on the way before it lands.
bool canreach(const game_player& player, const board& settled, const placement& p) {
    const double cellsperms = player.grid->rules.getfallspeed(player.speedlevel) / 1e6;
    const int from = player.currentpiece.x / 1000;
    double ms = framems * (2.0 * p.turns + 1);
    const int step = p.x > from ? 1 : -1;
    for (int x = from; x != p.x;) {
        x += step;
        ms += slidems + framems;
        const double y = player.currentpiece.y / 1000.0 + cellsperms * ms;
        for (int i = 0; i < p.piece.columns; ++i)
            for (int j = 0; j < p.piece.rows; ++j) {
                if (p.piece.kinds[size_t(i + j * p.piece.columns)] == game_ballkind_empty) continue;
                const int c = x + i;
                if (c < 0 || c >= settled.w || y + j + 1.5 > settled.top(c)) return false;
            }
    }
    return true;
}

board after(const board& before, const placement& p) {
    board b = before;
    b.drop(p.piece.kinds, p.piece.columns, p.piece.rows, p.x);
    if (!b.overflow) b.resolve();
    return b;
}

// Every reachable move of the piece is weighed by the board it leaves; the best few again with
// the next piece played after them.
plan choose(const game_player& player, const shape& piece) {
    const game_grid& g = *player.grid;
    const board now(g);
    const int from = player.currentpiece.x / 1000;
    plan best{piece, from, -std::numeric_limits<double>::infinity()};
    struct scored {
        placement p;
        board left;
        double value;
    };
    std::vector<scored> first;
    for (const placement& p : placements(piece, g.getcolumns())) {
        if (!canreach(player, now, p)) continue;
        board b = after(now, p);
        // The shorter way on a tie.
        const double v = value(b) - 0.5 * std::abs(p.x - from) - p.turns;
        first.push_back({p, std::move(b), v});
    }
    std::sort(first.begin(), first.end(), [](const scored& a, const scored& b) { return a.value > b.value; });
    const shape next = shapeof(player.nextpiece);
    for (size_t i = 0; i < std::min<size_t>(first.size(), 6); ++i) {
        double v = first[i].value;
        if (!first[i].left.won && !first[i].left.overflow) {
            double follow = -std::numeric_limits<double>::infinity();
            for (const placement& p : placements(next, g.getcolumns()))
                follow = std::max(follow, value(after(first[i].left, p)));
            if (follow > -std::numeric_limits<double>::infinity()) v = 0.5 * v + 0.5 * follow;
        }
        if (v > best.value) best = plan{first[i].p.piece, first[i].p.x, v};
    }
    return best;
}

} // namespace

keys computer_player::think() {
    keys k;
    const int state = player_.state;
    if (state != game_playerstate_falling || !player_.grid) {
        laststate_ = state;
        return k;
    }
    if (laststate_ != game_playerstate_falling) {
        planned_ = false;
        frames_ = 0;
        ++pieces_;
    }
    laststate_ = state;
    ++frames_;
    game_piece& piece = player_.currentpiece;
    if (!planned_) {
        plan_ = choose(player_, shapeof(piece));
        planned_ = true;
    }
    if (!(shapeof(piece) == plan_.target)) {
        // A turn the piece cannot make (it would collide) is given up after a while.
        if (frames_ > 40) {
            plan_.target = shapeof(piece);
            return k;
        }
        k.rotate = player_.rotatearmed != 0;
        return k;
    }
    const int target = plan_.column * 1000;
    if (piece.targetx == piece.x && frames_ < 300) {
        k.right = piece.x < target;
        k.left = piece.x > target;
    }
    k.down = frames_ > 1 && ((piece.x == target && piece.targetx == piece.x) || frames_ >= 300);
    return k;
}

} // namespace worlds_test
