// Every compliance stream against its reference decode. The decoder's window (a cosine
// series) and its truncation toward zero differ from the reference decoder's, so the output
// is not bit-exact: the bound is the limited accuracy of 2^-11 / sqrt(12) of full scale, over
// the whole stream and per block of 1,152 samples. The window's error is a fixed ratio of
// the signal (about -60 dB), so for loud streams that bound is out of reach by design; those
// are held to -55 dB relative to their own level instead, with a guard against glitches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/temp_folder.h"
#include "tests/music/decoder/mpx_test_util.h"

using namespace mpxtest;

namespace {

enum bound { ABSOLUTE, RELATIVE };

struct stream {
    const char* name;
    int channels;
    int samplerate;
    bound kind;
    int skipbytes; // leading bytes dropped before decoding
    int lagblocks; // our block k + lag is the reference's block k
    int fromblock; // first reference block compared
};

const stream streams[] = {
    {"l1-fl1", 2, 32000, ABSOLUTE, 0, 0, 0},
    {"l1-fl2", 2, 44100, ABSOLUTE, 0, 0, 0},
    {"l1-fl3", 2, 48000, ABSOLUTE, 0, 0, 0},
    {"l1-fl4", 1, 32000, ABSOLUTE, 0, 0, 0},
    {"l1-fl5", 2, 48000, RELATIVE, 0, 0, 0},
    {"l1-fl6", 2, 44100, RELATIVE, 0, 0, 0},
    {"l2-fl10", 2, 32000, ABSOLUTE, 0, 0, 0},
    {"l2-fl11", 2, 44100, ABSOLUTE, 0, 0, 0},
    {"l2-fl12", 2, 48000, ABSOLUTE, 0, 0, 0},
    {"l2-fl13", 1, 32000, ABSOLUTE, 0, 0, 0},
    {"l2-fl14", 2, 48000, RELATIVE, 0, 0, 0},
    {"l2-test32", 2, 24000, RELATIVE, 0, 0, 0},
    {"l3-compl", 1, 48000, ABSOLUTE, 0, 0, 0},
    {"l3-he_32khz", 1, 32000, ABSOLUTE, 0, 0, 0},
    {"l3-he_44khz", 1, 44100, ABSOLUTE, 0, 0, 0},
    {"l3-hecommon", 2, 44100, ABSOLUTE, 0, 0, 0},
    {"l3-si", 1, 44100, ABSOLUTE, 0, 0, 0},
    {"l3-si_block", 1, 44100, ABSOLUTE, 0, 0, 0},
    // Codes values up to about 18 dB past full scale: the window's relative error of that
    // unclipped signal shows as differences of up to about 180 where the output leaves the clip.
    {"l3-si_huff", 1, 44100, RELATIVE, 0, 0, 0},
    // Begins with 215 zero bytes, and its first two frames refer to reservoir bytes that are
    // not there: they come out silent, and the reference leaves them out.
    {"l3-sin1k0db", 2, 44100, RELATIVE, 215, 2, 0},
    {"M2L3_bitrate_16_all", 1, 16000, RELATIVE, 0, 0, 0},
    {"M2L3_bitrate_22_all", 1, 22050, RELATIVE, 0, 0, 0},
    {"M2L3_compl24", 1, 24000, ABSOLUTE, 0, 0, 0},
    // Mid/side and intensity stereo at a low sampling frequency; in some granules the
    // intensity part starts at the top band, which has no scale factor of its own.
    {"l3-test46", 2, 22050, RELATIVE, 0, 0, 0},
    {"m25-8k-mono", 1, 8000, ABSOLUTE, 0, 0, 0},
    {"m25-11k-stereo", 2, 11025, ABSOLUTE, 0, 0, 0},
    {"m25-12k-joint", 2, 12000, ABSOLUTE, 0, 0, 0},
};

class compliance : public ::testing::TestWithParam<stream> {};

TEST_P(compliance, meetsaccuracy) {
    const stream& s = GetParam();
    std::vector<uint8_t> bits = loadfile(datapath(std::string(s.name) + ".bit"));
    std::vector<int16_t> ref = loadpcm(datapath(std::string(s.name) + ".pcm"));
    ASSERT_FALSE(bits.empty());
    ASSERT_FALSE(ref.empty());
    bits.erase(bits.begin(), bits.begin() + s.skipbytes);

    decoded d = decodeall(bits);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.rate, s.samplerate);
    EXPECT_EQ(d.stereo ? 2 : 1, s.channels);

