#include "engine/snd/snd_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/fio/fio_file.h"
#include "engine/snd/snd_musiclibrary.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/uti/uti_log.h"
#include "platform/audio/master_volume.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_device.h"

namespace {

std::atomic<const snd_musiclibrary*> g_musiclibrary{nullptr};

// The program's own output is the one mixer line: the master volume's controls.
constexpr int32_t kmasterline = 0;

constexpr int kmusicrate = 22050;
constexpr float kmusicbuffering = 0.05f;
constexpr float kpumpperiod = 0.025f;

bool isvolumecontrol(uint32_t minimum, uint32_t maximum) {
    return (maximum > minimum ? maximum - minimum : minimum - maximum) > 1;
}

} // namespace

void snd_manager::setmusiclibrary(const snd_musiclibrary* library) { g_musiclibrary.store(library); }

snd_manager::snd_manager(plat::Window* window) {
    const snd_musiclibrary* library = g_musiclibrary.load();
    m_music = library ? library : &snd_musiclibrary::exports();

    m_device = plat::SoundDevice::create();
    if (!m_device) {
        uti_log(3, "snd_manager::snd_manager: DirectSoundCreate FAILED");
        return;
    }
    if (!m_device->set_cooperative_level(window)) {
        uti_log(3, "snd_manager::snd_manager: SetCooperativeLevel FAILED!");
        m_device.reset();
        return;
    }
    m_primary = m_device->create_primary();
    if (!m_primary) {
        uti_log(3, "\nsnd_manager::snd_manager: Cannot create primary buffer!");
        m_device.reset();
        return;
    }
    m_primary->set_volume(plat::SoundBuffer::volume_max);
    if (m_primary->play() != plat::SoundBuffer::ok)
        uti_log(3, "\nsnd_manager::snd_manager: Cannot play primary buffer!");

    m_music->initlibrary();
    m_musicstarted = true;
    m_musicplayer = m_music->openplayer(-1, kmusicrate, 1, kmusicbuffering);
    if (m_musicplayer <= 0) m_musicplayer = -1;
    m_music->enableredirection(kpumpperiod);
    m_musicvolume = 50;

    m_effectvolume = 100;

    if (plat::MasterVolume::count() > 0) m_mixerlines.add(kmasterline);
}

snd_manager::~snd_manager() {
    for (std::unique_ptr<snd_soundeffect>& e : m_effects) e->release();
    m_effects.clear();
    m_primary.reset();
    m_device.reset();
    if (m_musicstarted) m_music->endlibrary();
    m_musicstarted = false;
    m_mixerlines.clear();
}

snd_soundeffect* snd_manager::loadsoundfile(const uti_string& filename, fio_file* container, int copies, int group) {
    m_effects.push_back(std::make_unique<snd_soundeffect>(group));
    snd_soundeffect* effect = m_effects.back().get();
    if (effect->load(this, filename, container, copies) < 0) {
        m_effects.pop_back();
        return nullptr;
    }
    return effect;
}

snd_soundeffect* snd_manager::loadsound(fio_file* file, int copies, int group) {
    if (!file || !file->isopen()) return nullptr;
    // The entry's full name is its container's name, "|" and the leaf name; a file that is no
    // entry ("~\" names and disk files) opens by its name alone.
    const uti_string leaf = file->getleafname();
    const uti_string full = file->getname();
    if (full.getlength() <= leaf.getlength()) return loadsoundfile(leaf, nullptr, copies, group);
    fio_file container;
    if (container.open(full.left(full.getlength() - leaf.getlength() - 1)) < 0) {
        uti_log(3, "\nsnd_manager::loadsound: the container of %s cannot be opened", full.c_str());
        return nullptr;
    }
    return loadsoundfile(leaf, &container, copies, group);
}

int snd_manager::deletesound(snd_soundeffect* effect) {
    if (!effect) return -1;
    auto it = std::find_if(m_effects.begin(), m_effects.end(),
                           [effect](const std::unique_ptr<snd_soundeffect>& e) { return e.get() == effect; });
    // An effect this manager does not own is left to its owner.
    if (it == m_effects.end()) return -1;
    (*it)->release();
    m_effects.erase(it);
    return 0;
}

void snd_manager::newframe() {
    for (std::unique_ptr<snd_soundeffect>& e : m_effects) e->clearplayed();
}

snd_soundeffect* snd_manager::getsound(int index) const {
    return index >= 0 && index < getsoundcount() ? m_effects[static_cast<size_t>(index)].get() : nullptr;
}

void snd_manager::printstatus() {
    uti_log(6, "\nsnd_manager::printstatus:");
    uti_log(6, "\n# of sounds under sound management: %d", getsoundcount());
    uti_log(6, "\n#    filename of sound              address  group bytes");
    uti_log(6, "\n==== ============================== ======== ===== =======");
    for (int i = 0; i < getsoundcount(); ++i) {
        const snd_soundeffect* e = m_effects[static_cast<size_t>(i)].get();
        // The identity is the address's low 32 bits, which is what the column holds.
        const unsigned identity = static_cast<unsigned>(reinterpret_cast<uintptr_t>(e) & 0xFFFFFFFFu);
        uti_log(6, "\n#%3d %30s %0x %05d %7d", i, e->getfilename().c_str(), identity, e->getgroup(),
                e->getdatasize() + 164);
    }
}

