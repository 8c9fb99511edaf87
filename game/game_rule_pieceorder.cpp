#include "game/game_rule_pieceorder.h"
#include <algorithm>
#include <string_view>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_rule_pieceorder_operand.h"
#include "game/game_rules.h"
#include "platform/core/rtrandom.h"

namespace {

constexpr int32_t forever = 999999;

using operand = game_rule_pieceorder_operand;

const operand* asoperand(const CPieceOrderableItem* item) { return dynamic_cast<const operand*>(item); }

bool isoperand(const CPieceOrderableItem* item, int type) {
    const operand* op = asoperand(item);
    return op && op->type == type;
}

// Placeholders of a piece from an order that belongs to no rules: drawn from a table of its own.
game_rules& unboundrules() {
    static game_rules rules;
    return rules;
}

} // namespace

void game_rule_pieceorder::clear() {
    items.clear();
    pool.clear();
    loopstack.clear();
    poolremaining = 0;
}

void game_rule_pieceorder::rewind() {
    position = 0;
    loopstack.clear();
}

bool game_rule_pieceorder::load(fio_reader& r) {
    clear();
    int count = 0;
    bool whole = r.readint(count) == 0 && count >= 0;
    for (int i = 0; i < count; ++i) {
        // Peek at the next record's magic. The position is restored absolutely: a short read
        // may have consumed fewer than 8 bytes, or none.
        const int start = r.seek(0, 1);
        char peek[8] = {};
        r.read(peek, 8);
        r.seek(start, 0);
        const std::string_view magic(peek, sizeof peek);
        std::unique_ptr<CPieceOrderableItem> item;
        if (magic.find("MLVL") != std::string_view::npos)
            item = std::make_unique<CLevelBallGrid>();
        else if (magic.find("MOPR") != std::string_view::npos)
            item = std::make_unique<game_rule_pieceorder_operand>();
        else {
            uti_log(3,
                    "\ngame_rule_pieceorder::load: item %d of %d is missing or of no known "
                    "kind; the list ends there.",
                    i + 1, count);
            whole = false;
            break;
        }
        whole = item->load(r) == 0 && whole; // appended whatever it returns
        items.push_back(std::move(item));
        if (r.seek(0, 1) == start) { // a reader that cannot move on would repeat this record for ever
            whole = false;
            break;
        }
    }
    return whole;
}

void game_rule_pieceorder::save(fio_writer& w) const {
    w.writeint(static_cast<int>(items.size()));
    for (const auto& item : items) item->save(w);
}

void game_rule_pieceorder::copy(const game_rule_pieceorder& o) {
    if (&o == this) return;
    clear();
    position = o.position;
    loopstack = o.loopstack;
    poolremaining = o.poolremaining;
    for (const auto& piece : o.pool) {
        auto p = std::make_unique<CLevelBallGrid>();
        p->copy(*piece);
        pool.push_back(std::move(p));
    }
    for (const auto& item : o.items) {
        if (auto* grid = dynamic_cast<const CLevelBallGrid*>(item.get())) {
            auto p = std::make_unique<CLevelBallGrid>();
            p->copy(*grid);
            items.push_back(std::move(p));
        } else if (auto* op = dynamic_cast<const game_rule_pieceorder_operand*>(item.get())) {
            items.push_back(std::make_unique<game_rule_pieceorder_operand>(*op));
        }
    }
}

int game_rule_pieceorder::draw(int n) {
    if (n <= 0) return 0;
    if (rules) return rules->random(n);
    return plat::rt_rand() % n;
}

int game_rule_pieceorder::countfrom(int p1, int p2) {
    if (p1 == -1) return forever;
    const long long span = static_cast<long long>(p2) - p1 + 1;
    if (span == 0) return p1;
    const long long count = p1 + static_cast<long long>(draw(static_cast<int>(std::min<long long>(span, 0x7fffffff))));
    return static_cast<int>(std::clamp<long long>(count, -0x7fffffffLL - 1, 0x7fffffffLL));
}

bool game_rule_pieceorder::canproduce() const {
    for (const auto& item : items)
        if (dynamic_cast<const CLevelBallGrid*>(item.get()) || isoperand(item.get(), operand::type_randompiece))
            return true;
    return false;
}

