#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The wave format of a "fmt " chunk: the 16 bytes every format has, then, for formats other
// than PCM (tag 1), the extra bytes that follow their 2-byte count.
struct snd_waveformat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t samplerate = 0;
    uint32_t avgbytespersec = 0;
    uint16_t blockalign = 0;
    uint16_t bitspersample = 0;
    std::vector<uint8_t> extra;
};

// A RIFF WAVE file parsed from memory. Every chunk is bounded by its enclosing chunk and by the
// bytes present; an odd-sized chunk is followed by a pad byte, which is skipped; chunks other
// than "fmt " and "data" (LIST, fact, ...) are skipped. A chunk that claims more bytes than its
// enclosing chunk holds is refused rather than clamped: such a file is damaged.
class snd_wavefile {
public:
    // Smallest "fmt " chunk: the wave format without extra bytes.
    static constexpr uint32_t minformatbytes = 16;

    // 0, or -1 with the reason (a static text) when the bytes are not a usable WAVE file.
    // The samples stay in `bytes`: see dataoffset() and datasize().
    int parse(const unsigned char* bytes, size_t size);

    const snd_waveformat& format() const { return m_format; }
    size_t dataoffset() const { return m_dataoffset; }
    size_t datasize() const { return m_datasize; }
    const char* reason() const { return m_reason; }

private:
    int fail(const char* reason);

    snd_waveformat m_format;
    size_t m_dataoffset = 0;
    size_t m_datasize = 0;
    const char* m_reason = "";
};
