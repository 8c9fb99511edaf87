// The decoder's framing, geometry, reading, seeking, channel handling, gain, matrix, output
// conversion and damage handling, over compliance streams and variations made from them.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/music/decoder/mpx_test_util.h"

using namespace mpxtest;

namespace {

std::vector<uint8_t> stream(const char* name) { return loadfile(datapath(std::string(name) + ".bit")); }

// Byte offsets of the frames of a stream, walked by their computed lengths.
std::vector<size_t> frames(const std::vector<uint8_t>& d) {
    std::vector<size_t> at;
    size_t i = 0;
    while (i + 4 <= d.size() && d[i] == 0xFF && d[i + 1] >= 0xE0) {
        alMpxHeader h;
        h.parse(uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3]);
        int n = h.framebytes();
        if (n <= 0) break;
        at.push_back(i);
        i += size_t(n);
    }
    return at;
}

TEST(decoderopen, probereportsthefirstheader) {
    struct row {
        const char* name;
        int layer, version, rate, stereo, bitrate;
    } rows[] = {
        {"l1-fl1", 0, 0, 32000, 1, 384000},
        {"l2-fl13", 1, 0, 32000, 0, 32000},
        {"l2-test32", 1, 1, 24000, 1, 128000},
        {"l3-compl", 2, 0, 48000, 0, 0}, // Layer III: the mean of 8 frames, checked below
        {"M2L3_compl24", 2, 1, 24000, 0, 0},
        {"m25-8k-mono", 2, 2, 8000, 0, 16000},
    };
    for (const row& r : rows) {
        std::vector<uint8_t> d = stream(r.name);
        memsource src(d);
        int layer = -1, version = -1, rate = -1, stereo = -1, bitrate = -1;
        ASSERT_EQ(alMpxDecoder::probeheader(&src, &layer, &version, &rate, &stereo, &bitrate), 1) << r.name;
        EXPECT_EQ(layer, r.layer) << r.name;
        EXPECT_EQ(version, r.version) << r.name;
        EXPECT_EQ(rate, r.rate) << r.name;
        EXPECT_EQ(stereo, r.stereo) << r.name;
        if (r.bitrate) {
            EXPECT_EQ(bitrate, r.bitrate) << r.name;
        }
        if (r.layer == 2) {
            // The mean of the first eight frames' bitrates.
            std::vector<size_t> f = frames(d);
            ASSERT_GE(f.size(), 8u);
            int64_t sum = 0;
            for (int i = 0; i < 8; i++) {
                alMpxHeader h;
                const uint8_t* p = d.data() + f[size_t(i)];
                h.parse(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
                sum += h.bitrate();
            }
            EXPECT_EQ(bitrate, int(sum / 8)) << r.name;
        }
        EXPECT_EQ(src.position(), 0) << "the probe keeps the source's position";
    }
}

TEST(decoderopen, rejectsheadersthatcannotstartastream) {
    std::vector<uint8_t> good = stream("l2-fl10");
    auto with = [&](std::function<void(std::vector<uint8_t>&)> change) {
        std::vector<uint8_t> d = good;
        change(d);
        return decodeall(d).result;
    };
    EXPECT_EQ(with([](auto&) {}), 0);
    // Data before the first frame (an ID3 tag, say): the probe does not search.
    EXPECT_LT(with([](auto& d) { d.insert(d.begin(), {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}); }), 0);
    EXPECT_LT(with([](auto& d) { d[1] = 0xEF; }), 0);            // version bits 01: reserved
    EXPECT_LT(with([](auto& d) { d[1] = (d[1] & ~6) | 0; }), 0); // layer bits 00: reserved
    EXPECT_LT(with([](auto& d) { d[1] = (d[1] & ~0x18); }), 0);  // MPEG-2.5 Layer II
    EXPECT_LT(with([](auto& d) { d[2] |= 0x0C; }), 0);           // sample-rate index 3
    EXPECT_LT(with([](auto& d) { d[2] &= 0x0F; }), 0);           // free format
    EXPECT_LT(with([](auto& d) { d.resize(3); }), 0);
    EXPECT_LT(with([](auto& d) { d.clear(); }), 0);
}

TEST(decoderread, blocksanddirectdecoding) {
    std::vector<uint8_t> d = stream("l3-hecommon");
    decoded whole = decodeall(d);
    ASSERT_EQ(whole.result, 0);
    // One block per frame, then the block that lets the overlap and the filter out.
    EXPECT_EQ(whole.pcm.size(), (frames(d).size() + 1) * 2304);

    memsource src(d);
    alMpxDecoder dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
    EXPECT_EQ(dec.blockbytes(), 4608);
    // The held first block, a second one decoded into the caller's buffer, 784 bytes of a third.
    std::vector<int16_t> got(5000);
    EXPECT_EQ(dec.read(got.data(), 10000), 10000);
    EXPECT_EQ(dec.position(), 10000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.pcm.begin()));
    // A peek copies from the held third block without consuming.
    int16_t peeked[8];
    EXPECT_EQ(dec.peek(peeked, 16), 16);
    EXPECT_TRUE(std::equal(peeked, peeked + 8, whole.pcm.begin() + 5000));
    EXPECT_EQ(dec.position(), 10000);
    EXPECT_EQ(dec.atend(), -1);
    std::vector<uint8_t> rest(1 << 20);
    int n = dec.read(rest.data(), int(rest.size()));
    EXPECT_EQ(size_t(n) + 10000, whole.pcm.size() * 2);
    EXPECT_EQ(dec.atend(), 1);
    EXPECT_EQ(dec.read(rest.data(), 100), 0);
}