uint32_t snd_manager::largestcontrolvalue() const {
    uint32_t largest = 0;
    for (int l = 0; l < m_mixerlines.getcount(); ++l) {
        if (m_mixerlines.get(l) != kmasterline) continue;
        for (int c = 0; c < plat::MasterVolume::count(); ++c) {
            uint32_t value = 0;
            if (plat::MasterVolume::get(c, &value)) largest = std::max(largest, value);
        }
    }
    return largest;
}

float snd_manager::getvolume() {
    const uint32_t largest = largestcontrolvalue();
    // Scaling back by 100/65535 loses a little of what setvolume truncated, so reading the
    // volume and setting it again would creep down by 1% each time.
    if (m_lastvolume >= 0 && largest == m_lastvolumevalue) return static_cast<float>(m_lastvolume);
    return static_cast<float>(largest) * 100.0f / 65535.0f;
}

void snd_manager::setvolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    bool touched = false;
    for (int l = 0; l < m_mixerlines.getcount(); ++l) {
        if (m_mixerlines.get(l) != kmasterline) continue;
        for (int c = 0; c < plat::MasterVolume::count(); ++c) {
            uint32_t minimum = 0, maximum = 0;
            if (!plat::MasterVolume::range(c, &minimum, &maximum) || !isvolumecontrol(minimum, maximum)) continue;
            // In whole numbers, so that the truncation is that of the exact value.
            const uint64_t range = maximum > minimum ? maximum - minimum : minimum - maximum;
            const uint64_t value = uint64_t(minimum) + uint64_t(percent) * range / 100;
            plat::MasterVolume::set(c, static_cast<uint32_t>(std::min<uint64_t>(value, std::max(minimum, maximum))));
            touched = true;
        }
    }
    if (touched) {
        m_lastvolume = percent;
        m_lastvolumevalue = largestcontrolvalue();
    }
}

void snd_manager::closedecoder() {
    if (hasdecoder()) m_music->close(m_musicdecoder);
    m_musicdecoder = -1;
    m_musicredirected = false;
}

void snd_manager::playmusic(const uti_string& filename) {
    closedecoder();
    if (!m_musicstarted) return;

    const int input = m_music->openinputfile(filename.c_str());
    if (input <= 0) return;

    int layer = 0, version = 0, rate = 0, stereo = 0, bitrate = 0;
    m_music->getmpxheader(input, &layer, &version, &rate, &stereo, &bitrate);
    // Without a frame header there is no rate to open a player at: the music stays silent and
    // the player that is open stays.
    if (rate <= 0) {
        uti_log(3, "\nsnd_manager::playmusic: %s has no MPEG audio frame header", filename.c_str());
        m_music->close(input);
        return;
    }

    if (hasplayer()) m_music->close(m_musicplayer);
    m_musicplayer = m_music->openplayer(-1, rate, 1, kmusicbuffering);
    if (m_musicplayer <= 0) {
        m_musicplayer = -1;
        uti_log(3, "\nsnd_manager::playmusic: no player for %s at %d Hz", filename.c_str(), rate);
        m_music->close(input);
        return;
    }

    m_musicdecoder = m_music->opendecoder(input);
    // The decoder holds its own reference to the input.
    m_music->close(input);
    if (m_musicdecoder <= 0) {
        m_musicdecoder = -1;
        uti_log(3, "\nsnd_manager::playmusic: %s cannot be decoded", filename.c_str());
    }
    // A restarted or new track keeps the volume the player chose, from its first block on.
    if (hasdecoder()) m_music->decsetvolume(m_musicdecoder, static_cast<float>(m_musicvolume) * 0.01f);

    m_music->enableredirection(kpumpperiod);
    if (hasdecoder()) m_musicredirected = m_music->setredirection(m_musicdecoder, m_musicplayer) == 1;

    m_musiclength = hasdecoder() ? m_music->decgetlen(m_musicdecoder) : 0.0f;
    m_musicfile = filename;
}

void snd_manager::stopmusic() { closedecoder(); }

void snd_manager::setmusicvolume(int percent) {
    if (!hasdecoder()) return;
    m_music->decsetvolume(m_musicdecoder, static_cast<float>(percent) * 0.01f);
    m_musicvolume = percent;
}

bool snd_manager::checkmusicloop() {
    if (!hasdecoder() || !(m_musiclength > 0.0f)) return false;
    // A length that is an estimate can lie beyond where the decoder stops; the pump drops the
    // redirection when the decoder runs dry, so that ends the track too.
    const bool atend = m_music->decgetpos(m_musicdecoder) >= m_musiclength;
    const bool ranout = m_musicredirected && m_music->getredirection(m_musicdecoder) != m_musicplayer;
    if (!atend && !ranout) return false;
    closedecoder();
    playmusic(uti_string(m_musicfile));
    return true;
}
