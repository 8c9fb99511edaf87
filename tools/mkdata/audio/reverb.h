#pragma once
#include <cstddef>
#include <vector>

namespace mkaudio {

// A Schroeder room: parallel damped combs into series allpasses, one set per side with
// slightly different lengths, so that the two sides decorrelate into a wide tail.
class Reverb {
public:
    // size 0..1 sets the decay, damping 0..1 how fast the highs die away.
    Reverb(int rate, double size, double damping);
    // The wet signal of one input frame.
    void process(float inleft, float inright, float& outleft, float& outright);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
        float process(float x, float feedback, float damp);
    };
    struct Allpass {
        std::vector<float> line;
        size_t pos = 0;
        float process(float x);
    };
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
    float feedback_, damp_;
};

} // namespace mkaudio
