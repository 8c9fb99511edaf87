#include "game/game_rule_pieceorder.h"
#include <string_view>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "game/game_rule_pieceorder_operand.h"

void game_rule_pieceorder::clear()
{
    items.clear();
    pool.clear();
    loopstack.clear();
    poolremaining = 0;
}

void game_rule_pieceorder::rewind()
{
    position = 0;
    loopstack.clear();
}

void game_rule_pieceorder::load(fio_reader& r)
{
    clear();
    int count = 0;
    r.readint(count);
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
            uti_log(3, "\ngame_rule_pieceorder::load: item %d of %d is missing or of no known "
                       "kind; the list ends there.", i + 1, count);
            break;
        }
        item->load(r); // appended whatever it returns
        items.push_back(std::move(item));
        if (r.seek(0, 1) == start)
            break; // a reader that cannot move on would repeat this record for ever
    }
}

void game_rule_pieceorder::save(fio_writer& w) const
{
    w.writeint(static_cast<int>(items.size()));
    for (const auto& item : items)
        item->save(w);
}

void game_rule_pieceorder::copy(const game_rule_pieceorder& o)
{
    if (&o == this)
        return;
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