TEST(decoderread, pieceandsourceshapesgivethesameoutput) {
    // Odd read sizes, a source that cannot seek and one that delivers a few bytes at a time.
    for (const char* name : {"l1-fl2", "l2-fl11", "l3-hecommon", "m25-12k-joint"}) {
        std::vector<uint8_t> d = stream(name);
        decoded base = decodeall(d);
        ASSERT_EQ(base.result, 0);
        for (int piece : {1, 333, 4608, 65536}) {
            decoded other = decodeall(d, 0, 0, true, true, piece);
            EXPECT_EQ(other.pcm, base.pcm) << name << " piece " << piece;
        }
        decoded unseekable = decodeall(d, 0, 0, true, false);
        EXPECT_EQ(unseekable.pcm, base.pcm) << name;
        memsource trickle(d, false, 7);
        alMpxDecoder dec;
        int rate, stereo;
        ASSERT_EQ(dec.open(&trickle, &rate, &stereo, 1, 0, 0), 0);
        EXPECT_EQ(dec.length(), 0) << "no length without seeking";
        EXPECT_EQ(dec.seek(0), 0);
        EXPECT_EQ(dec.atend(), 0);
        std::vector<int16_t> all(base.pcm.size() + 100);
        EXPECT_EQ(dec.read(all.data(), int(all.size() * 2)), int(base.pcm.size() * 2)) << name;
        all.resize(base.pcm.size());
        EXPECT_EQ(all, base.pcm) << name;
    }
}

TEST(decodergeometry, blocksizesandlength) {
    // 128 kbit/s at 44.1 kHz: 417 bytes and 42,300/44,100 of a byte per block, 4 priming blocks.
    std::vector<uint8_t> d = stream("l3-sin1k0db");
    d.erase(d.begin(), d.begin() + 215);
    memsource src(d);
    alMpxDecoder dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
    EXPECT_EQ(dec.unitbytes(), 1);
    EXPECT_EQ(dec.wholeunits(), 417);
    EXPECT_EQ(dec.remainder(), 42300);
    EXPECT_EQ(dec.primingblocks(), 4);
    int64_t blocks = int64_t((double(d.size()) + 1) * 44100 / (44100.0 * 417 + 42300) + 0.5);
    EXPECT_EQ(dec.blockcount(), blocks);
    EXPECT_EQ(dec.length(), blocks * 4608);
    // Layer I: units of 4 bytes.
    std::vector<uint8_t> l1 = stream("l1-fl1");
    memsource src1(l1);
    alMpxDecoder dec1;
    ASSERT_EQ(dec1.open(&src1, &rate, &stereo, 1, 0, 0), 0);
    EXPECT_EQ(dec1.unitbytes(), 4);
    EXPECT_EQ(dec1.wholeunits(), 384000 * 36 / 32000);
    EXPECT_EQ(dec1.primingblocks(), 0);
    // The length covers the stream's blocks; the decoder delivers them and the closing one.
    EXPECT_EQ(dec1.blockcount(), int(frames(l1).size() / 3));
}

