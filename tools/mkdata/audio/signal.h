#pragma once
#include <cstddef>
#include <vector>

namespace mkaudio {

// Memory for samples. A track's buffers run to tens of megabytes each; taken in huge pages
// they are mapped many times faster than page by page, which otherwise costs the music more
// than some of its synthesis does.
void* allocate_samples(size_t bytes);
void free_samples(void* p, size_t bytes);

template <class T>
struct SampleAllocator {
    using value_type = T;
    SampleAllocator() = default;
    template <class U>
    SampleAllocator(const SampleAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocate_samples(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { free_samples(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SampleAllocator<U>&) const {
        return true;
    }
};
using Samples = std::vector<float, SampleAllocator<float>>;

// Mono samples at a rate, full scale +-1. What every sound is built in before it is written.
class Signal {
public:
    Signal() = default;
    Signal(int rate, size_t frames) : rate_(rate), s_(frames, 0.0f) {}
    static Signal seconds(int rate, double seconds);
    // Silence of that many frames, keeping the memory already held.
    void reset(int rate, size_t frames) {
        rate_ = rate;
        s_.assign(frames, 0.0f);
    }

    int rate() const { return rate_; }
    size_t size() const { return s_.size(); }
    bool empty() const { return s_.empty(); }
    double duration() const { return rate_ > 0 ? double(s_.size()) / rate_ : 0.0; }
    float& operator[](size_t i) { return s_[i]; }
    float operator[](size_t i) const { return s_[i]; }
    Samples& samples() { return s_; }
    const Samples& samples() const { return s_; }
    // Sample index of a time; times past the end give size().
    size_t at(double seconds) const;

    // Adds `other` times `gain` from frame `offset` on; what would run past the end is dropped.
    void mix(const Signal& other, size_t offset = 0, float gain = 1.0f);
    void scale(float gain);
    float peak() const;
    double mean() const;
    // Scales so that the peak sits at `dbfs` (silence stays silent).
    void normalise(double dbfs);
    // Raised-cosine fades from and to silence over the first and last seconds given.
    void fade(double in_seconds, double out_seconds);
    // Drops the quiet ends: everything before the first and after the last sample louder than
    // `threshold`, keeping `margin` seconds on each side.
    void trim(float threshold, double margin);

private:
    int rate_ = 0;
    Samples s_;
};

double db_to_gain(double db);
double gain_to_db(double gain);

} // namespace mkaudio
