#pragma once
#include <cstdint>

// What moves by a frame's length moves by whole units (thousandths of a cell, degrees), and a
// frame's amount is seldom whole: the part short of a unit is kept in `rest` and carried into the
// next frame, so that a second of play moves as far in short frames as in long ones. `amount` is
// in 1/`per` of a unit; `rest` stays in 0..per-1 (a negative amount rounds down). Returns the
// whole units to move now. A rest is local to what moves: it is never sent or stored.
inline long long game_carry(long long amount, long long per, int32_t& rest) {
    const long long total = amount + rest;
    long long whole = total / per;
    if (total % per < 0) --whole;
    rest = static_cast<int32_t>(total - whole * per);
    return whole;
}
