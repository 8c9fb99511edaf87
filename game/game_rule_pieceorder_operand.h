#pragma once
#include <cstdint>
#include "game/CPieceOrderableItem.h"

// A piece-order operand: opens or closes a loop or a pool, asks for a random piece, or a delay
// (stored, passed over). Stored as a 32-byte "MOPR1.00" record.
class game_rule_pieceorder_operand : public CPieceOrderableItem {
public:
    enum {
        type_loopstart = 0,
        type_loopend = 1,
        type_poolstart = 2,
        type_delay = 3,
        type_poolend = 4,
        type_randompiece = 5,
    };

    game_rule_pieceorder_operand() = default;
    explicit game_rule_pieceorder_operand(int type, int p1 = 0, int p2 = 0) : type(type), p1(p1), p2(p2) {}

    int32_t type = 0;
    int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0; // p3..p5 carried without meaning

    int save(fio_writer& writer) const override;
    int load(fio_reader& reader) override;

    // What a rules editor may enter for a parameter: its range and label.
    struct parameterinfo {
        int type;
        int parameter; // 1 = p1, 2 = p2
        int minimum;
        int maximum;
        const char* label;
    };
    // The description of one parameter of a type, or null for a parameter without meaning
    // (loop end, pool end, random piece, p3..p5).
    static const parameterinfo* describeparameter(int type, int parameter);
};
