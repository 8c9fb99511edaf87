/*
 * Turns MPEG audio Layer III frames into subband samples for a later synthesis step. decodeframe
 * drives the path: side information, then main data into a byte reservoir, then for each granule
 * scale factors, line gains, Huffman decoding, stereo and the hybrid filter. Frames must arrive in
 * order, because one may start its main data in earlier frames' bytes and each granule adds the
 * second half of the one before. xr_ holds the current spectrum and nonzero_ how many of its lines
 * may be non-zero, which lets later steps stop early. The cosine, window and gain tables are built
 * once and shared by all decoders.
 */
#include "music/alMpxLayer3.h"
#include "music/alMpxTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "music/alMpxHuffman.h"

namespace {

typedef float v4 __attribute__((vector_size(16)));

// Copying through memcpy lets p have any alignment, which the alias step needs: it loads from
// addresses such as dn - 4.
inline v4 almpxlayer3load4(const float* p) {
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }

constexpr int POW43 = 8207; // 15 + 2^13 - 1 is the largest quantised value
// The gain formula stays inside this range. The lowest case is 0 - 210 - 8 * 7 - 4 * 31 = -390,
// for a 5-bit scale factor in a short block; the highest is 255 - 210 = 45.
constexpr int QLOW = -400;  // quarter-step gain exponents from QLOW to QHIGH
constexpr int QHIGH = 64;

// Tables that are read-only once built. Reach them through K(), so that they exist before use.
struct constants {
    float pow43[POW43];
    float pow2q[QHIGH - QLOW + 1];
    // DCT-IV of 18: cos(pi / 18 (m + 1/2)(k + 1/2)) by [k][m], rows padded to 20.
    alignas(16) float dct4[18][20];
    // The four 36-point windows (block types 0 to 3; type 2 unused here).
    float win[4][36];
    // With the mixed flag, by line and subband for the lowest eight subbands: the lowest two
    // take the normal window whatever the block type.
    alignas(32) float winmixed[4][36][8];
    // Short IMDCT with its window folded in: [k][n], n from 0 to 11.
    float shortm[6][12];
    // Rotation pairs for alias reduction, one for each distance from a subband boundary, nearest
    // first.
    float cs[8], ca[8];
    float iskl[7], iskr[7]; // MPEG-1 intensity ratios by position
    float lsfk[2][32];      // LSF intensity factors io^n by scale
    constants() {
        for (int i = 0; i < POW43; i++) pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
        // Entry q - QLOW holds 2^(q/4), so four steps double the gain and entry 400 is exactly 1.
        for (int q = QLOW; q <= QHIGH; q++) pow2q[q - QLOW] = float(std::pow(2.0, q / 4.0));
        for (int k = 0; k < 18; k++) {
            for (int m = 0; m < 18; m++) dct4[k][m] = float(std::cos(M_PI / 18.0 * (m + 0.5) * (k + 0.5)));
            dct4[k][18] = dct4[k][19] = 0.0f;
        }
        for (int i = 0; i < 36; i++) win[0][i] = float(std::sin(M_PI / 36.0 * (i + 0.5)));
        for (int i = 0; i < 36; i++) {
            // w1 is the window into short blocks: a long rise, six flat lines, a short fall, then
            // six zeros. w3 is its mirror image in time, for the way back to long blocks.
            double w1, w3;
            if (i < 18)
                w1 = std::sin(M_PI / 36.0 * (i + 0.5));
            else if (i < 24)
                w1 = 1.0;
            else if (i < 30)
                w1 = std::sin(M_PI / 12.0 * (i - 18 + 0.5));
            else
                w1 = 0.0;
            if (i < 6)
                w3 = 0.0;
            else if (i < 12)
                w3 = std::sin(M_PI / 12.0 * (i - 6 + 0.5));
            else if (i < 18)
                w3 = 1.0;
            else
                w3 = std::sin(M_PI / 36.0 * (i + 0.5));
            win[1][i] = float(w1);
            win[3][i] = float(w3);
            win[2][i] = 0.0f;
        }
        for (int t = 0; t < 4; t++)
            for (int i = 0; i < 36; i++)
                for (int l = 0; l < 8; l++) winmixed[t][i][l] = win[l < 2 ? 0 : t][i];
        for (int k = 0; k < 6; k++)
            for (int n = 0; n < 12; n++)
                shortm[k][n] =
                    float(std::cos(M_PI / 24.0 * (2 * n + 1 + 6) * (2 * k + 1)) * std::sin(M_PI / 12.0 * (n + 0.5)));
        static const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; i++) {
            // Dividing by s makes cs^2 + ca^2 = 1, so each butterfly is a pure rotation and keeps
            // the energy of its two lines.
            double s = std::sqrt(1.0 + ci[i] * ci[i]);
            cs[i] = float(1.0 / s);
            ca[i] = float(ci[i] / s);
        }
        for (int p = 0; p < 7; p++) {
            // The ratio is tan / (1 + tan) written with sine and cosine, so position 6, where the
            // tangent has its pole, needs no special case. Position 0 gives left 0 and right 1,
            // position 3 gives a half to each, and the two gains add up to 1.
            double s = std::sin(p * M_PI / 12.0), c = std::cos(p * M_PI / 12.0);
            iskl[p] = float(s / (s + c));
            iskr[p] = float(c / (s + c));
        }
        // Scale 0 steps by 2^(-1/4) and scale 1 by 2^(-1/2); entry 0 is 1 in both rows.
        for (int sc = 0; sc < 2; sc++)
            for (int n = 0; n < 32; n++) lsfk[sc][n] = float(std::pow(sc ? std::sqrt(0.5) : std::pow(2.0, -0.25), n));
    }
};

// The local static is built on the first call, and C++ guarantees that concurrent first calls
// build it only once.
const constants& K() {
    static const constants k;
    return k;
}

// Scale factor widths in bits, indexed by the 4-bit sfcompress: slen1 for the lower bands, slen2
// for the upper. Value 11 gives 3 and 1 bits.
const uint8_t slen1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
const uint8_t slen2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};
// Bands per partition for the low sampling frequencies: [row][long, short, mixed][4].
const uint8_t lsfbands[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

inline bool isshort(int blocktype) { return blocktype == 2; }

} // namespace