TEST(decoderoutput, ratesandchannelrequests) {
    std::vector<uint8_t> st = stream("m25-11k-stereo");
    std::vector<uint8_t> mono = stream("m25-8k-mono");
    decoded s = decodeall(st, 0, 0, false);
    decoded m = decodeall(mono, 0, 0, false);
    ASSERT_EQ(s.result, 0);
    ASSERT_EQ(m.result, 0);
    EXPECT_TRUE(s.stereo);
    EXPECT_FALSE(m.stereo);
    size_t frames = s.pcmf.size() / 2;

    // Stereo asked for one channel: the mean of both.
    decoded s1 = decodeall(st, 1, 0, false);
    EXPECT_FALSE(s1.stereo);
    ASSERT_EQ(s1.pcmf.size(), frames);
    // -2: that mean on both channels.
    decoded s2 = decodeall(st, -2, 0, false);
    EXPECT_TRUE(s2.stereo);
    ASSERT_EQ(s2.pcmf.size(), frames * 2);
    for (size_t i = 0; i < frames; i++) {
        float mean = (s.pcmf[2 * i] + s.pcmf[2 * i + 1]) * 0.5f;
        ASSERT_NEAR(s1.pcmf[i], mean, 0.05f) << i;
        ASSERT_EQ(s2.pcmf[2 * i], s1.pcmf[i]) << i;
        ASSERT_EQ(s2.pcmf[2 * i + 1], s1.pcmf[i]) << i;
    }
    // Mono asked for two: the same sample on both.
    decoded m2 = decodeall(mono, 2, 0, false);
    EXPECT_TRUE(m2.stereo);
    ASSERT_EQ(m2.pcmf.size(), m.pcmf.size() * 2);
    for (size_t i = 0; i < m.pcmf.size(); i++) {
        ASSERT_EQ(m2.pcmf[2 * i], m.pcmf[i]);
        ASSERT_EQ(m2.pcmf[2 * i + 1], m.pcmf[i]);
    }
    // Half and quarter rate: 576 and 288 samples per channel and block.
    for (int ds : {1, 2, 3}) {
        decoded r = decodeall(st, 0, ds, true);
        int eff = std::min(ds, 2);
        EXPECT_EQ(r.rate, 11025 >> eff);
        EXPECT_EQ(r.pcm.size(), s.pcmf.size() >> eff) << ds;
    }
}

// The frequency's amplitude over a run of one channel (Goertzel).
double amplitude(const std::vector<int16_t>& x, int channels, double f, double rate, size_t from, size_t n) {
    double w = 2 * M_PI * f / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; i++) {
        double s = x[(from + i) * size_t(channels)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) * 2 / double(n);
}

TEST(decoderoutput, reducedratekeepsthetone) {
    std::vector<uint8_t> d = stream("l3-sin1k0db");
    d.erase(d.begin(), d.begin() + 215);
    double full = 0;
    for (int ds = 0; ds < 3; ds++) {
        decoded r = decodeall(d, 0, ds);
        ASSERT_EQ(r.result, 0);
        double a = amplitude(r.pcm, 2, 1000, r.rate, size_t(20000 >> ds), size_t(40000 >> ds));
        if (ds == 0) full = a;
        EXPECT_NEAR(20 * std::log10(a / full), 0.0, 0.5) << ds;
        EXPECT_GT(a, 30000) << "a full-scale tone";
        EXPECT_LT(amplitude(r.pcm, 2, 1300, r.rate, size_t(20000 >> ds), size_t(40000 >> ds)), 50) << ds;
    }
}

TEST(decoderoutput, sixteenbitsareclippedtruncationsofthefloatoutput) {
    // This stream codes values far past full scale: every 16-bit sample must be the float
    // sample truncated toward zero and clipped, never wrapped.
    for (const char* name : {"l3-si_huff", "l1-fl5"}) {
        std::vector<uint8_t> d = stream(name);
        decoded f = decodeall(d, 0, 0, false);
        decoded i = decodeall(d, 0, 0, true);
        ASSERT_EQ(f.pcmf.size(), i.pcm.size());
        int clipped = 0;
        for (size_t k = 0; k < f.pcmf.size(); k++) {
            float v = f.pcmf[k];
            int expect = v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : int(v);
            clipped += expect == 32767 || expect == -32768;
            ASSERT_EQ(i.pcm[k], expect) << name << " sample " << k << " float " << v;
        }
        if (std::string(name) == "l3-si_huff") {
            EXPECT_GT(clipped, 100);
        }
    }
}

