#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/pcm_format.h"

namespace plat {

// Gain shared by the voices of one sound device (its primary buffer's volume).
struct GroupGain {
    int32_t gain = 65536; // 1.0 in 16.16
};

// Samples of a static buffer, shared with its duplicates. While the buffer is locked for
// writing the mixer leaves every voice over it alone.
struct SampleData {
    std::vector<uint8_t> bytes;
    bool locked = false;
};

// One source of the mix: a static sound buffer (samples shared with its duplicates, a play
// cursor of its own) or a wave-out stream (blocks queued by the caller, played in order).
// Every field is guarded by the mixer's mutex.
struct Voice {
    enum class Kind { buffer, stream };

    explicit Voice(Kind k, const PcmFormat& f) : kind(k), format(f) {}

    Kind kind;
    PcmFormat format;
    int32_t gain = 65536; // this voice's volume, 16.16
    int centibels = 0;    // the volume as set: 0 full .. -10000 silent
    std::shared_ptr<GroupGain> group;
    uint64_t step = 0; // source frames per output frame, 32.32
    uint32_t frac = 0; // position between the current frame and the next, 0.32

    // Static buffer.
    std::shared_ptr<SampleData> samples;
    size_t cursor = 0; // frame index
    bool playing = false;

    // Stream: blocks stay the caller's memory until they are done or the stream is reset.
    struct Block {
        const uint8_t* data;
        uint32_t bytes;
    };
    std::vector<Block> ring; // circular queue of queued blocks
    size_t head = 0;         // index of the block being played
    size_t queued_blocks = 0;
    uint32_t offset = 0;   // byte offset inside the head block
    uint64_t queued = 0;   // bytes accepted so far
    uint64_t consumed = 0; // bytes played or dropped by a reset
    uint64_t played = 0;   // bytes played
    int capture = -1;      // index of this stream's capture, -1 none
};

} // namespace plat
