#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/master_volume.h"
#include "platform/audio/pcm_format.h"
#include "platform/audio/voice.h"

namespace plat {

// Failures the headless backend can be told to produce, one per path the callers handle.
struct AudioFaults {
    bool no_output = false;     // the output device does not open
    bool cooperative = false;   // the device refuses to share the output with the window
    bool primary = false;       // the primary buffer cannot be created
    bool primary_play = false;  // the primary buffer does not start
    bool create_buffer = false; // static buffers cannot be created
    bool duplicate = false;     // duplicates cannot be made
    bool lock = false;          // buffers cannot be locked
    int play = 0;               // result of every play: 0, SoundBuffer::lost or ::refused
    bool wave_open = false;     // wave-out streams do not open
};

// The one software mixer of the process: every voice is resampled to the output rate (linear
// interpolation), scaled by its volume and its group's, summed, scaled by the master volume
// and saturated into interleaved stereo 16-bit output.
class Mixer {
public:
    static Mixer& instance();

    // The first user opens the output (headless or SDL, by plat::backend()), the last closes it.
    // False when there is no output.
    bool acquire();
    void release();

    std::mutex& mutex() { return mutex_; }

    // Output rate in Hz, 0 while the output is closed.
    int rate_locked() const { return rate_; }

    void add_locked(Voice* v);
    void remove_locked(Voice* v);

    // Mixes `frames` stereo frames into `out` (null: only advance the voices); takes the mutex.
    void render(int16_t* out, int frames);
    void render_locked(int16_t* out, int frames);

    // A headless output paced by plat::ticks() renders the frames due since the last call;
    // every observation of playback state calls this first. Does nothing otherwise.
    void catch_up_locked();

    std::vector<MasterVolume::Control>& controls_locked() { return controls_; }

    // State of the headless backend (HeadlessAudio).
    struct Headless {
        int rate = 44100;
        bool manual = false; // only HeadlessAudio::render moves the output
        AudioFaults faults;
        uint32_t last_tick = 0;
        uint64_t remainder = 0; // part of a frame due, in thousandths
        bool capturing = false;
        std::vector<int16_t> output;               // captured mix
        std::vector<std::vector<uint8_t>> streams; // captured bytes of each stream, by sequence
        int live_streams = 0;
        int live_buffers = 0;
    };
    Headless& headless_locked() { return headless_; }
    // True while the open output is the headless one.
    bool headless_output_locked() const { return headless_output_; }
    bool headless_backend() const;
    // Bytes queued so far to the stream whose capture is `sequence`, 0 when it is not open.
    uint64_t queued_locked(int sequence) const;

private:
    Mixer();

    void mix_voice(Voice& v, int32_t* acc, int frames);
    int32_t master_gain_locked() const;

    std::mutex mutex_;
    std::mutex output_mutex_; // serialises opening and closing the output
    int users_ = 0;
    int rate_ = 0;
    bool headless_output_ = false;
    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice*> voices_;
    std::vector<MasterVolume::Control> controls_;
    Headless headless_;
    int32_t acc_[2 * 1024] = {};
};

} // namespace plat
