#pragma once
#include <algorithm>
#include <cstdint>
#include "engine/uti/uti_random.h"
#include "platform/video/frame_rate.h"

class tim_manager;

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

// The milliseconds a frame plays, whoever steps the game: the frame timer's, held to 1..100 (its
// first frame's 0 counts as the grids' clocks count it, and a stall jumps no further ahead), or a
// reference frame's (below) where there is no timer.
int game_framelength(const tim_manager* timer);

// What the game counts in frames (countdowns, the lives and steps of effects, a chance taken once
// a frame) counts frames of the 70 a second it was made for (plat::game_frames_per_second),
// reference frames, whatever the display's frames last.
//
// Turns each frame's length into the reference frames it stands for, the part of one it fell
// short of carried into the next frame: none in a short frame, several in a long one, as many in
// a second of play at any frame length. The count starts half a frame in, so that a frame counts
// its time rounded to reference frames, and the frames of 1000/70 ms that a clock of whole ms
// makes 14 or 15 long count one each, as every frame counted before. Local state only.
class game_referenceframes {
public:
    // Those of a frame of `ms` (at least 1 counts, as it does on the grids' clocks).
    int count(int ms) {
        return static_cast<int>(
            game_carry(static_cast<long long>(std::max(ms, 1)) * plat::game_frames_per_second, 1000, rest_));
    }

private:
    int32_t rest_ = 500; // thousandths of a reference frame
};

// A chance of 1 in `n` that comes once a reference frame, over a frame of `frames` of them: true
// once one of its draws from the runtime generator is `hit`. A frame of none draws nothing.
inline bool game_chance(int frames, int n, int hit) {
    for (int i = 0; i < frames; ++i)
        if (uti_random(n) == hit) return true;
    return false;
}
