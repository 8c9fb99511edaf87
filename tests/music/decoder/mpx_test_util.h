// Helpers of the decoder suites: an in-memory source, file loading and the PCM comparison.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "music/alMpxSource.h"

namespace mpxtest {

inline std::vector<uint8_t> loadfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::string datapath(const std::string& name) { return std::string(MT_TEST_DATA) + "/mpeg-audio/" + name; }

// Bytes in memory, seekable or not; reads may be cut to a chunk size to imitate a socket.
class memsource : public alMpxSource {
public:
    explicit memsource(std::vector<uint8_t> data, bool seekable = true, int chunk = 0)
        : data_(std::move(data)), seekable_(seekable), chunk_(chunk) {}
    int read(void* buffer, int length) override {
        int n = peek(buffer, length);
        pos_ += size_t(n);
        reads++;
        return n;
    }
    int peek(void* buffer, int length) override {
        if (length <= 0) return 0;
        size_t n = std::min(size_t(length), data_.size() - std::min(pos_, data_.size()));
        if (chunk_ > 0) n = std::min(n, size_t(chunk_));
        if (n) std::memcpy(buffer, data_.data() + pos_, n);
        return int(n);
    }
    bool seekable() override { return seekable_; }
    int64_t seek(int64_t p) override {
        if (!seekable_) return int64_t(pos_);
        pos_ = size_t(std::clamp<int64_t>(p, 0, int64_t(data_.size())));
        return int64_t(pos_);
    }
    int64_t position() override { return int64_t(pos_); }
    int64_t length() override { return seekable_ ? int64_t(data_.size()) : 0; }
    bool ended() override { return pos_ >= data_.size(); }

    int reads = 0;

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    bool seekable_;
    int chunk_;
};

// Difference of two runs of 16-bit samples over their common length, in the figures the
// accuracy criterion and the reports use.
struct pcmdiff {
    size_t samples = 0;
    double rms = 0;  // of the difference, in units of full scale (32768)
    int largest = 0; // largest absolute difference in 16-bit units
    double psnr = 0; // 10 log10(32767^2 / mean squared difference)
    double worstblockrms = 0;
    size_t worstblock = 0;
    // The largest ratio of a block's difference to the block's own level, among the blocks
    // whose difference is above `floor` (RMS, units of full scale).
    double worstrelative = 0;
};

inline pcmdiff compare(const int16_t* a, const int16_t* b, size_t n, int channels, size_t blocksamples = 1152,
                       double floor = 0) {
    pcmdiff d;
    d.samples = n;
    double total = 0;
    size_t per = blocksamples * size_t(channels);
    for (size_t start = 0; start < n; start += per) {
        size_t end = std::min(n, start + per);
        double sum = 0, level = 0;
        for (size_t i = start; i < end; i++) {
            int diff = int(a[i]) - int(b[i]);
            sum += double(diff) * diff;
            level += double(b[i]) * b[i];
            d.largest = std::max(d.largest, std::abs(diff));
        }
        total += sum;
        double brms = std::sqrt(sum / double(end - start)) / 32768.0;
        double blevel = std::sqrt(level / double(end - start)) / 32768.0;
        if (brms > floor) d.worstrelative = std::max(d.worstrelative, blevel > 0 ? brms / blevel : 1e9);
        if (brms > d.worstblockrms) {
            d.worstblockrms = brms;
            d.worstblock = start / per;
        }
    }
    double mse = n ? total / double(n) : 0;
    d.rms = std::sqrt(mse) / 32768.0;
    d.psnr = mse > 0 ? 10.0 * std::log10(32767.0 * 32767.0 / mse) : 999.0;
    return d;
}

// The limited-accuracy bound: 2^-11 / sqrt(12) of full scale.
inline double limitedaccuracy() { return std::pow(2.0, -11) / std::sqrt(12.0); }

} // namespace mpxtest

#include "music/alMpxDecoder.h"

namespace mpxtest {

struct decoded {
    int result = -1;
    int rate = 0;
    int stereo = 0;
    std::vector<int16_t> pcm;
    std::vector<float> pcmf;
};

// Opens a decoder over `data` and reads everything, in pieces of `piece` bytes.
inline decoded decodeall(const std::vector<uint8_t>& data, int requested = 0, int downsampling = 0, bool sixteen = true,
                         bool seekable = true, int piece = 8192) {
    decoded d;
    memsource src(data, seekable);
    auto dec = std::make_unique<alMpxDecoder>();
    d.result = dec->open(&src, &d.rate, &d.stereo, sixteen ? 1 : 0, downsampling, requested);
    if (d.result < 0) return d;
    std::vector<uint8_t> buf(static_cast<size_t>(piece));
    std::vector<uint8_t> bytes;
    for (;;) {
        int n = dec->read(buf.data(), piece);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
    }
    if (sixteen) {
        d.pcm.resize(bytes.size() / 2);
        std::memcpy(d.pcm.data(), bytes.data(), d.pcm.size() * 2);
    } else {
        d.pcmf.resize(bytes.size() / 4);
        std::memcpy(d.pcmf.data(), bytes.data(), d.pcmf.size() * 4);
    }
    return d;
}

inline std::vector<int16_t> loadpcm(const std::string& path) {
    std::vector<uint8_t> raw = loadfile(path);
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
}

// Two raw 16-bit little-endian PCM files over their common length.
inline pcmdiff comparefiles(const std::string& a, const std::string& b, int channels, size_t blocksamples = 1152) {
    std::vector<int16_t> x = loadpcm(a), y = loadpcm(b);
    return compare(x.data(), y.data(), std::min(x.size(), y.size()), channels, blocksamples);
}

inline double rmsof(const int16_t* a, size_t n) {
    double s = 0;
    for (size_t i = 0; i < n; i++) s += double(a[i]) * a[i];
    return n ? std::sqrt(s / double(n)) : 0;
}

} // namespace mpxtest
