/*
 * Mixes voices into stereo output and counts who needs that output. acquire opens it for the first
 * user and release closes it after the last; in between, frames are pulled by render from the
 * device's thread or, when headless, by catch_up_locked from elapsed time. Both end in
 * render_locked, where mix_voice adds each voice to an accumulator. Callers of the _locked methods
 * must hold mutex_; where output_mutex_ is needed too, it is taken first.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/byte_order.h"
#include "platform/core/process.h"

namespace plat {

namespace {

// Must not exceed half the length of acc_, which holds two values per frame.
constexpr int kChunk = 1024;             // frames mixed at a time
constexpr uint32_t kMaxCatchUpMs = 1000; // a longer gap is lost, like a device underrun

inline int32_t sample16(const uint8_t* p) { return int16_t(load_le16(p)); }

// One frame as left and right 16-bit values (8-bit samples are unsigned around 128).
inline void read_frame(const uint8_t* p, const PcmFormat& f, int32_t& l, int32_t& r) {
    if (f.bits == 16) {
        l = sample16(p);
        r = f.channels == 2 ? sample16(p + 2) : l;
    } else {
        l = (int32_t(p[0]) - 128) * 256;
        r = f.channels == 2 ? (int32_t(p[1]) - 128) * 256 : l;
    }
}

// frac is a fraction of 2^32: from 100 to 200 with 0x80000000 gives 150. The product needs 64
// bits.
inline int32_t lerp(int32_t a, int32_t b, uint32_t frac) { return a + int32_t((int64_t(b - a) * frac) >> 32); }

inline int16_t saturate(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

} // namespace

Mixer& Mixer::instance() {
    // Never destroyed: an output thread may still pull from it while the process exits.
    static Mixer* m = new Mixer;
    return *m;
}

Mixer::Mixer() : controls_(MasterVolume::defaults()) {}

bool Mixer::headless_backend() const { return backend() == Backend::headless; }

bool Mixer::acquire() {
    std::lock_guard<std::mutex> out_lock(output_mutex_);
    if (users_ > 0) {
        ++users_;
        return true;
    }
    if (headless_backend()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (headless_.faults.no_output) return false;
        rate_ = headless_.rate;
        headless_output_ = true;
        headless_.last_tick = ticks();
        headless_.remainder = 0;
    } else {
        // Opened without mutex_, which the device's thread may already want for its first pull.
        std::unique_ptr<AudioOutput> out = make_sdl_output();
        if (!out) return false;
        int rate = out->open();
        if (rate <= 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        rate_ = rate;
        headless_output_ = false;
        output_ = std::move(out);
    }
    users_ = 1;
    return true;
}

void Mixer::release() {
    std::lock_guard<std::mutex> out_lock(output_mutex_);
    if (users_ == 0 || --users_ > 0) return;
    std::unique_ptr<AudioOutput> out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out = std::move(output_);
        rate_ = 0;
        headless_output_ = false;
    }
    // The output's thread takes the mutex to mix: close it without holding that.
    if (out) out->close();
}

uint64_t Mixer::queued_locked(int sequence) const {
    for (const Voice* v : voices_) {
        if (v->kind == Voice::Kind::stream && v->capture == sequence && sequence >= 0) return v->queued;
    }
    return 0;
}

void Mixer::add_locked(Voice* v) {
    // Source frames per output frame in 32.32 fixed point: 22,050 Hz on a 44,100 Hz output gives
    // 0x80000000, half a frame. It is worked out from the rate of this moment, and is 0 while the
    // output is closed.
    v->step = rate_ > 0 ? (uint64_t(v->format.rate) << 32) / uint64_t(rate_) : 0;
    // Only the pointer is kept: the voice must stay alive until remove_locked.
    voices_.push_back(v);
}

void Mixer::remove_locked(Voice* v) { voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end()); }

int32_t Mixer::master_gain_locked() const {
    int64_t gain = 65536;
    for (const MasterVolume::Control& c : controls_) {
        uint32_t lo = std::min(c.minimum, c.maximum);
        uint32_t hi = std::max(c.minimum, c.maximum);
        if (hi - lo > 1) {
            // 65536 stands for full volume. A value of 32768 in 0..65535 gives 32768, about half,
            // and several volume controls multiply.
            gain = gain * ((int64_t(c.value - lo) << 16) / int64_t(hi - lo)) >> 16;
        } else if (c.value != c.minimum) {
            return 0; // a switch that is on mutes
        }
    }
    return int32_t(gain);
}

void Mixer::mix_voice(Voice& v, int32_t* acc, int frames) {
    const PcmFormat& f = v.format;
    const uint32_t fb = uint32_t(f.block_align);
    const int64_t gain = v.group ? (int64_t(v.gain) * v.group->gain) >> 16 : v.gain;
    int32_t l, r, l1, r1;

    if (v.kind == Voice::Kind::buffer) {
        // A locked buffer is silent and keeps its place.
        if (!v.playing || !v.samples || v.samples->locked) return;
        const uint8_t* base = v.samples->bytes.data();
        const size_t total = v.samples->bytes.size() / fb;
        // A buffer that played to its end stops and starts from 0 next time.
        auto ended = [&] {
            if (v.cursor < total) return false;
            v.playing = false;
            v.cursor = 0;
            v.frac = 0;
            return true;
        };
        if (ended()) return;
        for (int i = 0; i < frames; ++i) {
            read_frame(base + v.cursor * fb, f, l, r);
            if (v.frac) {
                // The last frame fades towards silence, as no frame follows it.
                if (v.cursor + 1 < total)
                    read_frame(base + (v.cursor + 1) * fb, f, l1, r1);
                else
                    l1 = r1 = 0;
                l = lerp(l, l1, v.frac);
                r = lerp(r, r1, v.frac);
            }
            acc[2 * i] += int32_t((l * gain) >> 16);
            acc[2 * i + 1] += int32_t((r * gain) >> 16);
            // The high half of t is whole frames to advance, the low half the fraction kept: with
            // a step of 0x80000000 the cursor moves every second output frame.
            uint64_t t = uint64_t(v.frac) + v.step;
            v.cursor += size_t(t >> 32);
            v.frac = uint32_t(t);
            if (ended()) return;
        }
        return;
    }

    // Stream: play the queued blocks in order; a block whose frames are used up is done.
    const size_t cap = v.ring.size();
    // A tail shorter than a frame is not mixed but still counts as played: a 10-byte block of
    // 4-byte frames ends after two frames with played up by 10. The loop also passes over blocks
    // too short to hold a frame.
    auto drop_used = [&] {
        while (v.queued_blocks > 0 && v.ring[v.head].bytes - v.offset < fb) {
            const Voice::Block& b = v.ring[v.head];
            v.played += b.bytes - v.offset;
            v.consumed += b.bytes;
            v.head = (v.head + 1) % cap;
            --v.queued_blocks;
            v.offset = 0;
        }
    };
    std::vector<uint8_t>* capture =
        v.capture >= 0 && headless_.capturing ? &headless_.streams[size_t(v.capture)] : nullptr;
    drop_used();
    for (int i = 0; i < frames && v.queued_blocks > 0; ++i) {
        const Voice::Block& b = v.ring[v.head];
        const uint8_t* p = b.data + v.offset;
        read_frame(p, f, l, r);
        if (v.frac) {
            const uint8_t* next = nullptr;
            // The neighbour may be the first frame of the next block, which keeps the seam between
            // blocks smooth; without one the current frame is used as it is.
            if (v.offset + 2 * fb <= b.bytes)
                next = p + fb;
            else if (v.queued_blocks > 1 && v.ring[(v.head + 1) % cap].bytes >= fb)
                next = v.ring[(v.head + 1) % cap].data;
            if (next) {
                read_frame(next, f, l1, r1);
                l = lerp(l, l1, v.frac);
                r = lerp(r, r1, v.frac);
            }
        }
        acc[2 * i] += int32_t((l * gain) >> 16);
        acc[2 * i + 1] += int32_t((r * gain) >> 16);
        uint64_t t = uint64_t(v.frac) + v.step;
        v.frac = uint32_t(t);
        // Goes frame by frame because a fast voice may cross block ends. Capture takes source
        // bytes, before resampling and volume, and includes frames skipped over.
        for (uint64_t n = t >> 32; n > 0 && v.queued_blocks > 0; --n) {
            const Voice::Block& cur = v.ring[v.head];
            if (capture) capture->insert(capture->end(), cur.data + v.offset, cur.data + v.offset + fb);
            v.offset += fb;
            v.played += fb;
            drop_used();
        }
    }
}

void Mixer::render(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    render_locked(out, frames);
}

void Mixer::render_locked(int16_t* out, int frames) {
    const int32_t master = master_gain_locked();
    const bool capture = headless_output_ && headless_.capturing;
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        std::fill(acc_, acc_ + 2 * n, 0);
        for (Voice* v : voices_) mix_voice(*v, acc_, n);
        if (out || capture) {
            if (capture) headless_.output.reserve(headless_.output.size() + size_t(2 * n));
            for (int k = 0; k < 2 * n; ++k) {
                // Clipped only after the master volume: two voices at 30000 sum to 60000, which is
                // 30000 at half volume but 32767 at full.
                int16_t s = saturate((int64_t(acc_[k]) * master) >> 16);
                if (out) out[k] = s;
                if (capture) headless_.output.push_back(s);
            }
        }
        if (out) out += 2 * n;
        frames -= n;
    }
}

void Mixer::catch_up_locked() {
    if (!headless_output_ || headless_.manual) return;
    uint32_t now = ticks();
    // Unsigned, so it stays right when the tick count wraps past zero.
    uint32_t elapsed = now - headless_.last_tick;
    headless_.last_tick = now;
    if (elapsed > kMaxCatchUpMs) {
        elapsed = kMaxCatchUpMs;
        headless_.remainder = 0;
    }
    // In thousandths of a frame: 1 ms at 44,100 Hz gives 44,100, so 44 frames now and 100 carried
    // over. Without the carry the output would slowly fall behind.
    uint64_t due = uint64_t(elapsed) * uint64_t(rate_) + headless_.remainder;
    headless_.remainder = due % 1000;
    render_locked(nullptr, int(due / 1000));
}

} // namespace plat
