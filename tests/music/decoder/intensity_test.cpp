// Intensity stereo of Layer III at the low sampling frequencies (MPEG-2 and MPEG-2.5), held
// to its definition from outside the decoder. The decode is linear in the coded lines, so a
// joint-stereo stream must equal the sum of plain-stereo streams: one with the lines that
// keep their own values, and one for each pair of factors (left, right) the intensity
// positions give, carrying the left channel's lines of those bands in both channels.
// The streams are written here: count-1 lines of -1, 0 and 1 (table B needs no Huffman
// codes), every scale factor 3 bits wide, so a band's illegal position is 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "music/alMpxHeader.h"
#include "music/alMpxTables.h"
#include "tests/music/decoder/mpx_test_util.h"

using namespace mpxtest;

namespace {

class bitwriter {
public:
    void put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; i--) {
            if (bits_ % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bits_ % 8));
            bits_++;
        }
    }
    size_t bits() const { return bits_; }
    std::vector<uint8_t> bytes;

private:
    size_t bits_ = 0;
};

// Scale-factor compression with all four lengths 3 (no intensity), and the intensity form
// with lengths 3, 3, 3 (129 = 3 x 36 + 3 x 6 + 3) and the intensity scale in bit 0.
constexpr int PLAINCOMPRESS = 303;
int intensitycompress(int scale) { return 2 * 129 + scale; }
constexpr int ILLEGAL = 7;
constexpr int GLOBALGAIN = 190;

enum blockkind { LONG, SHORT, MIXED };

// One channel of a granule as coded: scale factors in the order the block kind reads them,
// and 576 lines of -1, 0 or 1 in coded order (short bands window by window).
struct channel {
    int compress = PLAINCOMPRESS;
    std::vector<int> sf;
    std::vector<int> lines = std::vector<int>(576, 0);
};

struct format {
    const char* name;
    int versionbits; // 2 MPEG-2, 0 MPEG-2.5
    int samplerateindex;
};

// Six identical frames of one granule each, at 160 kbit/s.
std::vector<uint8_t> intensitystream(const format& f, int mode, int extension, blockkind kind, const channel (&ch)[2]) {
    uint32_t head = 0xFFE00000u | uint32_t(f.versionbits) << 19 | 1u << 17 | 1u << 16 | 14u << 12 |
                    uint32_t(f.samplerateindex) << 10 | uint32_t(mode) << 6 | uint32_t(extension) << 4;
    alMpxHeader h;
    h.parse(head);
    const size_t framebytes = size_t(h.framebytes());

    bitwriter main[2];
    for (int c = 0; c < 2; c++) {
        for (int v : ch[c].sf) main[c].put(uint32_t(v), 3);
        int last = 576;
        while (last > 0 && ch[c].lines[size_t(last - 1)] == 0) last--;
        for (int i = 0; i < last; i += 4) {
            int nz = 0;
            for (int n = 0; n < 4; n++) nz |= (ch[c].lines[size_t(i + n)] != 0) << (3 - n);
            main[c].put(uint32_t(15 - nz), 4);
            for (int n = 0; n < 4; n++)
                if (int v = ch[c].lines[size_t(i + n)]) main[c].put(v < 0, 1);
        }
    }
    bitwriter fr;
    fr.put(head, 32);
    fr.put(0, 8 + 2); // main data start, private bits
    for (int c = 0; c < 2; c++) {
        fr.put(uint32_t(main[c].bits()), 12);
        fr.put(0, 9); // no big values: every line is in the count-1 part
        fr.put(GLOBALGAIN, 8);
        fr.put(uint32_t(ch[c].compress), 9);
        if (kind == LONG) {
            fr.put(0, 1 + 15 + 4 + 3);
        } else {
            fr.put(1, 1);
            fr.put(2, 2);
            fr.put(kind == MIXED, 1);
            fr.put(0, 10 + 9);
        }
        fr.put(0, 1); // scale-factor scale
        fr.put(1, 1); // count-1 table B
    }
    for (const bitwriter& m : main) {
        size_t at = 0;
        for (; at + 8 <= m.bits(); at += 8) fr.put(m.bytes[at / 8], 8);
        if (at < m.bits()) fr.put(uint32_t(m.bytes[at / 8]) >> (8 - (m.bits() - at)), int(m.bits() - at));
    }
    EXPECT_LE(fr.bytes.size(), framebytes);
    fr.bytes.resize(framebytes, 0);
    std::vector<uint8_t> out;
    for (int i = 0; i < 6; i++) out.insert(out.end(), fr.bytes.begin(), fr.bytes.end());
    return out;
}