alMpxLayer3::alMpxLayer3() {
    // Calling both getters here builds the shared tables before the first frame is decoded.
    K();
    alMpxHuffman::get();
    std::memset(gr_, 0, sizeof gr_);
    std::memset(scfsi_, 0, sizeof scfsi_);
    std::memset(sfl_, 0, sizeof sfl_);
    std::memset(sfs_, 0, sizeof sfs_);
    std::memset(ismaxl_, 0, sizeof ismaxl_);
    std::memset(ismaxs_, 0, sizeof ismaxs_);
    std::memset(res_, 0, sizeof res_);
    reset();
}

// For use after a jump in the stream. With the reservoir empty, a frame that refers back to
// earlier bytes comes out with a silent spectrum until enough main data has been collected again.
void alMpxLayer3::reset() {
    resfill_ = 0;
    clearoverlap();
}

// The two members go together: overlapbands_ tells hybrid how many subbands still have overlap to
// let out, so clearing one without the other would leave them in disagreement.
void alMpxLayer3::clearoverlap() {
    std::memset(overlap_, 0, sizeof overlap_);
    overlapbands_[0] = overlapbands_[1] = 0;
}

// Expects the reader at the first side information bit, after the header and any CRC. It sets the
// frame-wide members that the later steps use, so it has to run first. One channel of a granule
// takes 59 bits in MPEG-1 and 63 in LSF, whichever way the switching flag goes.
bool alMpxLayer3::readsideinfo(alMpxBits& b, const alMpxHeader& h) {
    channels_ = h.channels();
    sfbi_ = h.sfbindex();
    lsf_ = h.lsf();
    mode_ = h.mode;
    modeext_ = h.modeextension;
    longbands_ = lsf_ ? 6 : 8;
    // First line of the short part of a mixed block: three windows, each as wide as short bands 0
    // to 2 together.
    shortstart_ = 3 * alMpxTables::sfbshort[sfbi_][3];
    const int16_t* sl = alMpxTables::sfblong[sfbi_];
    const int16_t* ss = alMpxTables::sfbshort[sfbi_];
    if (!h.lsf()) {
        grcount_ = 2;
        // Distance in bytes back from the end of the data already in the reservoir, not a position
        // in this frame. Nine bits reach 511 bytes back, the eight bits of LSF 255.
        maindatabegin_ = int(b.get(9));
        // Private bits, dropped. Their number pads the side information to whole bytes: in MPEG-1,
        // mono takes 9 + 5 + 4 + 2 * 59 = 136 bits and stereo 9 + 3 + 8 + 4 * 59 = 256.
        b.get(channels_ == 1 ? 5 : 3);
        for (int ch = 0; ch < channels_; ch++)
            for (int g = 0; g < 4; g++) scfsi_[ch][g] = int(b.get(1));
    } else {
        grcount_ = 1;
        maindatabegin_ = int(b.get(8));
        b.get(channels_ == 1 ? 1 : 2);
    }
    for (int gr = 0; gr < grcount_; gr++)
        for (int ch = 0; ch < channels_; ch++) {
            granule& g = gr_[gr][ch];
            g.part23 = int(b.get(12));
            // The field counts pairs and can say 511, but 288 pairs already fill the 576 lines;
            // the cap keeps huffman inside its output.
            g.bigvalues = std::min(int(b.get(9)), 288);
            g.globalgain = int(b.get(8));
            g.sfcompress = int(b.get(h.lsf() ? 9 : 4));
            g.switching = int(b.get(1));
            if (g.switching) {
                g.blocktype = int(b.get(2));
                g.mixed = int(b.get(1));
                g.table[0] = int(b.get(5));
                g.table[1] = int(b.get(5));
                // Switched granules send only two tables. With region2 at 576 the third region is
                // empty, so this entry is not used.
                g.table[2] = 0;
                for (int w = 0; w < 3; w++) g.subgain[w] = int(b.get(3));
                // A short block without mixing starts region 1 at the fourth short band.
                if (g.blocktype == 2 && !g.mixed)
                    g.region1 = 3 * ss[3];
                else
                    g.region1 = sl[8];
                g.region2 = 576;
            } else {
                g.blocktype = 0;
                g.mixed = 0;
                for (int t = 0; t < 3; t++) g.table[t] = int(b.get(5));
                int r0 = int(b.get(4));
                int r1 = int(b.get(3));
                g.subgain[0] = g.subgain[1] = g.subgain[2] = 0;
                // The fields count bands less one: r0 = 5 ends region 0 at the start of band 6.
                // The largest second boundary would be 15 + 7 + 2 = 24, so the index is held at
                // 22, the end of the last band.
                g.region1 = sl[std::min(r0 + 1, 22)];
                g.region2 = sl[std::min(r0 + r1 + 2, 22)];
            }
            // LSF sends no such bit; scalefactors2 derives the flag from sfcompress instead.
            g.preflag = h.lsf() ? 0 : int(b.get(1));
            g.sfscale = int(b.get(1));
            g.count1table = int(b.get(1));
        }
    return true;
}

// Appends the frame's main data to the reservoir; returns the byte where this frame's main
// data starts in the reservoir, or -1 when the reservoir does not hold what it refers to.
int alMpxLayer3::takemaindata(alMpxBits& b, size_t frameend) {
    // Main data starts on a byte boundary, so the position is rounded up.
    size_t from = (b.position() + 7) >> 3;
    size_t to = std::min(frameend, b.limit()) >> 3;
    int n = to > from ? int(to - from) : 0;
    // With 3000 bytes held and a reference 200 back, the frame starts at byte 2800. A reference
    // further back than the data held gives -1, but the new bytes are still stored for later
    // frames.
    int start = maindatabegin_ <= resfill_ ? resfill_ - maindatabegin_ : -1;
    // The bytes that must survive if the buffer is compacted: those this frame refers to or, when
    // it can't be decoded, up to the 511 that a later frame can reach.
    int keep = start >= 0 ? maindatabegin_ : std::min(resfill_, 511);
    if (n > RESCAP - keep) n = RESCAP - keep;
    // Old bytes move only when the new ones no longer fit. The kept ones then begin at 0, and
    // since they begin exactly where this frame does, start becomes 0 as well.
    if (resfill_ + n > RESCAP) {
        std::memmove(res_, res_ + resfill_ - keep, size_t(keep));
        resfill_ = keep;
        if (start >= 0) start = 0;
    }
    if (n > 0) std::memcpy(res_ + resfill_, b.data() + from, size_t(n));
    resfill_ += n;
    // The bit cache reads eight bytes at a time and may run up to seven past the data, so zeros
    // must follow it. res_ therefore needs 16 bytes beyond RESCAP.
    std::memset(res_ + resfill_, 0, 16);
    return start;
}