TEST(decoderoutput, gainandmatrix) {
    std::vector<uint8_t> st = stream("l3-hecommon");
    decoded base = decodeall(st, 0, 0, false);
    ASSERT_EQ(base.result, 0);
    auto run = [&](std::function<void(alMpxDecoder&)> set, int requested = 0) {
        memsource src(st);
        auto dec = std::make_unique<alMpxDecoder>();
        int rate, stereo;
        EXPECT_EQ(dec->open(&src, &rate, &stereo, 0, 0, requested), 0);
        set(*dec);
        std::vector<float> out(base.pcmf.size() + 8192);
        // The first block was decoded at open: settings act from the second on.
        int n = dec->read(out.data(), int(out.size() * 4));
        out.resize(size_t(n) / 4);
        return out;
    };
    // Past the first block and the 16 slots the synthesis filter keeps of it, in floats.
    size_t from = 4608 / 2 + 2 * 32 * 16;
    float half = 0.5f;
    std::vector<float> g = run([&](alMpxDecoder& d) { d.setvolume(&half); });
    ASSERT_EQ(g.size(), base.pcmf.size());
    for (size_t k = from; k < g.size(); k++)
        ASSERT_NEAR(g[k], base.pcmf[k] * 0.5f, 1e-3f + std::fabs(base.pcmf[k]) * 1e-5f) << k;
    const float swap[9] = {0, 1, 0, 1, 0, 0, 0.5f, 0.5f, 1};
    std::vector<float> s = run([&](alMpxDecoder& d) { d.setmatrix(swap); });
    for (size_t k = from; k + 1 < s.size(); k += 2) {
        ASSERT_NEAR(s[k], base.pcmf[k + 1], 1e-3f) << k;
        ASSERT_NEAR(s[k + 1], base.pcmf[k], 1e-3f) << k;
    }
    const float def[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    EXPECT_EQ(run([&](alMpxDecoder& d) { d.setmatrix(def); }), base.pcmf) << "the default is off";
    // Downmix through the matrix: m6 and m7 weigh left and right.
    const float leftonly[9] = {1, 0, 1, 0, 1, 1, 1, 0, 1};
    std::vector<float> l = run([&](alMpxDecoder& d) { d.setmatrix(leftonly); }, 1);
    for (size_t k = from / 2; k < l.size(); k++) ASSERT_NEAR(l[k], base.pcmf[2 * k], 1e-3f) << k;
    // Duplicate from a mono mix: m2 and m5 scale the two outputs.
    const float dup[9] = {1, 0, 1, 0, 1, 0.25f, 0.5f, 0.5f, 1};
    std::vector<float> du = run([&](alMpxDecoder& d) { d.setmatrix(dup); }, -2);
    for (size_t k = from; k + 1 < du.size(); k += 2) ASSERT_NEAR(du[k + 1], du[k] * 0.25f, 1e-3f) << k;
    // Equaliser of all-ones is off; zero gains silence the output.
    float ones[32], zeros[32];
    std::fill(ones, ones + 32, 1.0f);
    std::fill(zeros, zeros + 32, 0.0f);
    EXPECT_EQ(run([&](alMpxDecoder& d) { d.setequaliser(ones); }), base.pcmf);
    std::vector<float> z = run([&](alMpxDecoder& d) { d.setequaliser(zeros); });
    for (size_t k = from; k < z.size(); k++) ASSERT_EQ(z[k], 0.0f) << k;
    float lines[576];
    std::fill(lines, lines + 576, 0.0f);
    std::vector<float> zl = run([&](alMpxDecoder& d) { d.setlineequaliser(lines); });
    for (size_t k = from + 2 * 32 * 40; k < zl.size(); k++) ASSERT_EQ(zl[k], 0.0f) << k;
}

TEST(decoderseek, seekingmatchesthelineardecode) {
    struct row {
        const char* name;
        int channels;
    } rows[] = {{"l1-fl3", 2}, {"l2-fl12", 2},     {"l2-test32", 2},    {"l3-compl", 1},
                {"l3-si", 1},  {"l3-hecommon", 2}, {"M2L3_compl24", 1}, {"m25-12k-joint", 2}};
    std::mt19937 rng(7);
    for (const row& r : rows) {
        std::vector<uint8_t> d = stream(r.name);
        decoded lin = decodeall(d);
        ASSERT_EQ(lin.result, 0);
        memsource src(d);
        alMpxDecoder dec;
        int rate, stereo;
        ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
        int64_t len = dec.length();
        ASSERT_GT(len, 0);
        int bb = dec.blockbytes();
        std::vector<int64_t> targets = {0, 3, int64_t(bb) * 5, len - 4608, len + 1000, 1000, 999};
        for (int i = 0; i < 12; i++) targets.push_back(int64_t(rng() % uint32_t(len)));
        for (int64_t t : targets) {
            int64_t at = dec.seek(t);
            int64_t expect = std::clamp<int64_t>(t, 0, len);
            expect -= expect % (2 * r.channels);
            ASSERT_EQ(at, expect) << r.name << " to " << t;
            EXPECT_EQ(dec.position(), at);
            std::vector<int16_t> got(2304);
            int n = dec.read(got.data(), 4608);
            if (at == len) continue; // the length is an estimate: what follows it may be nothing
            size_t first = size_t(at / 2);
            size_t avail = std::min<size_t>(size_t(n) / 2, lin.pcm.size() - first);
            ASSERT_GT(avail, 0u) << r.name << " at " << at << " of " << len << " read " << n << " linear "
                                 << lin.pcm.size() * 2;
            pcmdiff diff = compare(got.data(), lin.pcm.data() + first, avail, r.channels);
            // Layers I and II rebuild the synthesis state exactly; Layer III's priming
            // rebuilds reservoir and overlap.
            EXPECT_LE(diff.largest, 1) << r.name << " at " << at;
        }
        // Inside the held block only the position moves.
        int64_t base = int64_t(bb) * 3;
        dec.seek(base + 100);
        std::vector<int16_t> a(50), b(50);
        dec.read(a.data(), 100);
        int reads = src.reads;
        dec.seek(base + 100);
        EXPECT_EQ(src.reads, reads) << "no source access for a seek inside the held block";
        dec.read(b.data(), 100);
        EXPECT_EQ(a, b);
    }
}

TEST(decoderseek, intoablockdecodedstraightintothecallersbuffer) {
    // A whole-block read decodes into the caller's buffer; a seek into that block afterwards
    // must give that block's samples, not the previous one's.
    std::vector<uint8_t> d = stream("l2-fl12");
    decoded lin = decodeall(d);
    memsource src(d);
    alMpxDecoder dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
    std::vector<int16_t> a(2304), b(100);
    ASSERT_EQ(dec.read(a.data(), 4608), 4608); // the held first block
    ASSERT_EQ(dec.read(a.data(), 4608), 4608); // the second, decoded straight into `a`
    EXPECT_EQ(dec.seek(4608 + 200), 4608 + 200);
    ASSERT_EQ(dec.read(b.data(), 200), 200);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), lin.pcm.begin() + (4608 + 200) / 2));
    ASSERT_EQ(dec.peek(b.data(), 200), 200);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), lin.pcm.begin() + (4608 + 400) / 2));
}

