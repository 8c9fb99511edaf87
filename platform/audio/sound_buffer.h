#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/pcm_format.h"

namespace plat {

struct GroupGain;
struct Voice;
struct SampleData;

// A static buffer of samples played by the software mixer, made by a SoundDevice.
class SoundBuffer {
public:
    // Results of play.
    enum : int { ok = 0, lost = -2, refused = -3 };
    // Volumes are in hundredths of a decibel of attenuation.
    static constexpr int volume_max = 0;
    static constexpr int volume_min = -10000; // silent

    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // The whole buffer for writing its samples; null when it cannot be locked. While a buffer
    // is locked no voice over its samples sounds; unlock() makes the new samples audible.
    void* lock(uint32_t* bytes);
    void unlock();

    // Plays once from the current position; a buffer that is already playing goes on from where
    // it is. A buffer that plays to its end stops and rewinds to 0.
    int play();
    // Stops at the current position.
    void stop();
    bool playing();
    // Frame the next play starts from (or the one being played).
    uint32_t position();

    // 0 or -1 for a volume outside volume_min..volume_max.
    int set_volume(int centibels);
    int volume();

    bool primary() const { return !voice_; }
    uint32_t bytes() const { return bytes_; }
    const PcmFormat& format() const { return format_; }

private:
    friend class SoundDevice;
    SoundBuffer(const PcmFormat& format, uint32_t bytes, std::shared_ptr<GroupGain> group);

    PcmFormat format_;
    uint32_t bytes_ = 0;
    std::shared_ptr<GroupGain> group_;
    std::unique_ptr<Voice> voice_; // null for the primary buffer
    bool locked_ = false;
    int primary_centibels_ = 0;
};

// 16.16 gain of an attenuation in hundredths of a decibel (0 is 1.0, -10000 is silence).
int32_t gain_of_centibels(int centibels);

} // namespace plat
