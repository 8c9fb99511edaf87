#include "game/game_rule_pieceorder_operand.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"

int game_rule_pieceorder_operand::save(fio_writer& w) const
{
    w.write("MOPR1.00", 8);
    w.writeint(type);
    w.writeint(p1);
    w.writeint(p2);
    w.writeint(p3);
    w.writeint(p4);
    w.writeint(p5);
    return 0;
}

int game_rule_pieceorder_operand::load(fio_reader& r)
{
    char magic[8] = {};
    r.read(magic, 8);
    if (!game_magicequal(magic, "MOPR1.00")) {
        uti_log(3, "\ngame_rule_pieceorder_operand::load: not an operand record.");
        return -1;
    }
    r.readint(type);
    r.readint(p1);
    r.readint(p2);
    r.readint(p3);
    r.readint(p4);
    r.readint(p5);
    return 0;
}
