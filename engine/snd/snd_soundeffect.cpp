/*
 * Turns a WAVE file into sound buffers and plays them in rotation. load() reads the whole file
 * into memory, has snd_wavefile find the format and the samples, lets createbuffer() make the main
 * buffer and its duplicates, then copies the samples into the main one. play() depends on the
 * state those steps leave: m_loaded, m_buffercount and m_nextbuffer. After a lost buffer it
 * refuses to play until load() has run again.
 */
#include "engine/snd/snd_soundeffect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_wavefile.h"
#include "engine/uti/uti_log.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_device.h"

namespace {

// A file larger than the largest buffer plus room for its other chunks cannot be an effect we
// play; it is refused before it is read into memory.
constexpr int kmaxfilebytes = static_cast<int>(plat::SoundDevice::max_bytes) + (1 << 20);

} // namespace

snd_soundeffect::snd_soundeffect(int group) : m_group(group) {}

snd_soundeffect::~snd_soundeffect() { release(); }

plat::SoundBuffer* snd_soundeffect::getbuffer(int i) const {
    // Slots from m_buffercount up hold empty pointers, so an index inside the array but past the
    // last buffer also gives null.
    return i >= 0 && i < maxbuffers ? m_buffers[i].get() : nullptr;
}

int snd_soundeffect::load(snd_manager* manager, const uti_string& filename, fio_file* container, int copies) {
    std::vector<unsigned char> bytes;
    {
        fio_file file;
        if (file.open(filename, container) < 0) {
            uti_log(3, "\nsnd_soundeffect::load: cannot open %s", filename.c_str());
            return -1;
        }
        if (file.getsize() > kmaxfilebytes) {
            uti_log(3, "\nsnd_soundeffect::load: %s: %d bytes is too large for a sound effect", filename.c_str(),
                    file.getsize());
            uti_log(3, "\nsnd_soundeffect::load: waveloadfile failed.");
            return -1;
        }
        // wave.dataoffset() counts from the start of these bytes, so they must stay unchanged
        // until the samples are copied out below.
        if (file.readall(bytes) < 0) {
            uti_log(3, "\nsnd_soundeffect::load: %s cannot be read", filename.c_str());
            uti_log(3, "\nsnd_soundeffect::load: waveloadfile failed.");
            return -1;
        }
    }

    snd_wavefile wave;
    if (wave.parse(bytes.data(), bytes.size()) < 0) {
        uti_log(3, "\nsnd_soundeffect::load: %s: %s", filename.c_str(), wave.reason());
        uti_log(3, "\nsnd_soundeffect::load: waveloadfile failed.");
        return -1;
    }
    // The file is at most kmaxfilebytes long, so the data size fits an int.
    const int datasize = static_cast<int>(wave.datasize());

    // Done only after the new file has parsed, so an unreadable or damaged file leaves the
    // previous sound in place. The count is tested as well because a lost buffer clears m_loaded
    // while the buffers still exist.
    if (m_loaded || m_buffercount > 0) release();

    if (createbuffer(manager, datasize, wave.format(), copies) < 0) {
        uti_log(3, "\nsnd_soundeffect::load: can't create buffer.");
        return -3;
    }

    uint32_t locked = 0;
    void* target = m_buffers[0]->lock(&locked);
    if (!target) {
        uti_log(3, "\nsnd_soundeffect: error locking direct sound buffer.");
        return -2;
    }
    // Writing the main buffer is enough, since the duplicates share its samples. The smaller of
    // the two sizes keeps the copy inside both the locked region and the data chunk.
    std::memcpy(target, bytes.data() + wave.dataoffset(), std::min<size_t>(locked, wave.datasize()));
    m_buffers[0]->unlock();

    m_filename = filename;
    m_datasize = datasize;
    return 0;
}

int snd_soundeffect::createbuffer(snd_manager* manager, int datasize, const snd_waveformat& format, int copies) {
    // The main buffer counts as one of the copies: 0 becomes 1 (no duplicates), and 40 becomes 33
    // (the main one and 32 duplicates).
    copies = std::clamp(copies, 1, maxbuffers);
    plat::SoundDevice* device = manager ? manager->getdevice() : nullptr;
    if (!device) return -1;

    plat::PcmFormat pcm;
    pcm.tag = format.tag;
    pcm.channels = format.channels;
    // The header's unsigned 32-bit value is capped at the largest int, as a bigger one would turn
    // negative in the cast.
    pcm.rate = static_cast<int>(std::min<uint32_t>(format.samplerate, 0x7FFFFFFF));
    pcm.bits = format.bitspersample;
    pcm.block_align = format.blockalign;
    pcm.avg_bytes = static_cast<int>(std::min<uint32_t>(format.avgbytespersec, 0x7FFFFFFF));
    if (!pcm.playable()) {
        uti_log(3, "\nsnd_soundeffect::createbuffer: format %d with %d channels of %d bits at %d Hz cannot be played",
                pcm.tag, pcm.channels, pcm.bits, pcm.rate);
    }
    // An empty data chunk or an unplayable format never reaches the device; both leave main null
    // and take the failure path below.
    std::unique_ptr<plat::SoundBuffer> main =
        datasize > 0 && pcm.playable() ? device->create_buffer(pcm, static_cast<uint32_t>(datasize)) : nullptr;
    if (!main) {
        uti_log(3, "\nsnd_soundeffect::createbuffer: CreateSoundBuffer failed!");
        return -1;
    }
    m_buffers[0] = std::move(main);
    m_loaded = true;
    m_buffercount = 1;
    m_nextbuffer = 0;
    for (int i = 1; i < copies; ++i) {
        std::unique_ptr<plat::SoundBuffer> copy = device->duplicate(*m_buffers[0]);
        if (!copy) {
            uti_log(3, "\nsnd_soundeffect::createbuffer: DuplicateSoundBuffer failed!");
            return -1;
        }
        m_buffers[i] = std::move(copy);
        // Raised only once the duplicate exists, because play() takes its index modulo this count.
        m_buffercount = i + 1;
    }
    return 0;
}

int snd_soundeffect::play() {
    // The count is that of the buffers that exist, so the index stays on one of them.
    const int index = m_nextbuffer;
    // The turn moves on whatever the outcome, even when the call then returns early. With 3
    // buffers the indexes run 0, 1, 2, 0; the max() avoids a modulo by zero when there are no
    // buffers.
    m_nextbuffer = (m_nextbuffer + 1) % std::max(m_buffercount, 1);
    plat::SoundBuffer* buffer = index < maxbuffers ? m_buffers[index].get() : nullptr;
    if (!buffer || !m_loaded) return -1;
    if (m_playedthisframe) return 0;
    int r = buffer->play();
    if (r == plat::SoundBuffer::lost) {
        uti_log(3, "\nsnd_soundeffect::play: buffer needs restoration");
        // Later calls return -1 from the m_loaded test until the effect is loaded again.
        m_loaded = false;
        m_playedthisframe = true;
        return -2;
    }
    // The played mark stays clear here, so another call in the same frame may try the next buffer.
    if (r != plat::SoundBuffer::ok) return -3;
    m_playedthisframe = true;
    return 0;
}

void snd_soundeffect::release() {
    // Duplicates go before the buffer whose samples they share.
    for (int i = maxbuffers - 1; i >= 0; --i) m_buffers[i].reset();
    m_buffercount = 0;
    m_nextbuffer = 0;
    m_loaded = false;
}
