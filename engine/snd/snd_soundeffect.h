#pragma once
#include <memory>

#include "engine/uti/uti_string.h"

class fio_file;
class snd_manager;
struct snd_waveformat;

namespace plat {
class SoundBuffer;
}

// One sound effect: a RIFF WAVE file held in a static buffer and up to 32 duplicates that share
// its samples, played round robin so that the effect can sound several times at once. It plays
// at most once per frame.
class snd_soundeffect {
public:
    // The main buffer and the duplicates.
    static constexpr int maxbuffers = 33;

    explicit snd_soundeffect(int group = 0);
    ~snd_soundeffect();
    snd_soundeffect(const snd_soundeffect&) = delete;
    snd_soundeffect& operator=(const snd_soundeffect&) = delete;

    // Reads the file (inside the container when one is given) and puts its samples in `copies`
    // buffers (1..33). 0; -1 not opened or not a usable WAVE file; -2 the buffer cannot be
    // locked; -3 the buffers cannot be made (also for a format the mixer cannot play).
    int load(snd_manager* manager, const uti_string& filename, fio_file* container, int copies);
    // 0, or -1 without a sound device or when a buffer cannot be made.
    int createbuffer(snd_manager* manager, int datasize, const snd_waveformat& format, int copies);
    // 0 played (or already played this frame); -1 not loaded; -2 the buffer was lost;
    // -3 the device refused.
    int play();
    void release();
    // Clears the played-this-frame mark (the manager does it after every frame).
    void clearplayed() { m_playedthisframe = false; }

    bool isloaded() const { return m_loaded; }
    const uti_string& getfilename() const { return m_filename; }
    int getdatasize() const { return m_datasize; }
    int getbuffercount() const { return m_buffercount; }
    int getgroup() const { return m_group; }
    int getnextbuffer() const { return m_nextbuffer; }
    bool playedthisframe() const { return m_playedthisframe; }
    // Buffer i (0 the main one), null when there is none.
    plat::SoundBuffer* getbuffer(int i) const;

private:
    bool m_loaded = false;
    uti_string m_filename;
    int m_datasize = 0;
    std::unique_ptr<plat::SoundBuffer> m_buffers[maxbuffers];
    int m_buffercount = 0;
    int m_group = 0;
    int m_nextbuffer = 0;
    bool m_playedthisframe = false;
};