// Stores a frame's main data without decoding it, so that the frames after it can refer back to
// these bytes. Overlap and scale factors stay as they were.
void alMpxLayer3::primeframe(alMpxBits& bits, size_t frameend, const alMpxHeader& h) {
    readsideinfo(bits, h);
    takemaindata(bits, frameend);
}

// MPEG-1 scale factors. Long bands go to sfl_ and short ones to sfs_ by window; a mixed block
// fills the lowest eight long bands and the short ones from 3 up.
void alMpxLayer3::scalefactors1(alMpxBits& b, int gr, int ch) {
    const granule& g = gr_[gr][ch];
    int s1 = slen1[g.sfcompress], s2 = slen2[g.sfcompress];
    int* l = sfl_[ch];
    if (isshort(g.blocktype)) {
        int first = 0;
        if (g.mixed) {
            for (int sfb = 0; sfb < 8; sfb++) l[sfb] = int(b.get(s1));
            first = 3;
        }
        for (int sfb = first; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++) sfs_[ch][sfb][w] = int(b.get(sfb < 6 ? s1 : s2));
        // Band 12 is not sent, but linegains reads it, so it must be 0.
        for (int w = 0; w < 3; w++) sfs_[ch][12][w] = 0;
        return;
    }
    static const int groups[5] = {0, 6, 11, 16, 21};
    for (int k = 0; k < 4; k++) {
        // The second granule may reuse a group of bands from the first. Skipping the read leaves
        // the earlier values in sfl_, which therefore must not be cleared between granules.
        if (gr == 1 && scfsi_[ch][k]) continue;
        for (int sfb = groups[k]; sfb < groups[k + 1]; sfb++) l[sfb] = int(b.get(k < 2 ? s1 : s2));
    }
    // linegains also reads band 21, which is not sent.
    l[21] = l[22] = 0;
}

// LSF scale factors. sfcompress packs four field widths and selects a row of lsfbands, which tells
// how many factors use each width. For example, 200 gives 200 >> 4 = 12, so widths 2 and 2, then 8
// >> 2 = 2 and 8 & 3 = 0.
void alMpxLayer3::scalefactors2(alMpxBits& b, const alMpxHeader& h, int ch) {
    granule& g = gr_[0][ch];
    int slen[4] = {0, 0, 0, 0};
    int row;
    int sfc = g.sfcompress;
    // With intensity stereo the right channel's factors serve as stereo positions and use a
    // different packing.
    bool intensitych = ch == 1 && h.mode == alMpxHeader::JOINT_STEREO && (h.modeextension & alMpxHeader::EXT_INTENSITY);
    g.preflag = 0;
    if (!intensitych) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            row = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            row = 1;
        } else {
            sfc -= 500;
            if (sfc > 11) // damage: the table ends at 511 - 500 = 11
                sfc = 11;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            row = 2;
            g.preflag = 1;
        }
    } else {
        // The low bit picks the intensity step that stereo uses later; only the remaining eight
        // bits describe widths. A value of 100 gives scale 0 and 50, hence widths 1, 2 and 2.
        isscale_ = sfc & 1;
        int is = sfc >> 1;
        if (is < 180) {
            slen[0] = is / 36;
            slen[1] = (is % 36) / 6;
            slen[2] = (is % 36) % 6;
            row = 3;
        } else if (is < 244) {
            is -= 180;
            slen[0] = (is & 63) >> 4;
            slen[1] = (is & 15) >> 2;
            slen[2] = is & 3;
            row = 4;
        } else {
            is -= 244;
            slen[0] = is / 3;
            slen[1] = is % 3;
            row = 5;
        }
    }
    int col = isshort(g.blocktype) ? (g.mixed ? 2 : 1) : 0;
    const uint8_t* nr = lsfbands[row][col];
    // The largest case is a pure short block: 12 bands by 3 windows make 36 values. Long blocks
    // have 21, and mixed ones 6 + 27 = 33.
    int values[40];
    int maxes[40];
    int n = 0;
    for (int p = 0; p < 4; p++)
        for (int i = 0; i < nr[p] && n < 40; i++) {
            values[n] = int(b.get(slen[p]));
            // An intensity position with all bits set is illegal, so the limit is kept beside the
            // value: 7 for a width of 3. A width of 0 gives limit 0, which makes position 0
            // illegal there.
            maxes[n] = (1 << slen[p]) - 1;
            n++;
        }
    for (int i = n; i < 40; i++) values[i] = maxes[i] = 0;
    int k = 0;
    if (col == 0) {
        for (int sfb = 0; sfb < 21; sfb++, k++) {
            sfl_[ch][sfb] = values[k];
            // The limits have no channel index. Channel 1 is read after channel 0, so stereo finds
            // the limits of the right channel.
            ismaxl_[sfb] = maxes[k];
        }
        // The top band has no scale factor: its own position 0 is never illegal.
        sfl_[ch][21] = sfl_[ch][22] = 0;
        ismaxl_[21] = ismaxl_[22] = -1;
        return;
    }
    int first = 0;
    if (col == 2) {
        for (int sfb = 0; sfb < 6; sfb++, k++) {
            sfl_[ch][sfb] = values[k];
            ismaxl_[sfb] = maxes[k];
        }
        first = 3;
    }
    for (int sfb = first; sfb < 12; sfb++)
        for (int w = 0; w < 3; w++, k++) {
            sfs_[ch][sfb][w] = values[k];
            ismaxs_[sfb][w] = maxes[k];
        }
    for (int w = 0; w < 3; w++) {
        sfs_[ch][12][w] = 0;
        ismaxs_[12][w] = -1;
    }
}