    size_t block = size_t(1152 * s.channels);
    size_t from = size_t(s.fromblock) * block;
    size_t offset = size_t(s.lagblocks) * block + from;
    ASSERT_GT(d.pcm.size(), offset);
    ASSERT_GT(ref.size(), from);
    size_t n = std::min(d.pcm.size() - offset, ref.size() - from);
    ASSERT_GT(n, 8 * block);
    const int16_t* r = ref.data() + from;
    double limit = limitedaccuracy();
    pcmdiff diff = compare(d.pcm.data() + offset, r, n, s.channels, 1152, limit);
    double level = rmsof(r, n) / 32768.0;
    int peak = 0;
    for (size_t i = 0; i < n; i++) peak = std::max(peak, std::abs(int(r[i])));
    std::printf("%-20s PSNR %6.2f dB  largest difference %4d  RMS %.3g (%.2f LSB)  worst block "
                "%.2f LSB  level %.1f dBFS\n",
                s.name, diff.psnr, diff.largest, diff.rms, diff.rms * 32768, diff.worstblockrms * 32768,
                20 * std::log10(level));
    RecordProperty("psnr", std::to_string(diff.psnr));
    RecordProperty("largest", std::to_string(diff.largest));

    if (s.kind == ABSOLUTE) {
        EXPECT_LT(diff.rms, limit);
        EXPECT_LT(diff.worstblockrms, limit) << "block " << diff.worstblock;
    } else {
        EXPECT_LT(diff.rms, std::max(limit, level * std::pow(10.0, -55 / 20.0)));
        // Blocks above the absolute bound stay 50 dB under their own level.
        EXPECT_LT(diff.worstrelative, std::pow(10.0, -50 / 20.0));
        EXPECT_LE(diff.largest, std::max(32.0, peak * std::pow(10.0, -40 / 20.0)));
    }
}

