#pragma once
#include <memory>

namespace plat {

// The audio device behind the mixer. It pulls mixed output on a thread of its own and must
// be closed without holding the mixer's mutex.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Returns the rate it runs at, 0 on failure.
    virtual int open() = 0;
    virtual void close() = 0;
};

// The SDL2 output; null when the program was built without SDL2.
std::unique_ptr<AudioOutput> make_sdl_output();

} // namespace plat