// Writes one gain per line, 2^(q/4), in the order in which huffman stores the lines. A global gain
// of 180 with scale factor 3 and sfscale 0 gives q = -30 - 6 = -36, a gain of 2^-9.
void alMpxLayer3::linegains(const granule& g, int ch, float* gains) {
    const constants& k = K();
    const int16_t* sl = alMpxTables::sfblong[sfbi_];
    const int16_t* ss = alMpxTables::sfbshort[sfbi_];
    // In quarter steps: a scale factor unit divides the gain by the square root of 2, or by 2 when
    // sfscale is set.
    int mult = g.sfscale ? 4 : 2;
    int base = g.globalgain - 210;
    auto fill = [&](int from, int to, int q) {
        float f = k.pow2q[std::clamp(q, QLOW, QHIGH) - QLOW];
        for (int i = from; i < to; i++) gains[i] = f;
    };
    const int* l = sfl_[ch];
    if (!isshort(g.blocktype)) {
        for (int sfb = 0; sfb < 22; sfb++)
            fill(sl[sfb], sl[sfb + 1], base - mult * (l[sfb] + (g.preflag ? alMpxTables::pretab[sfb] : 0)));
        return;
    }
    int first = 0;
    if (g.mixed) {
        for (int sfb = 0; sfb < longbands_; sfb++)
            fill(sl[sfb], std::min<int>(sl[sfb + 1], shortstart_),
                 base - mult * (l[sfb] + (g.preflag ? alMpxTables::pretab[sfb] : 0)));
        // Lines between the long part and the first short band (8 kHz) keep the last gain.
        fill(std::min<int>(sl[longbands_], shortstart_), shortstart_, base - mult * l[longbands_ - 1]);
        first = 3;
    }
    for (int sfb = first; sfb < 13; sfb++) {
        int width = ss[sfb + 1] - ss[sfb];
        for (int w = 0; w < 3; w++) {
            // The three windows of a band still lie one after the other here; reorder interleaves
            // them only later, in hybrid.
            int from = 3 * ss[sfb] + w * width;
            fill(from, from + width, base - 8 * g.subgain[w] - mult * sfs_[ch][sfb][w]);
        }
    }
}

namespace {

// A most-significant-first bit cache over the reservoir: at least 48 bits are valid after
// each top-up, and reads past the data give zeros from the buffer's padding.
struct bitcache {
    // data must stay readable for seven bytes past limitbytes, because load fetches eight bytes
    // whatever the position.
    const uint8_t* data;
    size_t limitbytes;
    size_t pos; // bit position of the cache's first bit
    uint64_t cache;
    int avail;
    void load() {
        size_t byte = pos >> 3;
        // Past the end the cache yields zeros, while pos keeps counting through skip. That lets
        // callers notice an overrun by comparing pos with the granule's end.
        if (byte >= limitbytes) {
            cache = 0;
            avail = 64;
            return;
        }
        uint64_t v;
        std::memcpy(&v, data + byte, 8);
        v = __builtin_bswap64(v);
        int shift = int(pos & 7);
        cache = v << shift;
        avail = 64 - shift;
    }
    void topup() {
        // 48 bits cover the longest pair: a 19-bit code, two 13-bit extensions and two signs make
        // 47. One top-up per pair is therefore enough.
        if (avail < 48) load();
    }
    void skip(int n) {
        cache <<= n;
        avail -= n;
        pos += size_t(n);
    }
    uint32_t top32() const { return uint32_t(cache >> 32); }
};

// Flips the sign bit of the float, so negative must be 0 or 1.
inline float withsign(float v, uint32_t negative) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u ^= negative << 31;
    std::memcpy(&v, &u, 4);
    return v;
}

// Decodes pairs of lines up to `to` and returns the next line, or its negative after an overrun.
// In a table entry, bits 8 to 12 are the code length, 4 to 7 are x and 0 to 3 are y. With bit 31
// set it points to a second table instead: the offset is in the low 16 bits and the index width in
// bits 16 to 20.
template <bool LINBITS>
inline int pairs(bitcache& c, size_t end, const uint32_t* lut, int linbits, int from, int to, const float* gains,
                 const float* pow43, float* xr) {
    int i = from;
    for (; i < to; i += 2) {
        c.topup();
        uint32_t w = c.top32();
        uint32_t e = lut[w >> (32 - alMpxHuffman::ROOT)];
        if (e & 0x80000000u) {
            int sub = int((e >> 16) & 31);
            e = lut[(e & 0xffff) + ((w << alMpxHuffman::ROOT) >> (32 - sub))];
            // Only the first-level bits go here; the length in the second entry counts what is
            // left of the code.
            c.skip(alMpxHuffman::ROOT);
        }
        c.skip(int((e >> 8) & 31));
        int x = int((e >> 4) & 15), y = int(e & 15);
        if (LINBITS && (x == 15 || y == 15)) {
            float fx = 0.0f, fy = 0.0f;
            if (x) {
                if (x == 15) {
                    // 15 is an escape: the next linbits bits are added to it, so 15 followed by 9
                    // means 24. The bit order is x extension, x sign, y extension, y sign, hence
                    // the separate skips.
                    x += int(c.top32() >> (32 - linbits));
                    c.skip(linbits);
                }
                fx = withsign(pow43[x] * gains[i], uint32_t(c.cache >> 63));
                c.skip(1);
            }
            if (y) {
                if (y == 15) {
                    y += int(c.top32() >> (32 - linbits));
                    c.skip(linbits);
                }
                fy = withsign(pow43[y] * gains[i + 1], uint32_t(c.cache >> 63));
                c.skip(1);
            }
            xr[i] = fx;
            xr[i + 1] = fy;
        } else {
            // Sign bits follow the code for each non-zero value: taken without branches.
            uint64_t v = c.cache;
            uint32_t nx = x != 0, ny = y != 0;
            uint32_t sx = uint32_t(v >> 63) & nx;
            // A zero x has no sign bit, so v stays put and its top bit is already the sign of y.
            v <<= nx;
            uint32_t sy = uint32_t(v >> 63) & ny;
            c.skip(int(nx + ny));
            xr[i] = withsign(pow43[x] * gains[i], sx);
            xr[i + 1] = withsign(pow43[y] * gains[i + 1], sy);
        }
        if (c.pos > end) return -(i + 2); // damage: the codes ran past this granule's bits
    }
    return i;
}

} // namespace

