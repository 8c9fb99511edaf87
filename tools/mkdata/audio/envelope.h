#pragma once

namespace mkaudio {

// Level over time of a note held for `gate` seconds: a linear attack, an exponential decay
// towards the sustain level (time constant `decay`), then a linear release to silence.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;

    double at(double t, double gate) const;
    // Seconds until the level reaches silence.
    double length(double gate) const { return gate + release; }
};

} // namespace mkaudio
