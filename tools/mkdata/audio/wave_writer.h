#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/signal.h"

namespace mkaudio {

// A sample at full scale +-1 as signed 16-bit, rounded and saturated.
int16_t pcm16(float v);
// Interleaved 16-bit samples of one or more equally long channels.
std::vector<int16_t> interleave(const std::vector<const Signal*>& channels);

// A RIFF WAVE file of 16-bit PCM: the "fmt " chunk of 16 bytes and one "data" chunk.
mtools::Bytes wave_bytes(const std::vector<int16_t>& interleaved, int channels, int rate);
mtools::Bytes wave_bytes(const Signal& mono);

} // namespace mkaudio