INSTANTIATE_TEST_SUITE_P(streams, compliance, ::testing::ValuesIn(streams),
                         [](const ::testing::TestParamInfo<stream>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(compliancemixed, mixedgranulesandtheblocksafterthem) {
    // The side-information stream switches between long, start, short and stop blocks, some
    // with the mixed flag: on a short block the lowest two subbands are long, and on a start
    // or stop block they take the normal window. Each block holding such a granule, and the
    // block after it (its overlap and the synthesis filter's memory), meets the bound with
    // no sample far off.
    std::vector<uint8_t> bits = loadfile(datapath("l3-si_block.bit"));
    std::vector<int16_t> ref = loadpcm(datapath("l3-si_block.pcm"));
    decoded d = decodeall(bits);
    ASSERT_EQ(d.result, 0);
    enum { SHORTMIXED = 1, STARTSTOPMIXED = 2 };
    // By frame, which kinds of mixed granules it holds (read from the side information).
    std::vector<int> kinds;
    size_t i = 0;
    while (i + 40 <= bits.size() && bits[i] == 0xFF) {
        alMpxHeader h;
        h.parse(uint32_t(bits[i]) << 24 | uint32_t(bits[i + 1]) << 16 | uint32_t(bits[i + 2]) << 8 | bits[i + 3]);
        alMpxBits b(bits.data(), bits.size() * 8, (i + 4 + (h.crc ? 2 : 0)) * 8);
        b.get(9 + 5 + 4); // main data start, private bits, scfsi (mono)
        int kind = 0;
        for (int gr = 0; gr < 2; gr++) {
            b.get(12 + 9);
            b.get(8 + 4);
            if (b.get(1)) {
                int type = int(b.get(2));
                if (b.get(1)) kind |= type == 2 ? SHORTMIXED : STARTSTOPMIXED;
                b.get(10 + 9);
            } else {
                b.get(15 + 7);
            }
            b.get(3);
        }
        kinds.push_back(kind);
        i += size_t(h.framebytes());
    }
    ASSERT_GT(std::count_if(kinds.begin(), kinds.end(), [](int k) { return k & SHORTMIXED; }), 2);
    ASSERT_GT(std::count_if(kinds.begin(), kinds.end(), [](int k) { return k & STARTSTOPMIXED; }), 2);
    size_t checked = 0;
    for (size_t k = 0; k < kinds.size() && (k + 1) * 1152 <= std::min(ref.size(), d.pcm.size()); k++) {
        int kind = kinds[k] | (k > 0 ? kinds[k - 1] : 0);
        if (!kind) continue;
        pcmdiff diff = compare(d.pcm.data() + k * 1152, ref.data() + k * 1152, 1152, 1);
        const char* what = kind == SHORTMIXED ? "short mixed" : kind == STARTSTOPMIXED ? "start/stop mixed" : "both";
        EXPECT_LT(diff.rms, limitedaccuracy()) << what << ", block " << k;
        EXPECT_LE(diff.largest, 4) << what << ", block " << k;
        checked++;
    }
    EXPECT_GT(checked, 8u);
}

TEST(compliancemodes, stereoclassframesfromthetwentiethon) {
    // Opened at its first stereo frame, the same stream gives its stereo, joint (mid/side),
    // intensity and combined frames. Each ten-frame run refers at its start to reservoir bytes
    // that another run wrote; those frames are left out.
    std::vector<uint8_t> bits = loadfile(datapath("l3-he_mode.bit"));
    std::vector<int16_t> ref = loadpcm(datapath("l3-he_mode.pcm"));
    bits.erase(bits.begin(), bits.begin() + 8359); // frame 20
    decoded d = decodeall(bits);
    ASSERT_EQ(d.result, 0);
    ASSERT_TRUE(d.stereo);
    const size_t block = 2304, lag = 13; // our block k is the reference's block k + 13
    struct run {
        size_t from, to;
        const char* what;
    } runs[] = {{3, 10, "stereo"},
                {13, 20, "joint, no extension"},
                {23, 30, "mid/side"},
                {33, 40, "intensity"},
                {43, 50, "mid/side and intensity"}};
    for (const run& r : runs)
        for (size_t k = r.from; k < r.to; k++) {
            ASSERT_LE((k + lag + 1) * block, ref.size());
            ASSERT_LE((k + 1) * block, d.pcm.size());
            pcmdiff diff = compare(d.pcm.data() + k * block, ref.data() + (k + lag) * block, block, 2);
            EXPECT_LT(diff.rms, limitedaccuracy()) << r.what << ", block " << k;
        }
}

TEST(compliancehelper, comparesfiles) {
    // A file against itself, and against a copy with known changes.
    std::string ref = datapath("l1-fl4.pcm");
    pcmdiff same = comparefiles(ref, ref, 1);
    EXPECT_EQ(same.largest, 0);
    EXPECT_EQ(same.rms, 0.0);
    EXPECT_GT(same.psnr, 900.0);
    std::vector<int16_t> pcm = loadpcm(ref);
    pcm[5000] = int16_t(pcm[5000] + 100);
    pcm[5001] = int16_t(pcm[5001] - 40);
    mt_test::TempFolder dir("mt-compliance");
    std::string changed = dir.file("compliancehelper.pcm");
    {
        std::ofstream f(changed, std::ios::binary);
        f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    }
    pcmdiff d = comparefiles(changed, ref, 1);
    EXPECT_EQ(d.samples, pcm.size());
    EXPECT_EQ(d.largest, 100);
    EXPECT_EQ(d.worstblock, 5000u / 1152u);
    double mse = (100.0 * 100 + 40.0 * 40) / double(pcm.size());
    EXPECT_NEAR(d.rms, std::sqrt(mse) / 32768.0, 1e-12);
    EXPECT_NEAR(d.psnr, 10 * std::log10(32767.0 * 32767.0 / mse), 1e-9);
    EXPECT_NEAR(d.worstblockrms, std::sqrt((100.0 * 100 + 40.0 * 40) / 1152) / 32768.0, 1e-12);
    std::remove(changed.c_str());
}

TEST(compliancerejects, freeformatandleadingbytes) {
    // Free format has no bitrate to size blocks by; a stream must start with its first frame.
    for (const char* name : {"l3-he_free", "l3-sin1k0db"}) {
        decoded d = decodeall(loadfile(datapath(std::string(name) + ".bit")));
        EXPECT_LT(d.result, 0) << name;
    }
}

TEST(compliancemodes, framesofanothermodeclassareskipped) {
    // The stream opens mono; its dual-channel and stereo frames do not match the first
    // header and are passed over, the mono ones are decoded.
    std::vector<uint8_t> bits = loadfile(datapath("l3-he_mode.bit"));
    std::vector<int16_t> ref = loadpcm(datapath("l3-he_mode.pcm"));
    decoded d = decodeall(bits);
    ASSERT_EQ(d.result, 0);
    EXPECT_FALSE(d.stereo);
    // 28 mono frames and the closing block.
    EXPECT_EQ(d.pcm.size(), size_t(29 * 1152));
    // The fifth to tenth mono frames against the reference's left channel (the reference
    // decodes its first frames from a reservoir this decoder does not have).
    std::vector<int16_t> left;
    for (size_t i = 0; i < ref.size(); i += 2) left.push_back(ref[i]);
    pcmdiff diff = compare(d.pcm.data() + 5 * 1152, left.data() + 5 * 1152, 5 * 1152, 1);
    EXPECT_LT(diff.rms, limitedaccuracy());
}

} // namespace
