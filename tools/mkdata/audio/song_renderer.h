#pragma once
#include "tools/mkdata/audio/signal.h"
#include "tools/mkdata/audio/song.h"

namespace mkaudio {

// Stereo samples of one round of a song.
struct StereoLoop {
    Signal left, right;
    size_t size() const { return left.size(); }
};

// Plays the song into exactly one loop's length. The loop is circular: what rings on past
// the end (note tails, echoes, the room) sounds again over its start, just as it would when
// the track starts over, so the last sample joins the first without a seam. Levelled to a
// common loudness with the peaks held below -1 dBFS.
StereoLoop render_song(const Song& song, int rate);

} // namespace mkaudio
