// Layer III of MPEG-1, MPEG-2 and MPEG-2.5: side information, the bit reservoir, scale
// factors, Huffman decoding, requantisation, stereo processing, reordering, alias reduction,
// the line equaliser and the IMDCT with overlap into subband slots.
#pragma once

#include <cstdint>

#include "music/alMpxBits.h"
#include "music/alMpxHeader.h"

class alMpxLayer3 {
public:
    alMpxLayer3();

    // Reservoir emptied and overlap cleared.
    void reset();
    void resetreservoir() { resfill_ = 0; }
    void clearoverlap();

    // One frame (2 granules for MPEG-1, 1 otherwise) into 18 slots per granule from slot0 on.
    // The bits stand after the header and CRC; frameend is the bit position of the frame's end.
    // eqline (576 gains) and eqshort (192) are null when the line equaliser is off.
    void decodeframe(alMpxBits& bits, size_t frameend, const alMpxHeader& h, float (*out)[36][32], int slot0,
                     int sblimit, const float* eqline, const float* eqshort);
    // Side information and main data only: fills the reservoir.
    void primeframe(alMpxBits& bits, size_t frameend, const alMpxHeader& h);
    // A granule made from the stored overlap alone; the overlap is cleared.
    void flushgranule(int channels, float (*out)[36][32], int slot0, int sblimit);

    int reservoirbytes() const { return resfill_; }

private:
    struct granule {
        int part23 = 0, bigvalues = 0, globalgain = 0, sfcompress = 0, switching = 0;
        int blocktype = 0, mixed = 0, table[3] = {0, 0, 0}, subgain[3] = {0, 0, 0};
        int region1 = 0, region2 = 0, preflag = 0, sfscale = 0, count1table = 0;
    };
    bool readsideinfo(alMpxBits& bits, const alMpxHeader& h);
    int takemaindata(alMpxBits& bits, size_t frameend);
    void scalefactors1(alMpxBits& b, int gr, int ch);
    void scalefactors2(alMpxBits& b, const alMpxHeader& h, int ch);
    // The gain of every line from the global gain, subblock gains and scale factors.
    void linegains(const granule& g, int ch, float* gains);
    // Huffman decoding and requantisation into xr; returns the lines that may be non-zero.
    int huffman(alMpxBits& b, size_t end, const granule& g, const float* gains, float* xr);
    void stereo(int gr);
    void hybrid(const granule& g, int ch, float (*out)[36][32], int slot0, int sblimit, const float* eqline,
                const float* eqshort);

    static constexpr int RESCAP = 4096;

    granule gr_[2][2];
    int scfsi_[2][4];
    int maindatabegin_ = 0;
    int grcount_ = 2;
    int channels_ = 2;
    int sfbi_ = 0;
    int lsf_ = 0;
    int mode_ = 0;
    int modeext_ = 0;
    int shortstart_ = 36; // first line of the short part of a mixed block
    int longbands_ = 8;   // long bands of a mixed block

    uint8_t res_[RESCAP + 16];
    int resfill_ = 0;

    // Scale factors of the current granule: long bands, short bands by window; for the right
    // channel of LSF intensity stereo, the illegal position of each band (-1: none).
    int sfl_[2][23];
    int sfs_[2][13][3];
    int ismaxl_[23];
    int ismaxs_[13][3];
    int isscale_ = 0;

    alignas(16) float gains_[576];
    alignas(16) float xr_[2][576 + 8];
    int nonzero_[2];                       // lines that may be non-zero
    alignas(16) float overlap_[2][18][32]; // by time slot, then subband
    int overlapbands_[2];                  // subbands whose overlap may be non-zero
};
