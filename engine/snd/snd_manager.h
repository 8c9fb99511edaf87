#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uti/uti_intvector.h"
#include "engine/uti/uti_string.h"

class fio_file;
class snd_soundeffect;
struct snd_musiclibrary;

namespace plat {
class SoundBuffer;
class SoundDevice;
class Window;
} // namespace plat

// The sound system: the sound device with every loaded effect, the program's master volume,
// and one music track at a time played through the music library.
class snd_manager {
public:
    // Opens the device, shares it with the window and starts the music library. Without a
    // device (or one that will not share) the manager loads and plays nothing.
    explicit snd_manager(plat::Window* window);
    ~snd_manager();
    snd_manager(const snd_manager&) = delete;
    snd_manager& operator=(const snd_manager&) = delete;

    // A new effect from the file (inside the container when one is given) in `copies` buffers,
    // added to the list; null when it does not load.
    snd_soundeffect* loadsoundfile(const uti_string& filename, fio_file* container, int copies, int group);
    // The same for an open file that is an archive entry: loaded by its leaf name from its
    // container.
    snd_soundeffect* loadsound(fio_file* file, int copies, int group);
    // Removes and deletes an effect of this manager: 0; -1 for null or one it does not hold.
    int deletesound(snd_soundeffect* effect);
    // Clears every effect's played-this-frame mark.
    void newframe();
    void printstatus();

    // Effects in creation order; an index is the effect's number for "playsnd".
    int getsoundcount() const { return static_cast<int>(m_effects.size()); }
    // Null outside 0..getsoundcount()-1.
    snd_soundeffect* getsound(int index) const;

    // The master volume, 0..100: the largest value of the volume controls, scaled by 100/65535,
    // or exactly the percent last set while the controls still hold what it made.
    float getvolume();
    // Sets every volume control (range above 1) to percent/100 of its range; switches are left.
    void setvolume(int percent);

    void playmusic(const uti_string& filename);
    void stopmusic();
    // Only while a track plays: the decoder's gain and the remembered volume.
    void setmusicvolume(int percent);
    int getmusicvolume() const { return m_musicvolume; }
    // True when the track had ended and was started again (called once a second).
    bool checkmusicloop();

    plat::SoundDevice* getdevice() const { return m_device.get(); }

    // The music library used by managers made afterwards; null restores the real one.
    static void setmusiclibrary(const snd_musiclibrary* library);

private:
    bool hasdecoder() const { return m_musicdecoder > 0; }
    bool hasplayer() const { return m_musicplayer > 0; }
    void closedecoder();
    // Largest value over the volume controls of the collected lines.
    uint32_t largestcontrolvalue() const;

    float m_musiclength = 0;
    int m_musicvolume = 50;
    uti_string m_musicfile;
    int m_musicplayer = -1;
    int m_musicdecoder = -1;
    int m_effectvolume = 100;
    std::unique_ptr<plat::SoundDevice> m_device;
    std::vector<std::unique_ptr<snd_soundeffect>> m_effects;
    uti_intvector m_mixerlines;

    std::unique_ptr<plat::SoundBuffer> m_primary;
    const snd_musiclibrary* m_music;
    bool m_musicstarted = false;
    // The decoder was redirected into the player; the pump drops that link when it ends.
    bool m_musicredirected = false;
    // The percent last set and the largest control value it made (-1: none set).
    int m_lastvolume = -1;
    uint32_t m_lastvolumevalue = 0;
};
