#include "platform/audio/audio_output.h"

#ifdef MT_HAVE_SDL2

#include <SDL.h>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"

namespace plat {

namespace {

// ALSA reports on stderr what it cannot find (a card, the default device): about ten lines on a
// machine without a sound card. SDL loads it at run time; once SDL has chosen it, its error
// handler is set to one that drops the lines, and the log says why sound is off.
void drop_alsa_line(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "alsa") != 0) return;
    // The library SDL has loaded, or nothing: no library is loaded here.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(&drop_alsa_line);
    dlclose(alsa);
}

// Said once until an output opens again, however often the program asks for one meanwhile.
std::atomic<bool> g_said_off{false};

void sound_off(const std::string& why) {
    if (!g_said_off.exchange(true)) log_line("\nplat::audio: no sound output (%s); sound is off", why.c_str());
}

// One SDL audio device that pulls the mix on SDL's audio thread.
class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override { close(); }

    int open() override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sound_off(SDL_GetError());
            return 0;
        }
        initialised_ = true;
        quiet_alsa();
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
            sound_off(device_ == 0 ? SDL_GetError() : "the device runs at " + std::to_string(have.freq) + " Hz");
            close();
            return 0;
        }
        g_said_off.store(false);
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
