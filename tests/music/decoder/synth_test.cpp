// The fast synthesis against the polyphase synthesis written out as the standard gives it
// (matrixing into a 1,024-value V, building U, windowing), with the same cosine-series
// window, at full, half and quarter rate; and the Huffman lookup against the code tables.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "music/alMpxBits.h"
#include "music/alMpxHuffman.h"
#include "music/alMpxSynth.h"
#include "music/alMpxTables.h"

namespace {

// Direct synthesis of M = 32 >> d bands with the window entries D[n] = w(n * 32 / M) carrying
// the standard's sign pattern (negative in every second run of 2M).
class slowsynth {
public:
    explicit slowsynth(int d) : m_(32 >> d), v_(size_t(32 * m_), 0.0) {}
    void slot(const float* s, float* out) {
        int M = m_;
        for (int i = int(v_.size()) - 1; i >= 2 * M; i--) v_[size_t(i)] = v_[size_t(i - 2 * M)];
        for (int i = 0; i < 2 * M; i++) {
            double sum = 0;
            for (int k = 0; k < M; k++) sum += std::cos((M / 2 + i) * (2 * k + 1) * M_PI / (2 * M)) * s[k];
            v_[size_t(i)] = sum;
        }
        std::vector<double> u(size_t(16 * M));
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < M; j++) {
                u[size_t(i * 2 * M + j)] = v_[size_t(i * 4 * M + j)];
                u[size_t(i * 2 * M + M + j)] = v_[size_t(i * 4 * M + 3 * M + j)];
            }
        for (int j = 0; j < M; j++) {
            double sum = 0;
            for (int i = 0; i < 16; i++) {
                int n = j + M * i;
                double w = alMpxSynth::cosinewindow(n * (32 / M));
                if ((n / (2 * M)) & 1) w = -w;
                sum += u[size_t(n)] * w;
            }
            out[j] = float(sum);
        }
    }

private:
    int m_;
    std::vector<double> v_;
};

TEST(synthesis, fastpathmatchesthedirectform) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int d = 0; d < 3; d++) {
        alMpxSynth fast;
        slowsynth slow(d);
        int M = 32 >> d;
        float in[40][32];
        for (auto& s : in)
            for (float& v : s) v = value(rng);
        std::vector<float> a(size_t(40 * M));
        fast.run(0, d, in, 40, a.data());
        double worst = 0, peak = 0;
        for (int s = 0; s < 40; s++) {
            float b[32];
            slow.slot(in[s], b);
            for (int j = 0; j < M; j++) {
                worst = std::max(worst, double(std::fabs(a[size_t(s * M + j)] - b[j])));
                peak = std::max(peak, double(std::fabs(b[j])));
            }
        }
        // Float rounding only: an order or sign fault gives differences of the signal's size.
        EXPECT_GT(peak, 1000.0);
        EXPECT_LT(worst, 2e-6 * peak) << "downsampling " << d;
    }
}

TEST(synthesis, windowshapeandchannels) {
    // The series peaks at its centre with 37,519 (1.144989 x 32768) and vanishes at its ends.
    EXPECT_NEAR(alMpxSynth::cosinewindow(256), 37519.0, 1.0);
    EXPECT_NEAR(alMpxSynth::cosinewindow(0), 0.0, 0.01);
    EXPECT_NEAR(alMpxSynth::cosinewindow(100), alMpxSynth::cosinewindow(412), 1e-6);
    alMpxSynth s;
    EXPECT_FLOAT_EQ(s.window(0)[256], float(alMpxSynth::cosinewindow(256)));
    // Every second run of 64 entries is negated.
    EXPECT_FLOAT_EQ(s.window(0)[74], -float(alMpxSynth::cosinewindow(74)));
    EXPECT_FLOAT_EQ(s.window(0)[140], float(alMpxSynth::cosinewindow(140)));
    EXPECT_EQ(s.window(1)[10], s.window(0)[20]);
    EXPECT_EQ(s.window(2)[10], s.window(0)[40]);
    // The two channels keep separate rings; a reset clears both.
    float in[1][32] = {};
    in[0][3] = 1.0f;
    float a[32], b[32];
    s.run(0, 0, in, 1, a);
    float zero[1][32] = {};
    s.run(1, 0, zero, 1, b);
    for (int j = 0; j < 32; j++) EXPECT_EQ(b[j], 0.0f);
    s.reset();
    s.run(0, 0, zero, 1, a);
    for (int j = 0; j < 32; j++) EXPECT_EQ(a[j], 0.0f);
}

TEST(huffman, lookupdecodeseverycode) {
    const alMpxHuffman& hf = alMpxHuffman::get();
    for (int t = 0; t < 32; t++) {
        const alMpxTables::huffsource& src = alMpxTables::hufftables[t];
        if (!src.size) {
            EXPECT_EQ(hf.pairs[t].lut, nullptr) << t;
            continue;
        }
        ASSERT_NE(hf.pairs[t].lut, nullptr) << t;
        EXPECT_EQ(hf.pairs[t].linbits, src.linbits);
        double kraft = 0;
        for (int i = 0; i < src.size * src.size; i++) {
            int len = src.lengths[i];
            kraft += std::ldexp(1.0, -len);
            // The code followed by ones, so a wrong length shows up as a wrong symbol.
            uint8_t buf[16];
            uint64_t v = uint64_t(src.codes[i]) << (64 - len) | (~uint64_t(0) >> len);
            for (int k = 0; k < 8; k++) buf[k] = uint8_t(v >> (56 - 8 * k));
            std::fill(buf + 8, buf + 16, 0);
            alMpxBits b(buf, 64, 0);
            uint32_t w = b.peek32();
            uint32_t e = hf.pairs[t].lut[w >> (32 - alMpxHuffman::ROOT)];
            int used;
            if (e & 0x80000000u) {
                int sub = int((e >> 16) & 31);
                e = hf.pairs[t].lut[(e & 0xffff) + ((w << alMpxHuffman::ROOT) >> (32 - sub))];
                used = alMpxHuffman::ROOT + int((e >> 8) & 31);
            } else {
                used = int((e >> 8) & 31);
            }
            ASSERT_EQ(used, len) << "table " << t << " symbol " << i;
            ASSERT_EQ(int((e >> 4) & 15), i / src.size) << "table " << t << " symbol " << i;
            ASSERT_EQ(int(e & 15), i % src.size) << "table " << t << " symbol " << i;
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << t << " is a complete prefix code";
    }
    for (int v = 0; v < 16; v++) {
        int len = alMpxTables::quadalengths[v];
        int first = alMpxTables::quadacodes[v] << (6 - len);
        EXPECT_EQ(hf.quada[first], len << 4 | v);
    }
}

TEST(bits, readspastthelimitgivezeros) {
    uint8_t buf[12] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    alMpxBits b(buf, 20, 0);
    EXPECT_EQ(b.get(16), 0xFFFFu);
    EXPECT_EQ(b.get(8), 0xF0u) << "bits past the limit of 20 read as zero";
    b.setposition(1000);
    EXPECT_EQ(b.peek32(), 0u);
    EXPECT_TRUE(b.past());
}

} // namespace