// Fills all 576 lines of xr and returns how many may be non-zero. It works from a copy of b's
// position and does not move b; the caller finds the next channel through `end`.
int alMpxLayer3::huffman(alMpxBits& b, size_t end, const granule& g, const float* gains, float* xr) {
    const alMpxHuffman& hf = alMpxHuffman::get();
    const constants& k = K();
    bitcache c{b.data(), b.limit() >> 3, b.position(), 0, 0};
    c.load();
    int bigv = g.bigvalues * 2;
    // Regions are cut at the end of the big values, so the later ones may be empty.
    int bounds[3] = {std::min(g.region1, bigv), std::min(g.region2, bigv), bigv};
    if (bounds[1] < bounds[0]) bounds[1] = bounds[0];
    int i = 0;
    for (int r = 0; r < 3 && i < bigv; r++) {
        const alMpxHuffman::table& t = hf.pairs[g.table[r]];
        int stop = bounds[r];
        // A table without codes stands for zeros and takes no bits from the stream.
        if (!t.lut) {
            for (; i < stop; i++) xr[i] = 0.0f;
            continue;
        }
        int got = t.linbits ? pairs<true>(c, end, t.lut, t.linbits, i, stop, gains, k.pow43, xr)
                            : pairs<false>(c, end, t.lut, 0, i, stop, gains, k.pow43, xr);
        // The pair that overran still counts as decoded; everything after it is zeroed.
        if (got < 0) {
            i = -got;
            std::memset(xr + i, 0, sizeof(float) * size_t(576 - i));
            return i;
        }
        i = got;
    }
    // Count-1 region: quadruples until the granule's bits are used up.
    while (i + 4 <= 576 && c.pos < end) {
        c.topup();
        int vwxy;
        if (g.count1table) {
            // This table is four plain bits, inverted: 0110 gives 15 - 6 = 9, so the first and
            // last values are non-zero.
            vwxy = 15 - int(c.top32() >> 28);
            c.skip(4);
        } else {
            // Six bits are enough to index this table; the entry has the code length in its high
            // nibble and the four flags in the low one.
            int e = hf.quada[c.top32() >> 26];
            c.skip(e >> 4);
            vwxy = e & 15;
        }
        // A sign bit for each non-zero value, taken without branches.
        float q[4];
        uint64_t v = c.cache;
        int used = 0;
        for (int n = 0; n < 4; n++) {
            uint32_t nz = uint32_t(vwxy >> (3 - n)) & 1;
            uint32_t negative = uint32_t(v >> 63) & nz;
            v <<= nz;
            used += int(nz);
            // Magnitudes here are 0 or 1, and 1^(4/3) is 1, so the gain alone is the sample.
            q[n] = withsign(gains[i + n] * float(nz), negative);
        }
        c.skip(used);
        if (c.pos > end) break; // the last quadruple overran: it is not part of the data
        xr[i] = q[0];
        xr[i + 1] = q[1];
        xr[i + 2] = q[2];
        xr[i + 3] = q[3];
        i += 4;
    }
    if (i < 576) std::memset(xr + i, 0, sizeof(float) * size_t(576 - i));
    return i;
}

namespace {

inline void midside(float* l, float* r, int from, int to) {
    const float s = float(M_SQRT1_2);
    int i = from;
    for (; i + 4 <= to; i += 4) {
        v4 m = almpxlayer3load4(l + i), d = almpxlayer3load4(r + i);
        store4(l + i, (m + d) * s);
        store4(r + i, (m - d) * s);
    }
    for (; i < to; i++) {
        float m = l[i], d = r[i];
        l[i] = (m + d) * s;
        r[i] = (m - d) * s;
    }
}

inline bool anynonzero(const float* x, int from, int to) {
    for (int i = from; i < to; i++)
        if (x[i] != 0.0f) return true;
    return false;
}

} // namespace

