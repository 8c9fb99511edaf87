// The decoder as a stream of the library: opening over memory and file streams, reading and
// peeking through the base, seeking, length and position controls, the decoder's controls.
#include <gtest/gtest.h>

#include <cstdio>

#include "music/alDecoderStream.h"
#include "music/alFileStream.h"
#include "music/alMemoryStream.h"
#include "tests/music/decoder/mpx_test_util.h"

using namespace mpxtest;

namespace {

// The name goes without its extension. A file that cannot be opened gives an empty vector rather
// than an error, so the failure only shows later, when a stream is opened over it.
std::vector<uint8_t> decoderstreamstream(const char* name) { return loadfile(datapath(std::string(name) + ".bit")); }

TEST(decoderstream, readsasthedecoderdecodes) {
    std::vector<uint8_t> d = decoderstreamstream("l3-hecommon");
    // The reference comes from the decoder used directly, read in 8192-byte pieces as 16-bit
    // samples. The stream must give the same samples whatever the sizes of its reads.
    decoded ref = decodeall(d);
    for (int flags : {alStream::FLAG_READ | alStream::FLAG_SEEK, int(alStream::FLAG_READ)}) {
        alMemoryStream src;
        ASSERT_EQ(src.open(d.data(), d.size(), flags), 0);
        // Declared after its source, so it is destroyed first.
        alDecoderStream dec;
        int rate = 0, stereo = 0;
        ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(stereo, 1);
        bool seekable = flags & alStream::FLAG_SEEK;
        EXPECT_EQ((dec.getflags() & alStream::FLAG_SEEK) != 0, seekable);
        EXPECT_TRUE(dec.getflags() & alStream::FLAG_READ);
        if (seekable)
            EXPECT_GT(dec.control(4, nullptr, 0), 0);
        else
            EXPECT_EQ(dec.control(4, nullptr, 0), 0);
        // The held first block, a second decoded into the caller's buffer, 784 bytes of a third.
        std::vector<int16_t> got(5000);
        // A block is 1152 frames of two 16-bit channels, 4608 bytes. Two blocks give 9216, which
        // leaves the 784 for the third.
        EXPECT_EQ(dec.read(got.data(), 10000), 10000);
        // The position counts decoded bytes delivered, not bytes taken from the source.
        EXPECT_EQ(dec.control(0, nullptr, 0), 10000);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.pcm.begin()));
        int16_t peeked[4];
        // A peek must not advance: if it did, the remainder read below would come out 8 bytes
        // short.
        EXPECT_EQ(dec.peek(peeked, 8), 8);
        EXPECT_TRUE(std::equal(peeked, peeked + 4, ref.pcm.begin() + 5000));
        EXPECT_EQ(dec.control(49, nullptr, 0), 0);
        std::vector<int16_t> rest(ref.pcm.size());
        // This asks for the whole length although 10000 bytes are already gone, so the read has to
        // stop short at the end of the stream.
        int n = dec.read(rest.data(), int(rest.size() * 2));
        EXPECT_EQ(size_t(n) + 10000, ref.pcm.size() * 2);
        EXPECT_EQ(dec.control(49, nullptr, 0), 1);
        EXPECT_EQ(dec.control(2, nullptr, 0), 1);
        // At the end a read gives 0, not an error.
        EXPECT_EQ(dec.read(rest.data(), 100), 0);
        EXPECT_GE(dec.close(), 0);
    }
}

