/*
 * Finds the format and the sample data of a RIFF WAVE file held in memory, without copying the
 * samples. parse() checks the outer header, walks the chunks one after another, and records the
 * first "fmt " and the first "data" chunk it meets. Errors go through fail(), which clears the
 * partial results, so a refused file leaves only a reason.
 */
#include "engine/snd/snd_wavefile.h"

#include <cstring>
#include "platform/core/byte_order.h"

namespace {

// RIFF numbers are little-endian. These helpers check no bounds, so the caller must first know
// that the bytes are there.
uint16_t u16(const unsigned char* p) { return plat::load_le16(p); }

uint32_t u32(const unsigned char* p) { return plat::load_le32(p); }

bool isid(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

} // namespace

int snd_wavefile::fail(const char* reason) {
    m_reason = reason;
    m_format = snd_waveformat();
    m_dataoffset = 0;
    m_datasize = 0;
    return -1;
}

int snd_wavefile::parse(const unsigned char* bytes, size_t size) {
    m_format = snd_waveformat();
    m_dataoffset = 0;
    m_datasize = 0;
    m_reason = "";
    if (!bytes || size < 12) return fail("shorter than a RIFF header");
    if (!isid(bytes, "RIFF")) return fail("not a RIFF file");
    const uint64_t riffsize = u32(bytes + 4);
    if (riffsize < 4) return fail("the RIFF chunk has no room for its form type");
    // The RIFF size leaves out its own 8-byte header. size is at least 12 here, so the subtraction
    // cannot wrap.
    if (riffsize > size - 8) return fail("the RIFF chunk runs past the end of the file");
    if (!isid(bytes + 8, "WAVE")) return fail("the RIFF form type is not WAVE");

    // Sizes are kept in 64 bits: a chunk size near 4 GiB plus its offset must not wrap.
    const uint64_t end = 8 + riffsize;
    uint64_t pos = 12;
    bool havefmt = false;
    bool havedata = false;
    // pos never exceeds end at this test, which keeps the unsigned difference from wrapping. Fewer
    // than 8 remaining bytes cannot hold a chunk header and are ignored.
    while (end - pos >= 8) {
        const unsigned char* header = bytes + pos;
        const uint64_t chunksize = u32(header + 4);
        const uint64_t body = pos + 8;
        if (chunksize > end - body) return fail("a chunk runs past the end of the RIFF chunk");
        const unsigned char* p = bytes + body;
        if (!havefmt && isid(header, "fmt ")) {
            if (chunksize < minformatbytes) return fail("the \"fmt \" chunk is shorter than 16 bytes");
            m_format.tag = u16(p);
            m_format.channels = u16(p + 2);
            m_format.samplerate = u32(p + 4);
            m_format.avgbytespersec = u32(p + 8);
            m_format.blockalign = u16(p + 12);
            m_format.bitspersample = u16(p + 14);
            if (m_format.tag != 1) {
                if (chunksize < minformatbytes + 2)
                    return fail("the \"fmt \" chunk of a non-PCM format has no extra size");
                const uint64_t extra = u16(p + 16);
                // The 16 format bytes and the 2-byte count come first, so a chunk of 50 bytes can
                // hold at most 32 extra bytes.
                if (extra > chunksize - (minformatbytes + 2))
                    return fail("the extra format bytes run past the \"fmt \" chunk");
                m_format.extra.assign(p + 18, p + 18 + extra);
            }
            havefmt = true;
        } else if (!havedata && isid(header, "data")) {
            m_dataoffset = static_cast<size_t>(body);
            m_datasize = static_cast<size_t>(chunksize);
            havedata = true;
        }
        // An odd-sized chunk is followed by a pad byte; a missing one at the very end is harmless.
        pos = body + chunksize + (chunksize & 1);
        // With a 5-byte last chunk whose body starts at 20, pos becomes 26 while end may be 25;
        // end - pos would then wrap to a huge number.
        if (pos > end) break;
    }
    if (!havefmt) return fail("there is no \"fmt \" chunk");
    if (!havedata) return fail("there is no \"data\" chunk");
    // Checked after the walk because "data" may come before "fmt ". With 4-byte frames, 1002 data
    // bytes leave 2 over and are refused; a zero blockalign skips the division.
    if (m_format.tag == 1 && m_format.blockalign > 0 && m_datasize % m_format.blockalign != 0)
        return fail("the \"data\" chunk is not a whole number of sample frames");
    return 0;
}
