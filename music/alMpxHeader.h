// The fields of one MPEG audio frame header and what follows from them.
#pragma once

#include <cstdint>

#include "music/alMpxTables.h"

struct alMpxHeader {
    enum : int { MPEG1 = 0, MPEG2 = 1, MPEG25 = 2, VERSION_RESERVED = 3 };
    enum : int { LAYER_I = 0, LAYER_II = 1, LAYER_III = 2, LAYER_RESERVED = 3 };
    enum : int { STEREO = 0, JOINT_STEREO = 1, DUAL_CHANNEL = 2, MONO = 3 };
    // Layer III joint stereo: the bits of the mode extension.
    enum : int { EXT_INTENSITY = 1, EXT_MIDSIDE = 2 };

    int version = MPEG1;
    int layer = LAYER_I;
    int crc = 0; // 1 when a CRC follows the header
    int bitrateindex = 0;
    int samplerateindex = 0;
    int padding = 0;
    int mode = STEREO;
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
        return version != VERSION_RESERVED && layer != LAYER_RESERVED;
    }
    int lsf() const { return version ? 1 : 0; }
    int channels() const { return mode == MONO ? 1 : 2; }
    // 0 stereo and joint stereo, 1 dual channel, 2 mono.
    int modeclass() const { return mode <= JOINT_STEREO ? 0 : mode - 1; }
    int samplerate() const {
        return version < VERSION_RESERVED ? alMpxTables::samplerates[samplerateindex] >> version : 0;
    }
    // Bits per second (0 for free format and the forbidden index).
    int bitrate() const {
        if (version > MPEG25 || layer > LAYER_III) return 0;
        return alMpxTables::bitrates[lsf()][layer][bitrateindex] * 1000;
    }
    // Bytes of the whole frame, header included.
    int framebytes() const {
        int rate = samplerate();
        if (!rate) return 0;
        if (layer == LAYER_I) return (12 * bitrate() / rate + padding) * 4;
        if (layer == LAYER_III && version != MPEG1) return 72 * bitrate() / rate + padding;
        return 144 * bitrate() / rate + padding;
    }
    // Table index of the scale-factor bands.
    int sfbindex() const { return version * 3 + samplerateindex; }
};
