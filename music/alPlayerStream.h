// A write-only stream that plays PCM through a wave-out device: written bytes fill fixed-size
// blocks, and each block is queued to the device as soon as it is full.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "music/alStream.h"
#include "platform/audio/wave_out.h"

class alPlayerStream : public alStream {
public:
    // Longest wait for the device before a blocking write or a draining close gives up: the
    // device made no progress for this long.
    static constexpr int kStallMs = 250;
    // Largest block memory a player may ask for.
    static constexpr int64_t kMaxBytes = int64_t(64) << 20;

    alPlayerStream() = default;
    ~alPlayerStream() override;

    // Closes what was open and opens `device` (-1 the default) for `stereo` (0/1) PCM of 16 or
    // 8 bits (`bits16` 1/0) at `rate`, with `blockcount` blocks of `samplesperblock` samples
    // per channel. 0, or -1 when the arguments are out of range, memory runs out or the
    // device does not open.
    int open(int rate, int stereo, int bits16, int samplesperblock, int blockcount, int device);

    // CONTROL_ROOM answers the free bytes; others go to the base.
    enum : int { CONTROL_SETBLOCKING = 38, CONTROL_BLOCKING = 39, CONTROL_SETDRAIN = 40, CONTROL_DRAIN = 41 };
    int64_t control(int code, void* pointer, int64_t value) override;

    // Name of a wave-out device copied into `buffer` (cut to fit, zero-terminated); its length,
    // or 0 with an empty text when the device does not exist.
    static int describedevice(int device, char* buffer, int size);

    int blockbytes() const { return blockbytes_; }
    int blockcount() const { return int(headers_.size()); }

protected:
    int rawclose() override;
    int rawwrite(const void* buffer, int length) override;

private:
    struct Header {
        bool prepared = false; // queued to the device and not yet seen done
        uint64_t ticket = 0;
    };

    class Watch;

    void unpreparedone();
    int firstfree() const;
    int queued() const;

    std::unique_ptr<plat::WaveOut> device_;
    std::vector<Header> headers_;
    std::vector<unsigned char> memory_;
    int blockbytes_ = 0;
    int current_ = 0;
    int fill_ = 0; // bytes already in the current block; 0 = no block being filled
    int blocking_ = 1;
    int drain_ = -1;
};
