// The fields of one MPEG audio frame header and what follows from them.
#pragma once

#include <cstdint>

#include "music/alMpxTables.h"

struct alMpxHeader {
    int version = 0; // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5, 3 reserved
    int layer = 0;   // 0 Layer I, 1 Layer II, 2 Layer III, 3 reserved
    int crc = 0;     // 1 when a CRC follows the header
    int bitrateindex = 0;
    int samplerateindex = 0;
    int padding = 0;
    int mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeextension = 0;

    // From the 32 header bits (sync included); false when the version or layer is reserved.
    bool parse(uint32_t h) {
        static const int versions[4] = {2, 3, 1, 0};
        version = versions[(h >> 19) & 3];
        layer = 3 - int((h >> 17) & 3);
        crc = ((h >> 16) & 1) ? 0 : 1;
        bitrateindex = int((h >> 12) & 15);
        samplerateindex = int((h >> 10) & 3);
        padding = int((h >> 9) & 1);
        mode = int((h >> 6) & 3);
        modeextension = int((h >> 4) & 3);
        return version != 3 && layer != 3;
    }
    int lsf() const { return version ? 1 : 0; }
    int channels() const { return mode == 3 ? 1 : 2; }
    // 0 stereo and joint stereo, 1 dual channel, 2 mono.
    int modeclass() const { return mode <= 1 ? 0 : mode - 1; }
    int samplerate() const { return version < 3 ? alMpxTables::samplerates[samplerateindex] >> version : 0; }
    // Bits per second (0 for free format and the forbidden index).
    int bitrate() const {
        if (version > 2 || layer > 2) return 0;
        return alMpxTables::bitrates[lsf()][layer][bitrateindex] * 1000;
    }
    // Bytes of the whole frame, header included.
    int framebytes() const {
        int rate = samplerate();
        if (!rate) return 0;
        if (layer == 0) return (12 * bitrate() / rate + padding) * 4;
        if (layer == 2 && version) return 72 * bitrate() / rate + padding;
        return 144 * bitrate() / rate + padding;
    }
    // Table index of the scale-factor bands.
    int sfbindex() const { return version * 3 + samplerateindex; }
};
