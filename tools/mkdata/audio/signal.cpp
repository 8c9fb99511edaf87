/*
 * Backs Signal's sample buffers with memory and does the arithmetic on them in place: mixing,
 * gain, fades and trimming. Times become frame counts through the signal's own rate, and levels
 * become factors through db_to_gain, so normalise measures with peak and then calls scale. Samples
 * are not clamped here, so a mix may pass full scale until something levels it.
 */
#include "tools/mkdata/audio/signal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <sys/mman.h>

namespace mkaudio {

namespace {

constexpr size_t khugepage = size_t(2) << 20;

} // namespace

void* allocate_samples(size_t bytes) {
    if (bytes < khugepage) return ::operator new(bytes);
    // The size passed with an alignment is kept a multiple of it, so 3 MiB becomes 4 MiB.
    const size_t rounded = (bytes + khugepage - 1) / khugepage * khugepage;
    void* p = std::aligned_alloc(khugepage, rounded);
    if (!p) throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE); // only advice: without it the pages are small
    return p;
}

void free_samples(void* p, size_t bytes) {
    // Needs the same byte count as the allocation, before rounding: the size alone tells which of
    // the two allocators owns the block.
    if (bytes < khugepage)
        ::operator delete(p);
    else
        std::free(p);
}

Signal Signal::seconds(int rate, double seconds) {
    return Signal(rate, size_t(std::max(0.0, std::round(seconds * rate))));
}

size_t Signal::at(double seconds) const {
    if (seconds <= 0) return 0;
    return std::min(s_.size(), size_t(std::llround(seconds * rate_)));
}

void Signal::mix(const Signal& other, size_t offset, float gain) {
    // Also keeps the unsigned subtraction below from wrapping round.
    if (offset >= s_.size()) return;
    const size_t n = std::min(other.size(), s_.size() - offset);
    for (size_t i = 0; i < n; ++i) s_[offset + i] += gain * other.s_[i];
}

void Signal::scale(float gain) {
    for (float& v : s_) v *= gain;
}

float Signal::peak() const {
    float p = 0;
    for (float v : s_) p = std::max(p, std::fabs(v));
    return p;
}

double Signal::mean() const {
    if (s_.empty()) return 0;
    double sum = 0;
    for (float v : s_) sum += v;
    return sum / double(s_.size());
}

void Signal::normalise(double dbfs) {
    const float p = peak();
    if (p > 0) scale(float(db_to_gain(dbfs) / p));
}

void Signal::fade(double in_seconds, double out_seconds) {
    const size_t n = s_.size();
    // Each fade is cut to the signal's length; where the two overlap, their gains multiply.
    const size_t in = std::min(n, size_t(in_seconds * rate_)), out = std::min(n, size_t(out_seconds * rate_));
    for (size_t i = 0; i < in; ++i) s_[i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(in)));
    for (size_t i = 0; i < out; ++i)
        s_[n - 1 - i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(out)));
}

void Signal::trim(float threshold, double margin) {
    size_t first = s_.size(), last = 0;
    for (size_t i = 0; i < s_.size(); ++i)
        if (std::fabs(s_[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    if (first > last) {
        s_.clear();
        return;
    }
    const size_t keep = size_t(margin * rate_);
    // With 100 frames kept, a first loud sample at 40 starts the cut at 0, while one at 500 starts
    // it at 400.
    first = first > keep ? first - keep : 0;
    last = std::min(s_.size() - 1, last + keep);
    s_ = Samples(s_.begin() + std::ptrdiff_t(first), s_.begin() + std::ptrdiff_t(last) + 1);
}

double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }
double gain_to_db(double gain) { return gain > 0 ? 20.0 * std::log10(gain) : -1000.0; }

} // namespace mkaudio
