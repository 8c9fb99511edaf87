/*
 * Steers the headless output through state kept inside the one Mixer, holding no data of its own.
 * Calls keep the mixer's mutex from start to end, so they never interleave with a mix. Those that
 * switch pacing or capture, or take captured data, first let the mixer render what the clock says
 * is due; otherwise frames from before the call would count as coming after it.
 */
#include "platform/audio/headless_audio.h"

#include "platform/core/clock.h"

namespace plat {

namespace {

// Hands back f's result by value, so nothing refers to the state once the lock is gone. The mutex
// is not recursive, so f must not call Mixer::render, which takes it again.
template <class F>
auto with_headless(F f) {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    return f(m, m.headless_locked());
}

} // namespace

void HeadlessAudio::reset() {
    with_headless([](Mixer& m, Mixer::Headless& h) {
        h.rate = 44100;
        h.manual = false;
        h.faults = Faults();
        h.capturing = false;
        h.output.clear();
        // Emptied one by one, not removed: open streams still index this list by their sequence.
        for (std::vector<uint8_t>& s : h.streams) s.clear();
        h.last_tick = ticks();
        h.remainder = 0;
        m.controls_locked() = MasterVolume::defaults();
        return 0;
    });
}

void HeadlessAudio::set_rate(int rate) {
    with_headless([&](Mixer&, Mixer::Headless& h) {
        // A rate out of range is ignored and the earlier one stays.
        if (rate >= PcmFormat::min_rate && rate <= PcmFormat::max_rate) h.rate = rate;
        return 0;
    });
}

void HeadlessAudio::set_manual(bool manual) {
    with_headless([&](Mixer& m, Mixer::Headless& h) {
        // Renders the time that passed under the clock before it stops counting. The new last_tick
        // then keeps time spent in manual mode from being rendered later.
        if (manual) m.catch_up_locked();
        h.manual = manual;
        h.last_tick = ticks();
        h.remainder = 0;
        return 0;
    });
}

void HeadlessAudio::set_faults(const Faults& faults) {
    with_headless([&](Mixer&, Mixer::Headless& h) {
        h.faults = faults;
        return 0;
    });
}

void HeadlessAudio::render(int frames) {
    with_headless([&](Mixer& m, Mixer::Headless&) {
        if (m.headless_output_locked() && frames > 0) {
            m.catch_up_locked();
            m.render_locked(nullptr, frames);
        }
        return 0;
    });
}

void HeadlessAudio::start_capture() {
    with_headless([](Mixer& m, Mixer::Headless& h) {
        // Brought up to date first, so frames due before this call stay out of the capture.
        m.catch_up_locked();
        h.capturing = true;
        return 0;
    });
}

void HeadlessAudio::stop_capture() {
    with_headless([](Mixer& m, Mixer::Headless& h) {
        // Frames due up to now still belong to the capture.
        m.catch_up_locked();
        h.capturing = false;
        return 0;
    });
}

std::vector<int16_t> HeadlessAudio::take_output() {
    return with_headless([](Mixer& m, Mixer::Headless& h) {
        m.catch_up_locked();
        std::vector<int16_t> out;
        out.swap(h.output);
        return out;
    });
}

std::vector<uint8_t> HeadlessAudio::take_stream(int sequence) {
    return with_headless([&](Mixer& m, Mixer::Headless& h) {
        m.catch_up_locked();
        std::vector<uint8_t> out;
        // An unknown sequence gives an empty result.
        if (sequence >= 0 && size_t(sequence) < h.streams.size()) out.swap(h.streams[size_t(sequence)]);
        return out;
    });
}

uint64_t HeadlessAudio::queued_bytes(int sequence) {
    return with_headless([&](Mixer& m, Mixer::Headless&) { return m.queued_locked(sequence); });
}

int HeadlessAudio::last_stream() {
    return with_headless([](Mixer&, Mixer::Headless& h) { return int(h.streams.size()) - 1; });
}

bool HeadlessAudio::output_open() {
    return with_headless([](Mixer& m, Mixer::Headless&) { return m.headless_output_locked(); });
}

int HeadlessAudio::output_rate() {
    return with_headless([](Mixer& m, Mixer::Headless&) { return m.rate_locked(); });
}

int HeadlessAudio::live_streams() {
    return with_headless([](Mixer&, Mixer::Headless& h) { return h.live_streams; });
}

int HeadlessAudio::live_buffers() {
    return with_headless([](Mixer&, Mixer::Headless& h) { return h.live_buffers; });
}

} // namespace plat