// Undoes joint stereo in xr_ for one granule, after both channels are decoded and before hybrid.
// In intensity mode the bands above the right channel's last non-zero one hold a single signal in
// L, which is split by a position taken from the right channel's scale factors.
void alMpxLayer3::stereo(int gr) {
    const constants& k = K();
    float* L = xr_[0];
    float* R = xr_[1];
    int top = std::max(nonzero_[0], nonzero_[1]);
    bool ms = (modeext_ & alMpxHeader::EXT_MIDSIDE) != 0;
    if (!(modeext_ & alMpxHeader::EXT_INTENSITY)) {
        // Beyond `top` both channels are zero, so there is nothing to combine.
        if (ms) midside(L, R, 0, top);
        nonzero_[0] = nonzero_[1] = top;
        return;
    }
    const int16_t* sl = alMpxTables::sfblong[sfbi_];
    const int16_t* ss = alMpxTables::sfbshort[sfbi_];
    const granule& g = gr_[gr][1];
    // The top band (long 21, short 12) has no scale factor of its own: it takes the position
    // of the band below when that band is intensity coded too. Where the intensity part
    // starts at the top band, the low sampling frequencies give it its own position 0.
    auto posband = [&](int sfb, int start, int top) { return lsf_ && start == top ? top : std::min(sfb, top - 1); };
    // One band of intensity positions: illegal ones fall back to mid/side when it is on.
    auto apply = [&](int from, int to, int pos, int illegal) {
        to = std::min(to, 576);
        if (from >= to) return;
        float kl, kr;
        if (!lsf_) {
            // MPEG-1 has positions 0 to 6. This test also keeps larger factors from indexing past
            // the seven ratios.
            if (pos >= 7) {
                if (ms) midside(L, R, from, to);
                return;
            }
            kl = k.iskl[pos];
            kr = k.iskr[pos];
        } else {
            if (pos == illegal) {
                if (ms) midside(L, R, from, to);
                return;
            }
            if (pos == 0) {
                kl = kr = 1.0f;
            } else if (pos & 1) {
                // Odd positions turn down the left channel and even ones the right. With scale 0,
                // position 3 multiplies left by 2^(-2/4) and position 4 does the same to right.
                // Positions reach 31 at most, so the index stays at 16 or below.
                kl = k.lsfk[isscale_][(pos + 1) >> 1];
                kr = 1.0f;
            } else {
                kl = 1.0f;
                kr = k.lsfk[isscale_][pos >> 1];
            }
        }
        for (int i = from; i < to; i++) {
            float x = L[i];
            L[i] = x * kl;
            R[i] = x * kr;
        }
    };
    // Short bands from sfb `first` on, each window from the band above its last non-zero one.
    auto shortbands = [&](int first) {
        for (int w = 0; w < 3; w++) {
            // If the window is zero in the right channel throughout, intensity starts at the first
            // band.
            int start = first;
            for (int sfb = 12; sfb >= first; sfb--) {
                int width = ss[sfb + 1] - ss[sfb];
                int from = 3 * ss[sfb] + w * width;
                if (anynonzero(R, from, from + width)) {
                    start = sfb + 1;
                    break;
                }
            }
            for (int sfb = first; sfb < 13; sfb++) {
                int width = ss[sfb + 1] - ss[sfb];
                int from = 3 * ss[sfb] + w * width;
                if (sfb < start) {
                    if (ms) midside(L, R, from, from + width);
                } else {
                    int b = posband(sfb, start, 12);
                    apply(from, from + width, sfs_[1][b][w], ismaxs_[b][w]);
                }
            }
        }
    };
    auto longbands = [&](int bands, int end) {
        // `last` is one past the right channel's last non-zero line. A band that contains that
        // line starts below `last`, so intensity begins with the next band.
        int last = std::min(nonzero_[1], end);
        while (last > 0 && R[last - 1] == 0.0f) last--;
        int start = 0;
        while (start < bands && sl[start] < last) start++;
        if (ms) midside(L, R, 0, std::min<int>(sl[start], end));
        for (int sfb = start; sfb < bands; sfb++) {
            int b = posband(sfb, start, 21);
            apply(sl[sfb], std::min<int>(sl[sfb + 1], end), sfl_[1][b], ismaxl_[b]);
        }
    };
    if (!isshort(g.blocktype)) {
        longbands(22, 576);
    } else if (!g.mixed) {
        shortbands(0);
    } else if (anynonzero(R, shortstart_, std::max(nonzero_[1], shortstart_))) {
        // The right channel still has data in the short part, so the whole long part lies below
        // the intensity range and can only be mid/side.
        if (ms) midside(L, R, 0, shortstart_);
        shortbands(3);
    } else {
        // The short part is empty in the right channel: intensity starts somewhere in the long
        // bands, and every short band above belongs to it.
        longbands(longbands_, shortstart_);
        for (int w = 0; w < 3; w++)
            for (int sfb = 3; sfb < 13; sfb++) {
                int width = ss[sfb + 1] - ss[sfb];
                int from = 3 * ss[sfb] + w * width;
                int b = std::min(sfb, 11);
                apply(from, from + width, sfs_[1][b][w], ismaxs_[b][w]);
            }
    }
    // Intensity may have filled the right channel up to the top, so no smaller count is kept.
    nonzero_[0] = nonzero_[1] = 576;
}

