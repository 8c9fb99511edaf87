// The RIFF WAVE parser on hand-built files: what it finds in good ones and what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/snd/snd_wavefile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low 16 bits of `v` with the low byte first, the order RIFF uses for numbers. Higher
// bits are dropped, so 0x12345 goes in as 45 23.
void put16(Bytes& b, uint32_t v) {
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}
// The low half goes first, so together with put16 the value 0x12345678 becomes 78 56 34 12.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A chunk with its pad byte when the body is odd; `size` replaces the stored size.
Bytes chunk(const char* id, const Bytes& body, int64_t size = -1, bool pad = true) {
    // Exactly four characters are read from `id`, so a shorter name must carry its own spaces, as
    // "fmt " does.
    Bytes c(id, id + 4);
    // The 64-bit `size` leaves -1 free to mean the real length while still allowing every 32-bit
    // value up to 0xFFFFFFFF. Only the stored number changes; the body and its padding stay as
    // they are.
    put32(c, size < 0 ? uint32_t(body.size()) : uint32_t(size));
    c.insert(c.end(), body.begin(), body.end());
    // The pad byte is not counted in the stored size: a 5-byte body stores 5 but takes 8 + 5 + 1 =
    // 14 bytes, which keeps the next chunk on an even offset.
    if (pad && body.size() % 2) c.push_back(0);
    return c;
}

// Gives the 16-byte form of the body, with no extra size field; tests that need one append it with
// put16.
Bytes fmtbody(int tag, int channels, int rate, int bits) {
    Bytes b;
    // Bytes in one sample frame: 2 channels of 16 bits give 4, hence 44100 * 4 = 176400 bytes a
    // second. Mono at 4 bits divides down to 0, and its byte rate is then 0 too.
    int align = channels * bits / 8;
    put16(b, uint32_t(tag));
    put16(b, uint32_t(channels));
    put32(b, uint32_t(rate));
    put32(b, uint32_t(rate * align));
    put16(b, uint32_t(align));
    put16(b, uint32_t(bits));
    return b;
}

// `a` is taken by value, so shared pieces such as kFmt16 can be joined many times without
// changing.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A RIFF file of the chunks; `size` replaces the stored RIFF size.
Bytes riff(const Bytes& chunks, const char* form = "WAVE", int64_t size = -1) {
    Bytes f = {'R', 'I', 'F', 'F'};
    // The stored size covers the form type and the chunks with their pad bytes, but not the 8
    // bytes before it: the plain file stores 4 + 24 + 16 = 44 and is 52 bytes long.
    put32(f, size < 0 ? uint32_t(chunks.size() + 4) : uint32_t(size));
    f.insert(f.end(), form, form + 4);
    return f + chunks;
}

const Bytes kSamples = {1, 2, 3, 4, 5, 6, 7, 8};
// Takes 24 bytes with its header, so right after the RIFF header it ends at offset 36, and the
// body of a data chunk following it starts at 44.
const Bytes kFmt16 = chunk("fmt ", fmtbody(1, 2, 44100, 16));

