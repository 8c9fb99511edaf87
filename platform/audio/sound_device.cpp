/*
 * Makes the buffers that play through the shared mixer and ties them to one GroupGain. Each
 * creation tests for simulated headless faults, acquires a mixer reference and then builds an
 * object whose destructor releases it. Sample buffers are also registered with the mixer as
 * voices; a primary buffer has no voice and is not. The device holds a reference of its own,
 * separate from those of its buffers.
 */
#include "platform/audio/sound_device.h"

#include <new>

#include "platform/audio/mixer.h"

namespace plat {

SoundDevice::SoundDevice() : group_(std::make_shared<GroupGain>()) {}

std::unique_ptr<SoundDevice> SoundDevice::create() {
    // A failed acquire() leaves nothing to release, so no device object may exist whose destructor
    // would do so.
    if (!Mixer::instance().acquire()) return nullptr;
    return std::unique_ptr<SoundDevice>(new SoundDevice);
}

SoundDevice::~SoundDevice() { Mixer::instance().release(); }

bool SoundDevice::set_cooperative_level(const Window* /*window*/) {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    return !(m.headless_output_locked() && m.headless_locked().faults.cooperative);
}

std::unique_ptr<SoundBuffer> SoundDevice::create_primary() {
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        if (m.headless_output_locked() && m.headless_locked().faults.primary) return nullptr;
    }
    if (!m.acquire()) return nullptr;
    // voice_ stays null, which is what makes this buffer primary; the group passed here is what
    // its set_volume() changes.
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(PcmFormat(), 0, group_));
}

std::unique_ptr<SoundBuffer> SoundDevice::create_buffer(const PcmFormat& format, uint32_t bytes) {
    if (!format.playable() || bytes < 4 || bytes > max_bytes) return nullptr;
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        if (m.headless_output_locked() && m.headless_locked().faults.create_buffer) return nullptr;
    }
    std::shared_ptr<SampleData> samples;
    // Allocating before acquire() means that running out of memory here leaves no mixer reference
    // to give back.
    try {
        samples = std::make_shared<SampleData>();
        // Silence: 0 for 16-bit samples, 128 for unsigned 8-bit ones.
        samples->bytes.assign(bytes, format.bits == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!m.acquire()) return nullptr;
    // From here b owns the acquired reference: if making the voice throws, its destructor releases
    // it.
    std::unique_ptr<SoundBuffer> b(new SoundBuffer(format, bytes, group_));
    b->voice_ = std::make_unique<Voice>(Voice::Kind::buffer, format);
    b->voice_->samples = std::move(samples);
    b->voice_->group = group_;
    std::lock_guard<std::mutex> lock(m.mutex());
    // Samples and group are set before the voice is added, since the mixer may use it as soon as
    // the mutex is free.
    m.add_locked(b->voice_.get());
    ++m.headless_locked().live_buffers;
    return b;
}

std::unique_ptr<SoundBuffer> SoundDevice::duplicate(const SoundBuffer& original) {
    if (!original.voice_) return nullptr;
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        if (m.headless_output_locked() && m.headless_locked().faults.duplicate) return nullptr;
    }
    if (!m.acquire()) return nullptr;
    // The duplicate joins this device's group, even if another device made the original.
    std::unique_ptr<SoundBuffer> b(new SoundBuffer(original.format_, original.bytes_, group_));
    b->voice_ = std::make_unique<Voice>(Voice::Kind::buffer, original.format_);
    b->voice_->group = group_;
    std::lock_guard<std::mutex> lock(m.mutex());
    // Only the pointer is copied, so writing through either buffer changes both, and a lock on one
    // silences both. The new voice keeps its default full volume, whatever the original's is.
    b->voice_->samples = original.voice_->samples;
    m.add_locked(b->voice_.get());
    ++m.headless_locked().live_buffers;
    return b;
}

} // namespace plat