// A scale-factor band of the granule (a window of it for short bands).
struct region {
    int sfb, window;
    bool shortband;
    int from, to; // lines in coded order
};

// In the order the scale factors are read; the top band (no scale factor) comes last.
std::vector<region> regions(const format& f, blockkind kind) {
    const int index = (f.versionbits == 2 ? 1 : 2) * 3 + f.samplerateindex;
    const int16_t* sl = alMpxTables::sfblong[index];
    const int16_t* ss = alMpxTables::sfbshort[index];
    std::vector<region> r, top;
    if (kind == LONG) {
        for (int sfb = 0; sfb < 21; sfb++) r.push_back({sfb, 0, false, sl[sfb], sl[sfb + 1]});
        top.push_back({21, 0, false, sl[21], sl[22]});
    } else {
        int first = 0;
        if (kind == MIXED) {
            for (int sfb = 0; sfb < 6; sfb++) r.push_back({sfb, 0, false, sl[sfb], sl[sfb + 1]});
            first = 3;
        }
        for (int sfb = first; sfb < 13; sfb++)
            for (int w = 0; w < 3; w++) {
                int width = ss[sfb + 1] - ss[sfb];
                region g{sfb, w, true, 3 * ss[sfb] + w * width, 3 * ss[sfb] + (w + 1) * width};
                (sfb < 12 ? r : top).push_back(g);
            }
    }
    r.insert(r.end(), top.begin(), top.end());
    return r;
}

struct intensitycase {
    const char* what;
    blockkind kind;
    int scale;         // intensity scale: 0 gives steps of 2^-1/4, 1 steps of 2^-1/2
    int longbound;     // the right channel has lines in the long bands below this one
    int shortbound[3]; // and in the short bands below these, by window
};

const format formats[] = {{"MPEG-2 22.05 kHz", 2, 0}, {"MPEG-2.5 8 kHz", 0, 2}};

const intensitycase cases[] = {
    {"long, from band 9", LONG, 1, 9, {0, 0, 0}},
    {"long, only the top band", LONG, 0, 21, {0, 0, 0}},
    {"short, a bound per window", SHORT, 1, 0, {12, 5, 0}},
    // Right-channel lines in the short part: the long part keeps its values, bands 2 to 5
    // included, where the right channel is zero.
    {"mixed, right channel in the short part", MIXED, 0, 2, {5, 3, 12}},
    {"mixed, bound in the long part", MIXED, 1, 2, {3, 3, 3}},
};

// The position of a band of the right channel, chosen so that every position appears and
// the band below the top band holds a legal odd, a legal even and the illegal one.
int position(const region& g) { return (3 * g.sfb + 5 * g.window + 1) % 8; }

std::pair<double, double> factors(int pos, int scale) {
    if (pos == ILLEGAL) return {1.0, 0.0}; // keeps its own values: the right channel's zeros
    double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
    if (pos & 1) return {std::pow(io, (pos + 1) / 2), 1.0};
    return {1.0, std::pow(io, pos / 2)};
}

// The joint granule of a case, and the plain-stereo parts its decode must add up to: the
// lines that keep their own values, and the left channel's lines by the factors of their band.
struct granule {
    channel joint[2];
    channel own[2];
    std::map<std::pair<double, double>, channel> parts;
};