TEST(WaveFileTest, GoodFilesGiveTheirFormatAndSamples) {
    // A 22-byte body: the 16 common bytes, an extra size of 4 and the four bytes it announces.
    Bytes ext = fmtbody(2, 1, 22050, 4);
    put16(ext, 4);
    ext = ext + Bytes{0xF4, 0x01, 0x07, 0x00};
    Bytes fmt18 = fmtbody(1, 1, 8000, 8);
    put16(fmt18, 0);
    struct Case {
        const char* what;
        Bytes file;
        int tag, channels, rate, bits;
        Bytes extra;
        // Where the first sample byte lies, counted from the start of the file, and how many there
        // are, without any pad byte.
        size_t dataoffset, datasize;
    };
    // Offsets add up from the 12-byte RIFF header. With LIST and fact in front, the data body
    // starts at 12 + 24 + 18 + 12 + 8 = 74; the odd LIST takes 14 bytes and gives 12 + 24 + 14 + 8
    // = 58. A parser that forgot the pad byte would look for the next header one byte early.
    const Case cases[] = {
        {"plain", riff(kFmt16 + chunk("data", kSamples)), 1, 2, 44100, 16, {}, 44, 8},
        {"LIST and fact before the data",
         riff(kFmt16 + chunk("LIST", Bytes(10, 'x')) + chunk("fact", Bytes(4, 0)) + chunk("data", kSamples)),
         1,
         2,
         44100,
         16,
         {},
         74,
         8},
        {"odd chunk with its pad byte",
         riff(kFmt16 + chunk("LIST", Bytes(5, 'x')) + chunk("data", kSamples)),
         1,
         2,
         44100,
         16,
         {},
         58,
         8},
        {"data before fmt", riff(chunk("data", kSamples) + kFmt16), 1, 2, 44100, 16, {}, 20, 8},
        {"odd 8-bit data at the end without a pad byte",
         riff(chunk("fmt ", fmtbody(1, 1, 11025, 8)) + chunk("data", Bytes(5, 0x80), -1, false)),
         1,
         1,
         11025,
         8,
         {},
         44,
         5},
        {"non-PCM keeps its extra bytes",
         riff(chunk("fmt ", ext) + chunk("data", kSamples)),
         2,
         1,
         22050,
         4,
         {0xF4, 0x01, 0x07, 0x00},
         50,
         8},
        {"PCM with an 18-byte fmt", riff(chunk("fmt ", fmt18) + chunk("data", kSamples)), 1, 1, 8000, 8, {}, 46, 8},
        {"junk after the RIFF chunk",
         riff(kFmt16 + chunk("data", kSamples)) + Bytes{'j', 'u', 'n', 'k', 99, 0, 0, 0},
         1,
         2,
         44100,
         16,
         {},
         44,
         8},
        {"a few stray bytes at the end of the RIFF chunk",
         riff(kFmt16 + chunk("data", kSamples) + Bytes{0, 0, 0}),
         1,
         2,
         44100,
         16,
         {},
         44,
         8},
        {"second data chunk ignored",
         riff(kFmt16 + chunk("data", kSamples) + chunk("data", Bytes(4, 9))),
         1,
         2,
         44100,
         16,
         {},
         44,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snd_wavefile w;
        // The other checks mean nothing without a parsed file, so a failure here ends the test and
        // prints the parser's reason.
        ASSERT_EQ(w.parse(c.file.data(), c.file.size()), 0) << w.reason();
        EXPECT_EQ(w.format().tag, c.tag);
        EXPECT_EQ(w.format().channels, c.channels);
        EXPECT_EQ(int(w.format().samplerate), c.rate);
        EXPECT_EQ(w.format().bitspersample, c.bits);
        EXPECT_EQ(w.format().extra, c.extra);
        EXPECT_EQ(w.dataoffset(), c.dataoffset);
        EXPECT_EQ(w.datasize(), c.datasize);
    }
}

TEST(WaveFileTest, BadFilesAreRefusedWithAReason) {
    Bytes fmt14 = fmtbody(1, 2, 44100, 16);
    // Cuts off the last field, the bits per sample.
    fmt14.resize(14);
    Bytes noextra = fmtbody(3, 1, 44100, 32);
    Bytes bigextra = fmtbody(2, 1, 22050, 4);
    // Announces 9 extra bytes where only 4 follow.
    put16(bigextra, 9);
    bigextra = bigextra + Bytes{1, 2, 3, 4};
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;
    };
    // Each file breaks one rule, so that the reason can be compared word for word. The size
    // 0xFFFFFFF8 is chosen because adding the 8 header bytes in 32 bits would wrap to 0 and seem
    // to fit. In the case inside the file, the RIFF chunk ends at 8 + 40 = 48 while the data runs
    // from 44 to 52.
    const Case cases[] = {
        {"empty", {}, "shorter than a RIFF header"},
        {"eleven bytes", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, "shorter than a RIFF header"},
        {"RIFX", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF file"},
        {"form type AVI", riff(kFmt16 + chunk("data", kSamples), "AVI "), "the RIFF form type is not WAVE"},
        {"RIFF size 2", riff({}, "WAVE", 2), "the RIFF chunk has no room for its form type"},
        {"RIFF size past the file", riff(kFmt16 + chunk("data", kSamples), "WAVE", 100),
         "the RIFF chunk runs past the end of the file"},
        {"RIFF size 4 GiB", riff(kFmt16, "WAVE", 0xFFFFFFFF), "the RIFF chunk runs past the end of the file"},
        {"data past the RIFF chunk", riff(kFmt16 + chunk("data", kSamples, 9)),
         "a chunk runs past the end of the RIFF chunk"},
        {"data past the RIFF size but inside the file",
         riff(kFmt16 + chunk("data", kSamples), "WAVE", 4 + 24 + 8 + 4) + Bytes(8, 0),
         "a chunk runs past the end of the RIFF chunk"},
        {"chunk size near 4 GiB", riff(kFmt16 + chunk("LIST", Bytes(4, 0), 0xFFFFFFF8) + chunk("data", kSamples)),
         "a chunk runs past the end of the RIFF chunk"},
        {"fmt past the RIFF chunk", riff(chunk("fmt ", fmtbody(1, 2, 44100, 16), 40)),
         "a chunk runs past the end of the RIFF chunk"},
        {"fmt of 14 bytes", riff(chunk("fmt ", fmt14) + chunk("data", kSamples)),
         "the \"fmt \" chunk is shorter than 16 bytes"},
        {"non-PCM without an extra size", riff(chunk("fmt ", noextra) + chunk("data", kSamples)),
         "the \"fmt \" chunk of a non-PCM format has no extra size"},
        {"extra bytes past the fmt chunk", riff(chunk("fmt ", bigextra) + chunk("data", kSamples)),
         "the extra format bytes run past the \"fmt \" chunk"},
        {"no fmt", riff(chunk("data", kSamples)), "there is no \"fmt \" chunk"},
        {"no data", riff(kFmt16 + chunk("LIST", Bytes(6, 0))), "there is no \"data\" chunk"},
        {"only the form type", riff({}), "there is no \"fmt \" chunk"},
        {"16-bit stereo data of 6 bytes", riff(kFmt16 + chunk("data", Bytes(6, 0))),
         "the \"data\" chunk is not a whole number of sample frames"},
        {"16-bit mono data of 5 bytes", riff(chunk("fmt ", fmtbody(1, 1, 8000, 16)) + chunk("data", Bytes(5, 0))),
         "the \"data\" chunk is not a whole number of sample frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snd_wavefile w;
        // A copy of exactly the file's bytes, so that a read past them shows under ASan.
        std::vector<unsigned char> exact(c.file);
        // An empty file is passed as a null pointer with length 0, which the parser must refuse
        // without reading.
        EXPECT_EQ(w.parse(exact.empty() ? nullptr : exact.data(), exact.size()), -1);
        EXPECT_EQ(w.reason(), c.reason);
        // A refused file must not offer samples, even when its data chunk was found and only its
        // length was wrong.
        EXPECT_EQ(w.datasize(), 0u);
    }
}

TEST(WaveFileTest, EveryCutOfAGoodFileIsRefused) {
    // The file is 12 + 24 + 14 + 16 = 66 bytes and stores a RIFF size of 58, so each cut of 12
    // bytes or more still promises more than it holds.
    const Bytes file = riff(kFmt16 + chunk("LIST", Bytes(5, 'x')) + chunk("data", kSamples));
    // One parser serves all the cuts, so the success just below must not leak into a later parse.
    snd_wavefile w;
    ASSERT_EQ(w.parse(file.data(), file.size()), 0);
    for (size_t n = 0; n < file.size(); ++n) {
        std::vector<unsigned char> cut(file.begin(), file.begin() + long(n));
        EXPECT_EQ(w.parse(cut.data(), cut.size()), -1) << n;
    }
}

} // namespace
