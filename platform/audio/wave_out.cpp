/*
 * Plays a caller's PCM blocks as one stream voice of the shared mixer. queue() appends to a
 * circular queue that is played from its head, and progress is kept as running byte counts. A
 * ticket is the value of the queued count after its block, so done() is a single comparison with
 * the consumed count. Queries and queue changes catch the mixer up first, under its mutex. open()
 * acquires a mixer reference that the destructor releases.
 */
#include "platform/audio/wave_out.h"

#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "platform/core/process.h"

namespace plat {

int WaveOut::device_count() { return 1; }

bool WaveOut::device_name(int device, std::string* name) {
    // With one device, -1 and 0 pass and 1 is refused.
    if (device != default_device && (device < 0 || device >= device_count())) return false;
    if (name) *name = backend() == Backend::headless ? "Headless audio output" : "SDL audio output";
    return true;
}

WaveOut::WaveOut(const PcmFormat& format) : format_(format) {}

std::unique_ptr<WaveOut> WaveOut::open(int device, const PcmFormat& format) {
    if (device != default_device && (device < 0 || device >= device_count())) return nullptr;
    if (!format.playable()) return nullptr;
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        if (m.headless_backend() && m.headless_locked().faults.wave_open) return nullptr;
    }
    if (!m.acquire()) return nullptr;
    std::unique_ptr<WaveOut> w(new WaveOut(format));
    w->voice_ = std::make_unique<Voice>(Voice::Kind::stream, format);
    // The size must not start at 0: queue() takes indexes modulo it and grows it by doubling.
    w->voice_->ring.resize(8);
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    Mixer::Headless& h = m.headless_locked();
    if (m.headless_output_locked()) {
        // Taken before the append, the size is the new entry's index: the first stream gets 0.
        // Without headless output both this and the voice's capture stay -1.
        w->sequence_ = int(h.streams.size());
        h.streams.emplace_back();
        w->voice_->capture = w->sequence_;
    }
    ++h.live_streams;
    m.add_locked(w->voice_.get());
    return w;
}

WaveOut::~WaveOut() {
    Mixer& m = Mixer::instance();
    {
        std::lock_guard<std::mutex> lock(m.mutex());
        m.catch_up_locked();
        // The voice must leave the mixer before it is freed, as the mixer holds only a raw
        // pointer.
        m.remove_locked(voice_.get());
        --m.headless_locked().live_streams;
    }
    voice_.reset();
    m.release();
}

uint64_t WaveOut::queue(const void* data, uint32_t bytes) {
    // 0 cannot be mistaken for a real ticket, because an accepted block raises the count to at
    // least 1.
    if (!data || bytes == 0) return 0;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    Voice& v = *voice_;
    if (v.queued_blocks == v.ring.size()) {
        // Grow the circular queue, keeping the order.
        std::vector<Voice::Block> grown(v.ring.size() * 2);
        // Unrolls the queue to start at index 0. With 8 slots full and head at 6, slots 6, 7, 0 to
        // 5 move to 0 to 7, and the new block goes to 8.
        for (size_t i = 0; i < v.queued_blocks; ++i) grown[i] = v.ring[(v.head + i) % v.ring.size()];
        v.ring.swap(grown);
        v.head = 0;
    }
    // Only the pointer is stored. With head 6, 3 blocks queued and 8 slots, the block lands in
    // slot 9 % 8 = 1.
    v.ring[(v.head + v.queued_blocks) % v.ring.size()] = {static_cast<const uint8_t*>(data), bytes};
    ++v.queued_blocks;
    // Blocks of 1000 and 500 bytes get tickets 1000 and 1500.
    v.queued += bytes;
    return v.queued;
}

bool WaveOut::done(uint64_t ticket) {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    return voice_->consumed >= ticket;
}

uint64_t WaveOut::played() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    return voice_->played;
}

uint64_t WaveOut::pending() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    return voice_->queued - voice_->consumed;
}

void WaveOut::reset() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    m.catch_up_locked();
    Voice& v = *voice_;
    v.head = 0;
    v.queued_blocks = 0;
    v.offset = 0;
    // Clears the resampling fraction too, so the next block starts exactly on its first frame.
    v.frac = 0;
    // Raising consumed, rather than zeroing the counts, completes every ticket already given and
    // keeps later ones larger. With 1500 queued and 600 played, pending() becomes 0, played()
    // stays 600, and a further 200 bytes get ticket 1700.
    v.consumed = v.queued;
}

int WaveOut::set_volume(int centibels) {
    if (centibels < SoundBuffer::volume_min || centibels > SoundBuffer::volume_max) return -1;
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    voice_->centibels = centibels;
    // Affects this stream alone; open() gives the voice no group, so it is not tied to a primary
    // buffer's volume.
    voice_->gain = gain_of_centibels(centibels);
    return 0;
}

int WaveOut::volume() {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    // Returns the value as set, since the rounded gain could not give it back exactly.
    return voice_->centibels;
}

} // namespace plat
