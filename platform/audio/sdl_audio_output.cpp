#include "platform/audio/audio_output.h"

#ifdef MT_HAVE_SDL2

#include <SDL.h>

#include "platform/audio/mixer.h"

namespace plat {

namespace {

// One SDL audio device that pulls the mix on SDL's audio thread.
class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override { close(); }

    int open() override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::pull;
        want.userdata = nullptr;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0 || have.freq < PcmFormat::min_rate || have.freq > PcmFormat::max_rate) {
            close();
            return 0;
        }
        SDL_PauseAudioDevice(device_, 0);
        return have.freq;
    }

    void close() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (initialised_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            // The last SDL user shuts SDL down, as video and input do.
            if (SDL_WasInit(0) == 0) SDL_Quit();
            initialised_ = false;
        }
    }

private:
    static void SDLCALL pull(void*, Uint8* stream, int len) {
        Mixer::instance().render(reinterpret_cast<int16_t*>(stream), len / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};

} // namespace

std::unique_ptr<AudioOutput> make_sdl_output() { return std::make_unique<SdlAudioOutput>(); }

} // namespace plat

#else

namespace plat {
std::unique_ptr<AudioOutput> make_sdl_output() { return nullptr; }
} // namespace plat

#endif
