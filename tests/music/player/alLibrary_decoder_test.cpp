// Compliance streams played end to end through the exports: input file, decoder, redirection
// into a player on the headless output, the pump on its timer; what the device played is
// compared with the reference decode.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "player_fixture.h"

using plat::HeadlessAudio;

namespace {

std::vector<unsigned char> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct Accuracy {
    double rms; // of the difference, in units of full scale
    double psnr;
    int maxdiff;
    size_t compared;
};

// The decoder's accuracy bound: the limited accuracy of the compliance tests, an RMS
// difference below 2^-11 / sqrt(12) of full scale.
const double kLimitedAccuracy = std::pow(2.0, -11) / std::sqrt(12.0);

// Differences over the common length; `step` and `offset` pick one channel of the heard
// stereo when the reference is mono. PSNR = 10 log10(32767^2 / mean squared difference).
[[maybe_unused]] Accuracy compare(const std::vector<int16_t>& heard, size_t step, size_t offset,
                                  const std::vector<int16_t>& reference) {
    size_t n = std::min(reference.size(), heard.size() / step);
    double sq = 0;
    int maxdiff = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = int(heard[i * step + offset]) - int(reference[i]);
        sq += double(d) * d;
        maxdiff = std::max(maxdiff, std::abs(d));
    }
    double mse = n ? sq / double(n) : 0;
    double psnr = mse > 0 ? 10.0 * std::log10(32767.0 * 32767.0 / mse) : 1000.0;
    return {std::sqrt(mse) / 32768.0, psnr, maxdiff, n};
}

