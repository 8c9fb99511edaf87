#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/pcm_format.h"

namespace plat {

struct Voice;

// A streaming output: blocks of PCM queued by the caller are played in order through the
// software mixer (resampled to the output rate), and each block reports when it is done.
class WaveOut {
public:
    // Device numbers: 0 .. device_count()-1, or default_device. Every device is the one mixer.
    static constexpr int default_device = -1;
    static int device_count();
    // The device's name; false for a device that does not exist.
    static bool device_name(int device, std::string* name);

    // Null when the device does not exist, the format is not playable or there is no output.
    static std::unique_ptr<WaveOut> open(int device, const PcmFormat& format);
    // Stops playing; queued blocks are dropped.
    ~WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // Queues `bytes` bytes after everything queued. The memory is read while the block plays
    // and must stay valid and unchanged until done(ticket) or reset(). Returns the ticket
    // (the stream's byte count at the block's end), 0 for an empty block.
    uint64_t queue(const void* data, uint32_t bytes);
    // True once the block of the ticket has played or was dropped by reset().
    bool done(uint64_t ticket);
    // Bytes played so far (dropped bytes do not count).
    uint64_t played();
    // Bytes queued and not yet done.
    uint64_t pending();
    // Drops every queued block at once: all of them are done.
    void reset();

    // 0 or -1 for a volume outside -10000..0 (hundredths of a decibel).
    int set_volume(int centibels);
    int volume();

    const PcmFormat& format() const { return format_; }
    // Order in which this stream was opened since the headless backend was last reset.
    int sequence() const { return sequence_; }

private:
    explicit WaveOut(const PcmFormat& format);

    PcmFormat format_;
    std::unique_ptr<Voice> voice_;
    int sequence_ = -1;
};

} // namespace plat
