#include "tools/mkdata/audio/mp3_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music/alLibrary.h"

namespace mkaudio {

namespace {

constexpr double klengthslack = 0.5; // seconds the header-based length may be off
constexpr int kmaxdelay = 4096;      // encoder and decoder delay together, at most, in frames
constexpr double kminsnr = 12.0;     // dB of signal over coding error, at the worst
constexpr double kwindow = 3.0;      // seconds compared to find the delay

std::vector<int16_t> decodeall(int decoder) {
    std::vector<int16_t> out;
    int16_t buf[4608];
    for (int got; (got = alRead(decoder, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + got / 2);
    return out;
}

// The mid channel's frame i of interleaved stereo.
double mid(const std::vector<int16_t>& s, size_t i) { return 0.5 * (double(s[2 * i]) + double(s[2 * i + 1])); }

// How well the decoded sound lines up with the source at a delay, over frames from..from+n
// every `step`-th frame.
double match(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, size_t delay, size_t from,
             size_t n, size_t step) {
    double score = 0;
    for (size_t i = from; i < from + n; i += step) score += mid(source, i) * mid(decoded, i + delay);
    return score;
}

// The delay, in frames, at which the decoded sound lines up best with the source: first on
// a coarse grid, then frame by frame around the best of it.
size_t bestdelay(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, int rate) {
    constexpr size_t kcoarse = 8;
    const size_t frames = source.size() / 2, got = decoded.size() / 2;
    const size_t from = std::min(frames / 4, size_t(rate)), n = std::min(frames - from, size_t(kwindow * rate));
    auto search = [&](size_t first, size_t last, size_t lagstep, size_t step) {
        size_t best = first;
        double bestscore = -1e300;
        for (size_t d = first; d <= last && from + d + n <= got; d += lagstep)
            if (const double score = match(source, decoded, d, from, n, step); score > bestscore)
                bestscore = score, best = d;
        return best;
    };
    const size_t coarse = search(0, size_t(kmaxdelay), kcoarse, kcoarse);
    return search(coarse > kcoarse ? coarse - kcoarse : 0, coarse + kcoarse, 1, 2);
}

bool fail(std::string* error, const char* fmt, double a = 0, double b = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    *error = buf;
    return false;
}

} // namespace

bool verify_mp3(const std::string& path, const std::vector<int16_t>& source, int rate, std::string* error) {
    alInitLibrary();
    const int input = alOpenInputFile(path.c_str());
    if (!input) return fail(error, "does not open");
    int layer = -1, version = -1, samplerate = 0, stereo = 0, bitrate = 0;
    const int found = alGetMPXHeader(input, &layer, &version, &samplerate, &stereo, &bitrate);
    const int decoder = found ? alOpenDecoder(input) : 0;
    alClose(input);
    if (!found) return fail(error, "has no MPEG audio frame header");
    if (!decoder) return fail(error, "does not open a decoder");
    const float length = alDecGetLen(decoder);
    const std::vector<int16_t> decoded = decodeall(decoder);
    alClose(decoder);

    const size_t frames = source.size() / 2, got = decoded.size() / 2;
    const double seconds = double(frames) / rate;
    if (layer != 2 || samplerate != rate || !stereo)
        return fail(error, "frames are not Layer III stereo at %.0f Hz (%.0f Hz)", rate, samplerate);
    if (std::fabs(length - seconds) > klengthslack)
        return fail(error, "the player would take it for %.2f s, not %.2f s", length, seconds);
    if (got < frames || got > frames + size_t(kmaxdelay) + 1152)
        return fail(error, "decodes to %.0f frames, not %.0f", double(got), double(frames));
    const size_t delay = bestdelay(source, decoded, rate);
    double signal = 0, noise = 0;
    for (size_t i = 0; i + delay < got && i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const double s = source[2 * i + size_t(c)], d = decoded[2 * (i + delay) + size_t(c)];
            signal += s * s;
            noise += (s - d) * (s - d);
        }
    const double snr = 10.0 * std::log10(signal / std::max(noise, 1.0));
    if (snr < kminsnr)
        return fail(error, "decodes to something else: %.1f dB over the coding error (delay %.0f)", snr, double(delay));
    return true;
}

} // namespace mkaudio