TEST(decoderstream, seeksandcontrols) {
    std::vector<uint8_t> d = decoderstreamstream("l2-fl11");
    decoded ref = decodeall(d);
    alMemoryStream src;
    ASSERT_EQ(src.open(d.data(), d.size(), alStream::FLAG_READ | alStream::FLAG_SEEK), 0);
    alDecoderStream dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&src, &rate, &stereo, 1, 0, 0), 0);
    // The length is in decoded bytes, the same unit that seek takes and returns.
    int64_t len = dec.control(4, nullptr, 0);
    // A position that is not a whole sample frame is taken down to one.
    EXPECT_EQ(dec.seek(50003), 50000);
    std::vector<int16_t> got(1000);
    ASSERT_EQ(dec.read(got.data(), 2000), 2000);
    // Byte 50000 is sample 25000. The match is exact from the first sample, so the seek must also
    // restore the filter history that earlier frames leave behind.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.pcm.begin() + 25000));
    // Targets outside the stream are clamped to its ends. The read that follows shows that
    // decoding restarts after a seek to the very end.
    EXPECT_EQ(dec.seek(len + 5000), len);
    EXPECT_EQ(dec.seek(-10), 0);
    ASSERT_EQ(dec.read(got.data(), 2000), 2000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.pcm.begin()));
    // Fast seek, volume (null is 1.0), matrix, equalisers.
    EXPECT_EQ(dec.control(alDecoderStream::CONTROL_SETFASTSEEK, nullptr, 1), 0);
    // The set control returns the previous setting, 0 above and 1 in the last call below, while
    // this one returns the current setting.
    EXPECT_EQ(dec.control(alDecoderStream::CONTROL_FASTSEEK, nullptr, 0), 1);
    float half = 0.5f;
    dec.control(alDecoderStream::CONTROL_VOLUME, &half, 0);
    dec.control(alDecoderStream::CONTROL_VOLUME, nullptr, 0);
    dec.control(alDecoderStream::CONTROL_MATRIX, nullptr, 0);
    dec.control(alDecoderStream::CONTROL_EQUALISER, nullptr, 0);
    dec.control(alDecoderStream::CONTROL_LINEEQUALISER, nullptr, 0);
    EXPECT_EQ(dec.control(alDecoderStream::CONTROL_SETFASTSEEK, nullptr, 0), 1);
    // Other codes reach the base.
    EXPECT_EQ(dec.control(22, nullptr, 0), -1);
}

TEST(decoderstream, openfailuresandprobe) {
    alMemoryStream junk;
    // Plain ASCII has no 0xFF byte, so no frame sync can be found in it.
    const char text[] = "not an MPEG audio stream at all";
    ASSERT_EQ(junk.open(text, sizeof text, alStream::FLAG_READ | alStream::FLAG_SEEK), 0);
    alDecoderStream dec;
    int rate, stereo;
    EXPECT_EQ(dec.open(&junk, &rate, &stereo, 1, 0, 0), -1);
    EXPECT_EQ(dec.open(nullptr, &rate, &stereo, 1, 0, 0), -1);
    // After failed opens a read delivers nothing; rate merely serves as a 4-byte buffer.
    EXPECT_EQ(dec.read(&rate, 4), 0);

    std::vector<uint8_t> d = decoderstreamstream("m25-8k-mono");
    alMemoryStream src;
    ASSERT_EQ(src.open(d.data(), d.size(), alStream::FLAG_READ | alStream::FLAG_SEEK), 0);
    // A start other than 0 lets the position check below catch a probe that rewinds.
    src.seek(100);
    int layer, version, samplerate, st, bitrate;
    // The probe answers 1 or 0 for found or not, unlike open with its 0 or -1.
    EXPECT_EQ(alDecoderStream::probeheader(&src, &layer, &version, &samplerate, &st, &bitrate), 1);
    EXPECT_EQ(layer, 2);
    // Here 2 goes with 8000 Hz, a rate of MPEG-2.5, so it is not the number of the MPEG standard.
    EXPECT_EQ(version, 2);
    EXPECT_EQ(samplerate, 8000);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(bitrate, 16000);
    EXPECT_EQ(src.control(0, nullptr, 0), 100) << "the probe keeps the stream's position";
    EXPECT_EQ(alDecoderStream::probeheader(&junk, &layer, &version, &samplerate, &st, &bitrate), 0);
}

TEST(decoderstream, overafilestream) {
    alFileStream file;
    ASSERT_EQ(file.open(datapath("l1-fl4.bit").c_str(), alFileStream::MODE_READSEEK), 0);
    alDecoderStream dec;
    int rate, stereo;
    ASSERT_EQ(dec.open(&file, &rate, &stereo, 0, 1, 2), 0);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(stereo, 1);
    // The helper takes the last two settings in the opposite order to open: 2, 1 here is the 1, 2
    // above. The false selects float output, as the 0 does there.
    decoded ref = decodeall(loadfile(datapath("l1-fl4.bit")), 2, 1, false);
    // The 100 spare floats let a read that delivers too much show in the count.
    std::vector<float> got(ref.pcmf.size() + 100);
    int n = dec.read(got.data(), int(got.size() * 4));
    ASSERT_EQ(size_t(n), ref.pcmf.size() * 4);
    got.resize(ref.pcmf.size());
    EXPECT_EQ(got, ref.pcmf);
}

} // namespace