void game_rule_pieceorder::randompiece(CLevelBallGrid& result) {
    result.setsize(3, 3);
    const int colours = rules ? std::clamp<int>(rules->colours, 0, game_maxcolours) : 7;
    auto colour = [&] { return colours <= 0 ? 1 : draw(colours) + 1; };
    if (CLevelBallGrid::cell* centre = result.getcell(1, 1)) centre->kind = colour();
    int column = 1;
    int row = 1;
    if (draw(3) != 0)
        column = draw(3) != 0 ? 2 : 0;
    else
        row = draw(3) != 0 ? 2 : 0;
    CLevelBallGrid::cell* second = result.getcell(column, row);
    const int kind = colour();
    if (second) second->kind = kind;
    const int single = rules ? rules->singleballpercent : 50;
    if (draw(101) < single && second) second->kind = game_ballkind_empty;
}

// An order that cannot give a piece: read with wrapping it gives random pieces, without it is
// at its end.
int game_rule_pieceorder::nothingleft(CLevelBallGrid& result, bool nowrap) {
    if (nowrap) {
        position = static_cast<int32_t>(items.size());
        return -1;
    }
    randompiece(result);
    return 0;
}

int game_rule_pieceorder::produce(CLevelBallGrid& result, bool nowrap) {
    const int32_t size = static_cast<int32_t>(items.size());
    for (;;) {
        // 1. A pool being pulled from. The position rests on the pool's end meanwhile.
        if (poolremaining > 0) {
            if (!pool.empty()) {
                result.copy(*pool[draw(static_cast<int>(pool.size()))]);
                if (poolremaining != forever) poolremaining = std::max(poolremaining - 1, 0);
                return 0;
            }
            poolremaining = 0; // a pool of no pieces is passed over
        }
        if (!canproduce()) return nothingleft(result, nowrap);

        // 2. The item at the position.
        if (position < 0 || position > size) position = size;
        bool found = false;
        if (position == size) {
            if (nowrap) return -1;
            --position; // the advance wraps round
        } else {
            const CPieceOrderableItem* item = items[position].get();
            if (const auto* grid = dynamic_cast<const CLevelBallGrid*>(item)) {
                result.copy(*grid);
                found = true;
            } else if (isoperand(item, operand::type_randompiece)) {
                randompiece(result);
                found = true;
            } else if (!isoperand(item, operand::type_poolend)) {
                // The advance acts on this item. A pool's end whose pieces are used up is left
                // behind instead of being examined again.
                --position;
            }
        }

        // 3. Advance to the next item that makes a piece or opens a pool.
        for (;;) {
            if (++steps_ > maxsteps) {
                uti_log(3, "\ngame_rule_pieceorder::getnextpiece: the order yields no piece.");
                return found ? 0 : nothingleft(result, nowrap);
            }
            ++position;
            if (position >= size) {
                if (nowrap) {
                    position = size;
                    break;
                }
                position = 0;
                loopstack.clear();
            }
            const CPieceOrderableItem* item = items[position].get();
            const operand* op = asoperand(item);
            if (!op || op->type == operand::type_poolend || op->type == operand::type_randompiece) break;
            if (op->type == operand::type_loopstart) {
                if (loopstack.empty() || loopstack.back().start != position)
                    loopstack.push_back({position, countfrom(op->p1, op->p2)});
            } else if (op->type == operand::type_loopend) {
                if (loopstack.empty()) continue;
                loopentry& top = loopstack.back();
                if (top.remaining != forever) --top.remaining;
                if (top.remaining < 1)
                    loopstack.pop_back();
                else
                    position = top.start;
            } else if (op->type == operand::type_poolstart && !poolbuilding) {
                // Fill the pool from the items up to its end (a pool inside a pool is passed
                // over), then pull pieces from it.
                pool.clear();
                poolremaining = 0;
                ++position;
                poolbuilding = 1;
                while (!(position < size && isoperand(items[position].get(), operand::type_poolend)) && position != 0 &&
                       pool.size() < maxpoolsize) {
                    auto piece = std::make_unique<CLevelBallGrid>();
                    produce(*piece, false);
                    pool.push_back(std::move(piece));
                }
                poolbuilding = 0;
                poolremaining = countfrom(op->p1, op->p2);
                break;
            }
        }
        if (found) return 0;
    }
}

int game_rule_pieceorder::getnextpiece(CLevelBallGrid& result, bool nowrap) {
    steps_ = 0;
    try {
        if (produce(result, nowrap) < 0) return -1;
    } catch (...) {
        uti_log(3, "\ngame_rule_pieceorder::getnextpiece: caught exception, a random piece is used.");
        poolbuilding = 0;
        randompiece(result);
    }
    result.resolve(rules ? *rules : unboundrules());
    return 0;
}