granule build(const format& f, const intensitycase& c) {
    std::vector<region> rs = regions(f, c.kind);
    bool rightinshort = c.kind == MIXED && *std::max_element(c.shortbound, c.shortbound + 3) > 3;
    auto ownright = [&](const region& g) { return g.shortband ? g.sfb < c.shortbound[g.window] : g.sfb < c.longbound; };
    // Right-channel lines in the short part of a mixed block keep its long part out.
    auto intensity = [&](const region& g) { return !ownright(g) && (g.shortband || !rightinshort); };
    auto istop = [](const region& g) { return g.sfb == (g.shortband ? 12 : 21); };

    granule r;
    r.joint[1].compress = intensitycompress(c.scale);
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % 3) - 1;
    };
    for (const region& g : rs) {
        for (int i = g.from; i < g.to; i++) r.joint[0].lines[size_t(i)] = next();
        if (ownright(g)) {
            for (int i = g.from; i < g.to; i++) r.joint[1].lines[size_t(i)] = next();
            r.joint[1].lines[size_t(g.from)] = 1; // the band holds a line: the bound is above it
        }
        if (istop(g)) continue;
        r.joint[0].sf.push_back((g.sfb + 2 * g.window) % 4);
        r.joint[1].sf.push_back(ownright(g) ? (2 * g.sfb + g.window + 1) % 8 : position(g));
    }

    // The right channel's positions stand as plain scale factors of its zero lines.
    for (int k = 0; k < 2; k++) r.own[k].sf = r.joint[k].sf;
    for (const region& g : rs) {
        if (!intensity(g)) {
            for (int k = 0; k < 2; k++)
                for (int i = g.from; i < g.to; i++) r.own[k].lines[size_t(i)] = r.joint[k].lines[size_t(i)];
            continue;
        }
        std::pair<double, double> kk{1.0, 1.0}; // the top band's own position 0
        if (!istop(g)) {
            kk = factors(position(g), c.scale);
        } else {
            auto below = std::find_if(rs.begin(), rs.end(),
                                      [&](const region& b) { return b.sfb == g.sfb - 1 && b.window == g.window; });
            if (intensity(*below)) kk = factors(position(*below), c.scale);
        }
        channel& p = r.parts[kk];
        p.sf = r.joint[0].sf;
        for (int i = g.from; i < g.to; i++) p.lines[size_t(i)] = r.joint[0].lines[size_t(i)];
    }
    return r;
}

TEST(IntensityStereo, AJointStreamDecodesAsItsPlainStereoParts) {
    for (const format& f : formats)
        for (const intensitycase& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.what);
            granule g = build(f, c);
            decoded joint = decodeall(intensitystream(f, 1, 1, c.kind, g.joint), 0, 0, false);
            decoded own = decodeall(intensitystream(f, 0, 0, c.kind, g.own), 0, 0, false);
            ASSERT_EQ(joint.result, 0);
            ASSERT_EQ(own.result, 0);
            ASSERT_EQ(joint.pcmf.size(), own.pcmf.size());
            std::vector<double> expect(own.pcmf.begin(), own.pcmf.end());
            for (auto& [kk, p] : g.parts) {
                channel both[2] = {p, p};
                decoded d = decodeall(intensitystream(f, 0, 0, c.kind, both), 0, 0, false);
                ASSERT_EQ(d.pcmf.size(), expect.size());
                for (size_t i = 0; i < expect.size(); i++) expect[i] += d.pcmf[i] * (i % 2 ? kk.second : kk.first);
            }
            double peak = 0, worst = 0;
            for (size_t i = 0; i < expect.size(); i++) {
                peak = std::max(peak, std::abs(expect[i]));
                worst = std::max(worst, std::abs(joint.pcmf[i] - expect[i]));
            }
            EXPECT_GT(peak, 100.0);
            EXPECT_LT(worst, 1e-5 * peak);
        }
}

} // namespace
