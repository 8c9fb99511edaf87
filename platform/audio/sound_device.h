#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/pcm_format.h"
#include "platform/audio/sound_buffer.h"

namespace plat {

struct GroupGain;
class Window;

// The sound effects' device: static sample buffers and their duplicates, all played through
// the one software mixer. Buffers may outlive the device that made them.
class SoundDevice {
public:
    // Largest static buffer, in bytes.
    static constexpr uint32_t max_bytes = 64u << 20;

    // Null when there is no audio output.
    static std::unique_ptr<SoundDevice> create();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Shares the output with other programs while the window is shown. The mixer always
    // shares, so this only fails when the headless backend is told to; the window may be null.
    bool set_cooperative_level(const Window* window);
    // The primary buffer: it holds no samples; its volume scales every buffer of this device
    // and playing it keeps the output running. Null when it cannot be made.
    std::unique_ptr<SoundBuffer> create_primary();
    // A static buffer of `bytes` bytes (4 to max_bytes) of silence; null when the format is not
    // playable, the size is outside that range or the buffer cannot be made.
    std::unique_ptr<SoundBuffer> create_buffer(const PcmFormat& format, uint32_t bytes);
    // A new buffer that shares the original's samples, with a play cursor and a volume of its
    // own, stopped at 0. Null for a primary buffer or when it cannot be made.
    std::unique_ptr<SoundBuffer> duplicate(const SoundBuffer& original);

private:
    SoundDevice();
    std::shared_ptr<GroupGain> group_;
};

} // namespace plat
