// Fixed tables of MPEG audio Layers I, II and III (MPEG-1, MPEG-2 low rates, MPEG-2.5).
#pragma once

#include <cstdint>

struct alMpxTables {
    // Bitrates in kbit/s: [lsf (0 MPEG-1, 1 MPEG-2/2.5)][layer index 0..2][bitrate index].
    static const int16_t bitrates[2][3][16];
    // Base sample rates by index (index 3 reserved); shifted right by the version.
    static const int32_t samplerates[4];

    // Scale-factor band boundaries by [version * 3 + sample-rate index]:
    // long blocks (22 bands + end), short blocks (13 bands + end, lines per window).
    static const int16_t sfblong[9][23];
    static const int16_t sfbshort[9][14];
    static const uint8_t pretab[22];

    // Layer II: quantisation classes (steps, bits per code or per group, grouped flag).
    struct l2class {
        int32_t steps;
        uint8_t bits;
        uint8_t grouped;
    };
    static const l2class l2classes[17];
    // One allocation table: subband limit, allocation bits per subband and, per subband, the
    // class for each allocation value (-1 = no samples).
    struct l2alloc {
        int sblimit;
        uint8_t nbal[32];
        const int8_t* classes[32];
    };
    // 0..3: the four MPEG-1 tables, 4: the table of the low sampling frequencies.
    static const l2alloc l2tables[5];
    // Which table a frame uses.
    static int l2select(int lsf, int samplerateindex, int bitratekbps, int channels);

    // Layer III Huffman code tables: codes and lengths in x * size + y order.
    struct huffsource {
        int size; // values per coordinate (0 for an unused table)
        int linbits;
        const uint16_t* codes;
        const uint8_t* lengths;
    };
    static const huffsource hufftables[32];
    // Count-1 table A (v, w, x, y in index bits 3..0); table B is the 4-bit complement code.
    static const uint8_t quadacodes[16];
    static const uint8_t quadalengths[16];
};
