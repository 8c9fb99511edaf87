/*
 * Drives one voice of the shared mixer, or, when voice_ is null, stands for a device's primary
 * buffer and sets the gain its whole group shares. SoundDevice attaches the voice after
 * construction, and the null test on voice_ picks the behaviour from then on. Voice state is read
 * and changed under the mixer's mutex, and the calls that deal with playing or position catch the
 * mixer up first. The destructor gives back the mixer reference that SoundDevice acquired before
 * constructing the buffer.
 */
#include "platform/audio/sound_buffer.h"

#include <cmath>

#include "platform/audio/mixer.h"

namespace plat {

int32_t gain_of_centibels(int centibels) {
    if (centibels >= SoundBuffer::volume_max) return 65536;
    // The formula alone would give about 0.66 at -10000, which rounds to 1, so silence needs its
    // own case.
    if (centibels <= SoundBuffer::volume_min) return 0;
    // A factor of ten in amplitude is 20 dB, or 2000 hundredths: -2000 gives 6553.6, rounded to
    // 6554.
    return int32_t(std::lround(65536.0 * std::pow(10.0, centibels / 2000.0)));
}

SoundBuffer::SoundBuffer(const PcmFormat& format, uint32_t bytes, std::shared_ptr<GroupGain> group)
    : format_(format), bytes_(bytes), group_(std::move(group)) {}

SoundBuffer::~SoundBuffer() {
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        if (voice_) {
            // The mixer was given a raw pointer, so the voice leaves it before being freed.
            m.remove_locked(voice_.get());
            // Duplicates share these samples; a lock left set would keep them silent, and their
            // own unlock() could not clear it.
            if (locked_) voice_->samples->locked = false;
            --m.headless_locked().live_buffers;
        }
    }
    voice_.reset();
    m.release();
}

void* SoundBuffer::lock(uint32_t* bytes) {
    if (bytes) *bytes = 0;
    if (!voice_) return nullptr;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    // locked_ marks this buffer as the holder, while samples->locked also shows a lock taken
    // through a duplicate. Only one of them can write at a time.
    if (locked_ || voice_->samples->locked || (m.headless_output_locked() && m.headless_locked().faults.lock))
        return nullptr;
    locked_ = true;
    voice_->samples->locked = true;
    if (bytes) *bytes = uint32_t(voice_->samples->bytes.size());
    return voice_->samples->bytes.data();
}

void SoundBuffer::unlock() {
    if (!voice_) return;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    if (locked_) {
        locked_ = false;
        voice_->samples->locked = false;
    }
}

int SoundBuffer::play() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    if (m.headless_output_locked()) {
        const AudioFaults& f = m.headless_locked().faults;
        if (!voice_ && f.primary_play) return refused;
        if (voice_ && f.play != ok) return f.play;
    }
    // The cursor is left alone, so play resumes after stop(). A primary buffer has nothing to
    // start.
    if (voice_) voice_->playing = true;
    return ok;
}

void SoundBuffer::stop() {
    if (!voice_) return;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    voice_->playing = false;
}

bool SoundBuffer::playing() {
    // A primary buffer counts as playing even after stop(), which ignores it.
    if (!voice_) return true;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    return voice_->playing;
}

uint32_t SoundBuffer::position() {
    if (!voice_) return 0;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    // The cast fits: a buffer holds at most 64 MiB, so its frame index stays within 32 bits.
    return uint32_t(voice_->cursor);
}

int SoundBuffer::set_volume(int centibels) {
    if (centibels < volume_min || centibels > volume_max) return -1;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    if (voice_) {
        voice_->centibels = centibels;
        voice_->gain = gain_of_centibels(centibels);
    } else {
        primary_centibels_ = centibels;
        // The voices hold the same GroupGain, so this one store reaches them all without changing
        // their own volumes.
        group_->gain = gain_of_centibels(centibels);
    }
    return 0;
}

int SoundBuffer::volume() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    return voice_ ? voice_->centibels : primary_centibels_;
}

} // namespace plat