TEST(decoderseek, longstreamsneedno32bitproducts) {
    // About 45 minutes of silent 32 kbit/s Layer II frames at 44.1 kHz, padded the way the
    // block geometry assumes: lengths and seek positions overflow 32-bit products here.
    const int rate = 44100, whole = 32000 * 144 / rate, rem = 32000 * 144 % rate;
    const int64_t count = 120000;
    std::vector<uint8_t> d;
    d.reserve(size_t(count) * (whole + 1));
    for (int64_t k = 0; k < count; k++) {
        int pad = int((k + 1) * rem / rate - k * rem / rate);
        size_t at = d.size();
        d.resize(at + size_t(whole + pad), 0);
        d[at] = 0xFF;
        d[at + 1] = 0xFD;                     // MPEG-1 Layer II, no CRC
        d[at + 2] = uint8_t(0x10 | pad << 1); // 32 kbit/s, 44.1 kHz
        d[at + 3] = 0xC0;                     // mono
    }
    memsource src(d);
    alMpxDecoder dec;
    int r, stereo;
    ASSERT_EQ(dec.open(&src, &r, &stereo, 1, 0, 0), 0);
    EXPECT_EQ(dec.remainder(), rem);
    EXPECT_NEAR(double(dec.blockcount()), double(count), 1.0);
    EXPECT_EQ(dec.length(), int64_t(dec.blockcount()) * 2304);
    int64_t target = int64_t(110000) * 2304 + 1000;
    EXPECT_EQ(dec.seek(target), target);
    // The source sits where block 110,000 begins, give or take the buffered input.
    int64_t start = int64_t(110000 - 1) * whole + int64_t(110000 - 1) * rem / rate;
    EXPECT_GE(src.position(), start);
    EXPECT_LE(src.position(), start + alMpxDecoder::INPUT + 2 * (whole + 1));
    std::vector<int16_t> out(1152);
    EXPECT_EQ(dec.read(out.data(), 2304), 2304);
    EXPECT_EQ(dec.position(), target + 2304);
}

