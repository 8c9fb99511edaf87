#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/master_volume.h"
#include "platform/audio/mixer.h"

namespace plat {

// Control of the headless audio backend, for tests and headless runs. Its output is mixed in
// memory: paced by plat::ticks() (the default), or only when render() is called (manual).
// While capturing, it keeps every mixed frame and, per wave-out stream, every byte played.
class HeadlessAudio {
public:
    using Faults = AudioFaults;

    // Back to the defaults: 44,100 Hz, paced by the clock, no faults, no capture, the default
    // master controls, capture and stream records cleared. Streams and buffers stay open.
    static void reset();
    // Output rate used the next time the output opens.
    static void set_rate(int rate);
    static void set_manual(bool manual);
    static void set_faults(const Faults& faults);

    // Mixes `frames` frames now (in either pacing); nothing while the output is closed.
    static void render(int frames);

    static void start_capture();
    static void stop_capture();
    // The captured mix, interleaved stereo, and the bytes each stream played, by its
    // WaveOut::sequence(); the take_ forms also clear what they return.
    static std::vector<int16_t> take_output();
    static std::vector<uint8_t> take_stream(int sequence);

    // Bytes queued so far to the open stream of that sequence (0 when it is not open).
    static uint64_t queued_bytes(int sequence);
    // Sequence of the stream opened last, -1 when none was.
    static int last_stream();
    static bool output_open();
    static int output_rate();
    static int live_streams();
    static int live_buffers();
};

} // namespace plat