namespace {

typedef float v8 __attribute__((vector_size(32)));

// One group of eight subbands: the window is one value per line for all lanes, or with LANES
// one value per line and lane ([36][8]).
template <bool LANES>
__attribute__((always_inline)) inline void longgroup(const float* x0, const float (*dct4)[20], const float* w,
                                                     float (*ov)[32], float (*out)[32], int sb0) {
    // Negates odd time slots of odd subbands. Lane parity equals subband parity only because sb0
    // is a multiple of 8.
    const v8 invert = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    v8 X[18], t[18];
    for (int kk = 0; kk < 18; kk++)
        for (int l = 0; l < 8; l++) X[kk][l] = x0[18 * l + kk];
    // DCT-IV of 18 in two halves of nine accumulators, kept in registers.
    for (int half = 0; half < 18; half += 9) {
        v8 acc[9] = {};
#pragma GCC unroll 18
        for (int kk = 0; kk < 18; kk++) {
            const float* c = dct4[kk] + half;
#pragma GCC unroll 9
            for (int m = 0; m < 9; m++) acc[m] += X[kk] * c[m];
        }
        for (int m = 0; m < 9; m++) t[half + m] = acc[m];
    }
    for (int n = 0; n < 18; n++) {
        v8 o;
        std::memcpy(&o, &ov[n][sb0], sizeof o);
        v8 wv;
        if constexpr (LANES)
            std::memcpy(&wv, w + 8 * n, sizeof wv);
        else
            wv = v8{} + w[n];
        // The 36 outputs are the 18 DCT values unfolded by symmetry: 0 to 8 read t[9] to t[17], 9
        // to 17 read -t[17] down to -t[9], 18 to 26 read -t[8] down to -t[0], and 27 to 35 read
        // -t[0] to -t[8].
        v8 r = (n < 9 ? t[9 + n] : -t[26 - n]) * wv + o;
        // Inversion comes after the overlap is added. The stored overlap is kept without it, so it
        // is not inverted twice.
        if (n & 1) r *= invert;
        std::memcpy(&out[n][sb0], &r, sizeof r);
    }
    for (int n = 18; n < 36; n++) {
        v8 wv;
        if constexpr (LANES)
            std::memcpy(&wv, w + 8 * n, sizeof wv);
        else
            wv = v8{} + w[n];
        v8 y = (n < 27 ? -t[26 - n] : -t[n - 27]) * wv;
        std::memcpy(&ov[n - 18][sb0], &y, sizeof y);
    }
}

// IMDCT of long blocks with overlap-add and frequency inversion, one subband per vector lane,
// 8 subbands at a time (AVX2 where present; the same arithmetic either way). With the mixed
// flag the first group takes its window lane by lane (wlow, [36][8]), else wlow is null.
AL_MPX_HOT
void longimdct(const float* xr, const float (*dct4)[20], const float* w, const float* wlow, float (*ov)[32],
               float (*out)[32], int work) {
    // Works in whole groups, so up to seven subbands past `work` are written too; out and ov need
    // all 32 columns.
    for (int sb0 = 0; sb0 < work; sb0 += 8) {
        if (sb0 == 0 && wlow)
            longgroup<true>(xr, dct4, wlow, ov, out, 0);
        else
            longgroup<false>(xr + 18 * sb0, dct4, w, ov, out, sb0);
    }
}

// Short bands from sfb `first` on, from band order (window by window) to frequency order (line
// 3f + w), as far as `lines` reaches; returns the lines that may now be non-zero.
int reorder(float* xr, const int16_t* ss, int first, int lines) {
    float tmp[576];
    int from = 3 * ss[first];
    int to = from;
    for (int sfb = first; sfb < 13 && 3 * ss[sfb] < lines; sfb++) {
        int a = ss[sfb], width = ss[sfb + 1] - ss[sfb];
        for (int w = 0; w < 3; w++)
            for (int j = 0; j < width; j++) tmp[3 * (a + j) + w] = xr[3 * a + w * width + j];
        to = 3 * ss[sfb + 1];
    }
    if (to > from) std::memcpy(xr + from, tmp + from, sizeof(float) * size_t(to - from));
    // Interleaving spreads the last band over its full width, so the count can grow to that band's
    // end.
    return std::max(lines, to);
}

// Alias reduction across the boundaries below subbands 1 to `bounds`.
void antialias(float* xr, const float* cs, const float* ca, int bounds) {
    v4 cs0 = almpxlayer3load4(cs), cs1 = almpxlayer3load4(cs + 4), ca0 = almpxlayer3load4(ca),
       ca1 = almpxlayer3load4(ca + 4);
    // Each boundary touches eight lines on either side, and a subband has 18, so neighbouring
    // boundaries share no line and their order does not matter.
    for (int sb = 1; sb <= bounds; sb++) {
        float* dn = xr + 18 * sb;
        // The eight lines below the boundary, nearest first.
        v4 u0 = __builtin_shufflevector(almpxlayer3load4(dn - 4), almpxlayer3load4(dn - 4), 3, 2, 1, 0);
        v4 u1 = __builtin_shufflevector(almpxlayer3load4(dn - 8), almpxlayer3load4(dn - 8), 3, 2, 1, 0);
        v4 d0 = almpxlayer3load4(dn), d1 = almpxlayer3load4(dn + 4);
        // Both sides are computed from the values loaded before any store. The reversed load puts
        // the mirror lines dn - 1 and dn, then dn - 2 and dn + 1, into the same lane.
        v4 nu0 = u0 * cs0 - d0 * ca0, nu1 = u1 * cs1 - d1 * ca1;
        store4(dn, d0 * cs0 + u0 * ca0);
        store4(dn + 4, d1 * cs1 + u1 * ca1);
        store4(dn - 4, __builtin_shufflevector(nu0, nu0, 3, 2, 1, 0));
        store4(dn - 8, __builtin_shufflevector(nu1, nu1, 3, 2, 1, 0));
    }
}

// The line equaliser over the lowest `bands` subbands: the long ones by the short-block form
// (one gain for three lines), the short ones line by line.
void equalise(float* xr, int bands, bool shortblock, bool mixed, const float* eqline, const float* eqshort) {
    for (int sb = 0; sb < bands; sb++) {
        // Both gain tables can be needed in one call, so a caller that passes eqline must pass
        // eqshort too.
        bool longsb = !shortblock || (mixed && sb < 2);
        float* x = xr + 18 * sb;
        for (int i = 0; i < 18; i++) {
            int l = 18 * sb + i;
            x[i] *= longsb ? eqshort[l / 3] : eqline[l];
        }
    }
}

// Three short IMDCTs of one subband into res, with the overlap added and kept.
void shortsubband(const float* x, const float (*shortm)[12], float (*ov)[32], int sb, float* res) {
    // The windows start at 6, 12 and 18 and are 12 long, so each overlaps the next by half. The
    // first and last six slots stay zero.
    float z[36] = {0};
    for (int w = 0; w < 3; w++) {
        float y[12] = {0};
        for (int kk = 0; kk < 6; kk++) {
            float c = x[3 * kk + w];
            if (c == 0.0f) continue;
            for (int n = 0; n < 12; n++) y[n] += c * shortm[kk][n];
        }
        for (int n = 0; n < 12; n++) z[6 + 6 * w + n] += y[n];
    }
    for (int i = 0; i < 18; i++) {
        res[i] = z[i] + ov[i][sb];
        ov[i][sb] = z[18 + i];
    }
}

// A long subband of a mixed block: the long IMDCT with the normal window.
void mixedlongsubband(const float* x, const float (*dct4)[20], const float* w, float (*ov)[32], int sb, float* res) {
    // Uses the same unfolding as longgroup for a single subband; the caller applies the frequency
    // inversion.
    float tt[18] = {0};
    for (int kk = 0; kk < 18; kk++)
        for (int m = 0; m < 18; m++) tt[m] += x[kk] * dct4[kk][m];
    for (int n = 0; n < 18; n++) res[n] = (n < 9 ? tt[9 + n] : -tt[26 - n]) * w[n] + ov[n][sb];
    for (int n = 18; n < 36; n++) ov[n - 18][sb] = (n < 27 ? -tt[26 - n] : -tt[n - 27]) * w[n];
}

// The subbands of a short block up to `work`; those from `bands` on only let their overlap out.
void shortimdct(const float* xr, const constants& k, bool mixed, int bands, float (*ov)[32], float (*out)[32],
                int work) {
    for (int sb = 0; sb < work; sb++) {
        float res[18];
        if (sb >= bands) {
            for (int i = 0; i < 18; i++) {
                res[i] = ov[i][sb];
                // Once let out, the overlap has to be cleared, or the next granule would play it
                // again.
                ov[i][sb] = 0.0f;
            }
        } else if (!(mixed && sb < 2)) {
            shortsubband(xr + 18 * sb, k.shortm, ov, sb, res);
        } else {
            mixedlongsubband(xr + 18 * sb, k.dct4, k.win[0], ov, sb, res);
        }
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) res[i] = -res[i];
        for (int i = 0; i < 18; i++) out[i][sb] = res[i];
    }
}

} // namespace