TEST(decoderseek, fastseekstartslater) {
    std::vector<uint8_t> d = stream("l3-compl");
    decoded lin = decodeall(d);
    memsource src(d);
    alMpxDecoder dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
    EXPECT_EQ(dec.setfastseek(1), 0);
    EXPECT_EQ(dec.fastseek(), 1);
    int64_t at = dec.seek(int64_t(dec.blockbytes()) * 40 + 2);
    std::vector<int16_t> got(1152);
    ASSERT_EQ(dec.read(got.data(), 2304), 2304);
    // The reservoir is primed but the synthesis state is not rebuilt: close, not exact.
    pcmdiff diff = compare(got.data(), lin.pcm.data() + at / 2, 1152, 1);
    EXPECT_LT(diff.rms, 0.05);
}

TEST(decoderdamage, junkandforeignframesareskipped) {
    std::vector<uint8_t> d = stream("l2-fl10");
    decoded base = decodeall(d);
    std::vector<size_t> f = frames(d);
    ASSERT_GT(f.size(), 10u);
    // Junk between frames, including false sync bytes: the same output.
    std::vector<uint8_t> junk(d.begin(), d.begin() + long(f[5]));
    for (uint8_t b : {0x00, 0xFF, 0xFF, 0xE0, 0x12, 0xFF, 0x00, 0xFF}) junk.push_back(b);
    junk.insert(junk.end(), d.begin() + long(f[5]), d.end());
    EXPECT_EQ(decodeall(junk).pcm, base.pcm);
    // A frame of another sampling rate spliced in: skipped.
    std::vector<uint8_t> foreign(d.begin(), d.begin() + long(f[5]));
    std::vector<uint8_t> other = stream("l2-fl11");
    std::vector<size_t> of = frames(other);
    foreign.insert(foreign.end(), other.begin() + long(of[3]), other.begin() + long(of[4]));
    foreign.insert(foreign.end(), d.begin() + long(f[5]), d.end());
    EXPECT_EQ(decodeall(foreign).pcm, base.pcm);
    // Cut in the middle of a frame: ends cleanly with whole blocks.
    for (size_t cut : {f[7] + 3, f[7] + 40, f[8] - 1}) {
        std::vector<uint8_t> t(d.begin(), d.begin() + long(cut));
        decoded r = decodeall(t);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.pcm.size() % 2304, 0u);
        EXPECT_GE(r.pcm.size(), 8u * 2304);
        EXPECT_LE(r.pcm.size(), 10u * 2304);
        EXPECT_TRUE(std::equal(r.pcm.begin(), r.pcm.begin() + 6 * 2304, base.pcm.begin()));
    }
}

TEST(decoderdamage, corruptlayer3framesdecodewithinbounds) {
    // Random bytes over side information and main data; the sanitizer builds check every
    // access, and the output keeps its shape.
    std::vector<uint8_t> d = stream("l3-hecommon");
    std::vector<size_t> f = frames(d);
    std::mt19937 rng(3);
    for (int round = 0; round < 20; round++) {
        std::vector<uint8_t> c = d;
        for (size_t i = 1; i < f.size(); i++)
            for (int k = 0; k < 6; k++) {
                size_t at = f[i] + 4 + rng() % 40;
                if (at < c.size()) c[at] = uint8_t(rng());
            }
        decoded r = decodeall(c);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.pcm.size() % 2304, 0u);
    }
}

TEST(decoderlayer3, lastblockcarriestheoverlaptail) {
    std::vector<uint8_t> d = stream("l3-he_44khz");
    decoded r = decodeall(d);
    size_t blocks = frames(d).size() + 1;
    ASSERT_EQ(r.pcm.size(), blocks * 1152);
    double tail = rmsof(r.pcm.data() + (blocks - 1) * 1152, 1152);
    EXPECT_GT(tail, 10.0) << "the closing block holds the held overlap and filter state";
    // A reservoir reference into missing data gives a silent granule, not noise.
    std::vector<uint8_t> s = stream("l3-sin1k0db");
    s.erase(s.begin(), s.begin() + 215);
    decoded sr = decodeall(s);
    EXPECT_EQ(rmsof(sr.pcm.data(), 2 * 2304), 0.0);
    EXPECT_GT(rmsof(sr.pcm.data() + 3 * 2304, 2304), 10000.0);
}

} // namespace
