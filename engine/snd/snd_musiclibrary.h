#pragma once

// The music library's exports that music playback calls, as one table, so that a test can put
// a scripted library in place of the real one.
struct snd_musiclibrary {
    void (*initlibrary)();
    void (*endlibrary)();
    int (*openinputfile)(const char* path);
    int (*getmpxheader)(int handle, int* layer, int* version, int* samplerate, int* stereo, int* bitrate);
    int (*opendecoder)(int source);
    int (*openplayer)(int device, int samplerate, int stereo, float seconds);
    int (*close)(int handle);
    int (*enableredirection)(float period);
    int (*setredirection)(int source, int target);
    int (*getredirection)(int source);
    int (*decsetvolume)(int decoder, float gain);
    float (*decgetpos)(int decoder);
    float (*decgetlen)(int decoder);

    // The library's own exports.
    static const snd_musiclibrary& exports();
};
