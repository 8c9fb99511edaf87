/*
 * Turns a WAVE image into float samples and measures properties of finished audio. The effect
 * check gathers its findings as text, so one pass can report several faults, while the seam and
 * edge measures return plain numbers for the caller to judge. All of them work on samples already
 * in memory and leave their input unchanged.
 */
#include "tools/mkdata/audio/listen_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/snd/snd_wavefile.h"

namespace mkaudio {

namespace {

constexpr double kpeak = -3.0;
constexpr double kmaxdc = 0.005;         // of full scale
constexpr double kattack = 0.001;        // fastest rise from silence to the peak, seconds
constexpr double krelease = 0.005;       // fastest fall from the peak to silence
constexpr float kquiet = 1.0f / 1024.0f; // the first and last sample, about -60 dBFS

std::string format(const char* fmt, double a, double b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The first sample (counted from the start, or from the end) louder than a straight ramp
// from silence to the peak over `seconds`; -1 when none is.
long steeper(const Signal& s, double seconds, bool fromend) {
    const float peak = s.peak();
    const size_t ramp = std::max<size_t>(1, size_t(seconds * s.rate()));
    // At 44100 Hz, 0.001 s gives a ramp of 44 samples, so sample 0 may reach 1/44 of the peak and
    // sample 43 all of it. The small margin absorbs rounding and keeps an all-zero signal from
    // being flagged.
    for (size_t i = 0; i < std::min(ramp, s.size()); ++i) {
        const float v = std::fabs(s[fromend ? s.size() - 1 - i : i]);
        if (v > peak * float(i + 1) / float(ramp) + 1e-6f) return long(i);
    }
    return -1;
}

} // namespace

Signal read_effect(const mtools::Bytes& wave, std::string* error) {
    snd_wavefile file;
    if (file.parse(wave.data(), wave.size()) < 0) {
        *error = file.reason();
        return {};
    }
    const snd_waveformat& f = file.format();
    // Tag 1 is uncompressed PCM. The decoding loop below depends on these conditions: two bytes
    // per sample and one channel.
    if (f.tag != 1 || f.channels != 1 || f.bitspersample != 16 || f.blockalign != 2 || f.samplerate == 0) {
        *error = "not 16-bit mono PCM";
        return {};
    }
    Signal s(int(f.samplerate), file.datasize() / 2);
    const uint8_t* p = wave.data() + file.dataoffset();
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)))) / 32767.0f;
    return s;
}

std::vector<std::string> effect_problems(const Signal& s) {
    std::vector<std::string> out;
    // Returns early because the checks below read the first and last samples.
    if (s.size() < 2) return {"no samples"};
    const double peak = gain_to_db(s.peak());
    if (std::fabs(peak - kpeak) > kpeaktolerance) out.push_back(format("peak at %.2f dBFS, not %.1f", peak, kpeak));
    if (std::fabs(s.mean()) > kmaxdc) out.push_back(format("DC offset of %.4f of full scale", s.mean()));
    if (std::fabs(s[0]) > kquiet) out.push_back(format("starts on %.4f of full scale, not silence", s[0]));
    if (std::fabs(s[s.size() - 1]) > kquiet)
        out.push_back(format("ends on %.4f of full scale, not silence", s[s.size() - 1]));
    if (const long i = steeper(s, kattack, false); i >= 0)
        out.push_back(
            format("its attack steps up at sample %.0f (faster than %.0f ms from silence)", double(i), kattack * 1000));
    if (const long i = steeper(s, krelease, true); i >= 0)
        out.push_back(format("its release steps down %.0f samples before the end (faster than %.0f ms)", double(i),
                             krelease * 1000));
    return out;
}

double seam_ratio(const Signal& x) {
    const size_t n = x.size();
    // Too short to give a meaningful percentile; 0 reads as a seam that does not stand out.
    if (n < 8) return 0;
    // The change of slope at sample i, reading the loop round.
    auto curvature = [&](size_t i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        const float a = x[(i + n - 1) % n], b = x[i], c = x[(i + 1) % n];
        return std::fabs(a - 2 * b + c);
    };
    std::vector<float> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = curvature(i);
    // The join lies between samples n - 1 and 0, and the three-sample window spans it when centred
    // on either.
    const float seam = std::max(curvature(0), curvature(n - 1));
    // For n = 100000 this is index 99899, which leaves the 100 largest values above it.
    // nth_element puts the right value at k without sorting the rest.
    const size_t k = size_t(0.999 * double(n - 1));
    std::nth_element(all.begin(), all.begin() + std::ptrdiff_t(k), all.end());
    // The floor avoids dividing by zero when the loop is silent or nearly so.
    const float typical = std::max(all[k], 1e-6f);
    return seam / typical;
}

double edge_level(const Signal& s, double seconds, bool end) {
    const size_t n = std::min(s.size(), size_t(seconds * s.rate()));
    if (n == 0) return -1000;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const float v = s[end ? s.size() - 1 - i : i];
        sum += double(v) * v;
    }
    return gain_to_db(std::sqrt(sum / double(n)));
}

} // namespace mkaudio