// Turns one channel's spectrum into 18 slots of subband samples. The order is fixed: short lines
// are interleaved first, then alias reduction, then the equaliser, then the transform with
// overlap-add.
void alMpxLayer3::hybrid(const granule& g, int ch, float (*out)[36][32], int slot0, int sblimit, const float* eqline,
                         const float* eqshort) {
    const constants& k = K();
    float* xr = xr_[ch];
    int lines = nonzero_[ch];
    bool shortblock = isshort(g.blocktype);
    if (shortblock) lines = reorder(xr, alMpxTables::sfbshort[sfbi_], g.mixed ? 3 : 0, lines);
    // Rounds up to whole subbands: 100 lines give 117 / 18 = 6.
    int bands = std::min((lines + 17) / 18, 32);
    // Pure short blocks get no alias reduction, and mixed ones only at the boundary between their
    // two long subbands.
    int aliasbounds = shortblock ? (g.mixed ? 1 : 0) : std::min(bands, 31);
    antialias(xr, k.cs, k.ca, aliasbounds);
    // Alias reduction across the upper edge of the last used subband moves energy into the one
    // above, so that one counts as used too: 6 becomes 7.
    if (aliasbounds >= bands && bands < 32) bands++;
    if (eqline) equalise(xr, bands, shortblock, g.mixed, eqline, eqshort);

    // Subbands that are now empty must still run while the last granule left overlap in them. With
    // 7 bands now and 12 before, 12 are processed, limited by sblimit.
    int work = std::min(std::max(bands, overlapbands_[ch]), sblimit);
    float(*ov)[32] = overlap_[ch];
    if (!shortblock) {
        // Eight subbands at a time; subbands past `bands` hold zeros.
        longimdct(xr, k.dct4, k.win[g.blocktype], g.mixed ? k.winmixed[g.blocktype][0] : nullptr, ov, out[ch] + slot0,
                  work);
    } else {
        shortimdct(xr, k, g.mixed, bands, ov, out[ch] + slot0, work);
    }
    // The long transform has written whole groups of eight, so 12 becomes 16. The rest up to
    // sblimit is zeroed below, so that no old samples remain in out.
    int written = shortblock ? work : std::min((work + 7) & ~7, 32);
    for (int sb = written; sb < sblimit; sb++)
        for (int i = 0; i < 18; i++) out[ch][slot0 + i][sb] = 0.0f;
    overlapbands_[ch] = std::min(bands, sblimit);
}

// Decodes one frame into 18 slots per granule from slot0 on, so MPEG-1 fills 36 and LSF 18. The
// side information must be read before takemaindata, which needs both its back reference and the
// bit position after it.
void alMpxLayer3::decodeframe(alMpxBits& bits, size_t frameend, const alMpxHeader& h, float (*out)[36][32], int slot0,
                              int sblimit, const float* eqline, const float* eqshort) {
    readsideinfo(bits, h);
    int start = takemaindata(bits, frameend);
    size_t pos = start >= 0 ? size_t(start) * 8 : 0;
    for (int gr = 0; gr < grcount_; gr++) {
        for (int ch = 0; ch < channels_; ch++) {
            granule& g = gr_[gr][ch];
            if (start < 0) {
                // The reservoir lacks what this frame refers to: a silent spectrum.
                std::memset(xr_[ch], 0, sizeof xr_[ch]);
                // hybrid still runs with zero lines, so the overlap of the granule before is
                // played out instead of being cut off.
                nonzero_[ch] = 0;
                continue;
            }
            alMpxBits b(res_, size_t(resfill_) * 8, pos);
            // part23 covers scale factors and Huffman data together. The next channel starts at
            // `end` however many bits were really used, so a damaged channel does not shift the
            // ones after it.
            size_t end = pos + size_t(g.part23);
            if (lsf_)
                scalefactors2(b, h, ch);
            else
                scalefactors1(b, gr, ch);
            int lines = 0;
            // If the scale factors alone ran past the end, no spectrum is left to read and the
            // channel stays silent.
            if (b.position() <= end) {
                linegains(g, ch, gains_);
                lines = huffman(b, end, g, gains_, xr_[ch]);
            } else {
                std::memset(xr_[ch], 0, sizeof xr_[ch]);
            }
            nonzero_[ch] = lines;
            pos = end;
        }
        // Needs both spectra, so it comes after the channel loop, and before hybrid, which changes
        // xr_ in place.
        if (channels_ == 2 && mode_ == alMpxHeader::JOINT_STEREO && start >= 0) stereo(gr);
        for (int ch = 0; ch < channels_; ch++) hybrid(gr_[gr][ch], ch, out, slot0 + 18 * gr, sblimit, eqline, eqshort);
    }
}

// Lets out the overlap kept from the last granule as 18 more slots, with nothing new added. The
// overlap is stored before frequency inversion, so the sign change for odd slots of odd subbands
// is made here.
void alMpxLayer3::flushgranule(int channels, float (*out)[36][32], int slot0, int sblimit) {
    for (int ch = 0; ch < channels; ch++) {
        for (int sb = 0; sb < sblimit; sb++)
            for (int i = 0; i < 18; i++) {
                float v = overlap_[ch][i][sb];
                out[ch][slot0 + i][sb] = (sb & 1) && (i & 1) ? -v : v;
                overlap_[ch][i][sb] = 0.0f;
            }
        overlapbands_[ch] = 0;
    }
}