// The whole decode of a stream, read straight from a decoder handle.
[[maybe_unused]] std::vector<unsigned char> decodeall(const std::string& path) {
    int in = alOpenInputFile(path.c_str());
    int d = alOpenDecoder(in);
    alClose(in);
    std::vector<unsigned char> out;
    unsigned char buf[6000];
    for (int got; (got = alRead(d, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + got);
    alClose(d);
    return out;
}

class DecoderEndToEndTest : public PlayerTest {
protected:
    void TearDown() override {
        alDisableRedirection();
        PlayerTest::TearDown();
    }
};

TEST_F(DecoderEndToEndTest, ComplianceStreamsSoundAsTheReference) {
    struct Case {
        const char* name;
        int layer, version, rate, stereo;
    };
    const Case cases[] = {
        {"l3-hecommon", 2, 0, 44100, 1},
        {"l2-fl13", 1, 0, 32000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string(MT_TEST_DATA) + "/mpeg-audio/" + c.name;
        std::vector<int16_t> reference = samples16(slurp(base + ".pcm"));
        ASSERT_FALSE(reference.empty());

        HeadlessAudio::set_rate(c.rate); // the mix then carries the stream unchanged
        int in = alOpenInputFile((base + ".bit").c_str());
        ASSERT_NE(in, 0);
        int layer = -1, version = -1, rate = 0, stereo = -1, bitrate = 0;
        ASSERT_EQ(alGetMPXHeader(in, &layer, &version, &rate, &stereo, &bitrate), 1);
        EXPECT_EQ(layer, c.layer);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(stereo, c.stereo);
        EXPECT_GT(bitrate, 0);

        int player = alOpenPlayer(-1, rate, 1, 0.05f);
        ASSERT_NE(player, 0);
        const int seq = HeadlessAudio::last_stream();
        int decoder = alOpenDecoder(in);
        ASSERT_NE(decoder, 0);
        EXPECT_EQ(alClose(in), 1); // the decoder keeps its source
        const float length = alDecGetLen(decoder);
        EXPECT_GT(length, 0.0f);
        EXPECT_EQ(alEnableRedirection(0.001f), 1);
        ASSERT_EQ(alSetRedirection(decoder, player), 1);
        ASSERT_TRUE(render_until([&] { return alGetRedirection(decoder) == 0; }, 512));
        HeadlessAudio::render(1 << 16);
        alDisableRedirection();

        std::vector<unsigned char> bytes = HeadlessAudio::take_stream(seq);
        std::vector<int16_t> heard = samples16(bytes);
        // Everything decoded was played: position and length agree with the bytes heard.
        const double bps = 4.0 * rate;
        EXPECT_NEAR(alDecGetPos(decoder), double(bytes.size() / 2048 * 2048) / bps, 2048 / bps);
        EXPECT_NEAR(alDecGetPos(decoder), length, 0.1);

        // The device played exactly what the decoder gives when read directly: the pump moves
        // 2,048-byte pieces, the last one filled up with silence, and the player plays whole
        // blocks of 4,096 bytes (a part block left at the end is dropped).
        std::vector<unsigned char> direct = decodeall(base + ".bit");
        direct.resize((direct.size() / 2048 + 1) * 2048, 0);
        direct.resize(direct.size() / 4096 * 4096);
        EXPECT_EQ(bytes.size(), direct.size());
        EXPECT_TRUE(bytes == direct);

        for (size_t ch = 0; ch < (c.stereo ? 1u : 2u); ++ch) {
            Accuracy a = c.stereo ? compare(heard, 1, 0, reference) : compare(heard, 2, ch, reference);
            SCOPED_TRACE(testing::Message() << "channel " << ch << ": " << a.compared << " samples, PSNR " << a.psnr
                                            << " dB, largest difference " << a.maxdiff);
            // Some references run on past the stream's last frame.
            EXPECT_GT(a.compared, reference.size() * 8 / 10);
            EXPECT_LT(a.rms, kLimitedAccuracy);
        }
        // The mix heard the same samples.
        std::vector<int16_t> mix = HeadlessAudio::take_output();
        ASSERT_GT(heard.size(), 4096u);
        auto at = std::search(mix.begin(), mix.end(), heard.begin(), heard.begin() + 4096);
        EXPECT_NE(at, mix.end());

        EXPECT_EQ(alClose(decoder), 1);
        EXPECT_EQ(alClose(player), 1);
        EXPECT_EQ(input(pattern(4)), 1); // decoder, source and player were all freed
        alClose(1);
    }
}

// Decoder positions are output bytes over bytes per second; seeks land on whole frames, and
// what follows a seek sounds as the linear decode from there.
TEST_F(DecoderEndToEndTest, SecondsAndSeeks) {
    // Layer II, stereo at 44,100 Hz (176,400 bytes a second), about 1.5 seconds.
    const std::string path = std::string(MT_TEST_DATA) + "/mpeg-audio/l2-fl11.bit";
    std::vector<unsigned char> linear = decodeall(path);
    ASSERT_GT(linear.size(), 176400u);
    int in = alOpenInputFile(path.c_str());
    int d = alOpenDecoder(in);
    ASSERT_NE(d, 0);
    alClose(in);
    EXPECT_NEAR(alDecGetLen(d), double(linear.size()) / 176400.0, 0.03);

    std::vector<unsigned char> part(176400);
    ASSERT_EQ(alRead(d, part.data(), 176400), 176400);
    EXPECT_FLOAT_EQ(alDecGetPos(d), 1.0f);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), linear.begin()));

    for (float seconds : {0.1f, 0.2345f, 0.31f}) {
        SCOPED_TRACE(seconds);
        ASSERT_EQ(alDecSeekAbs(d, seconds), 1);
        double pos = double(alDecGetPos(d)) * 176400.0;
        long byte = std::lround(pos);
        EXPECT_EQ(byte % 4, 0);
        EXPECT_EQ(byte, long(seconds * 176400.0) / 4 * 4);
        std::vector<unsigned char> after(8192);
        ASSERT_EQ(alRead(d, after.data(), 8192), 8192);
        std::vector<int16_t> want =
            samples16(std::vector<unsigned char>(linear.begin() + byte, linear.begin() + byte + 8192));
        Accuracy a = compare(samples16(after), 1, 0, want);
        EXPECT_LT(a.rms, kLimitedAccuracy) << a.psnr << " dB, largest difference " << a.maxdiff;
    }
    ASSERT_EQ(alDecSeekRel(d, -0.05f), 1);
    EXPECT_EQ(std::lround(double(alDecGetPos(d)) * 176400.0) % 4, 0);
    EXPECT_EQ(alDecSetVolume(d, 0.5f), 1);
    EXPECT_EQ(alDecSetVolume(d, std::nanf("")), 0);
    alClose(d);
}

} // namespace
