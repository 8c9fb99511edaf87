// The listening proxies themselves: each fault a listener would hear is reported, and a clean
// sound passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/synth.h"
#include "tools/mkdata/audio/wave_writer.h"

namespace {

using namespace mkaudio;

constexpr int kr = 44100;

// A 440 Hz tone of 0.2 s, with a 10 ms rise and fall, peaking at -3 dBFS.
Signal clean() {
    Signal s = tone(kr, 0.2, Wave::sine, constant(440), constant(1));
    s.fade(0.01, 0.01);
    s.normalise(-3);
    return s;
}

struct Fault {
    const char* name;
    std::function<void(Signal&)> spoil;
    const char* reported; // part of the expected problem
};

TEST(ListenChecks, ACleanSoundHasNoProblemAndEachFaultIsNamed) {
    EXPECT_TRUE(effect_problems(clean()).empty());
    const Fault faults[] = {
        {"too quiet", [](Signal& s) { s.normalise(-6); }, "peak"},
        {"too loud", [](Signal& s) { s.normalise(-1); }, "peak"},
        {"offset",
         [](Signal& s) {
             for (float& v : s.samples()) v += 0.02f;
         },
         "DC offset"},
        {"starts on a step", [](Signal& s) { s[0] = 0.3f; }, "starts on"},
        {"rises in a fraction of a millisecond",
         [](Signal& s) {
             for (size_t i = 1; i < 10; ++i) s[i] = 0.6f;
         },
         "attack"},
        {"cut off at the end", [](Signal& s) { s.samples().resize(s.size() - s.at(0.012)); }, "end"},
        {"falls off a cliff",
         [](Signal& s) {
             for (size_t i = 2; i < 20; ++i) s[s.size() - i] = 0.5f;
         },
         "release"},
    };
    for (const Fault& f : faults) {
        Signal s = clean();
        f.spoil(s);
        const std::vector<std::string> problems = effect_problems(s);
        bool found = false;
        for (const std::string& p : problems) found = found || p.find(f.reported) != std::string::npos;
        EXPECT_TRUE(found) << f.name << ": expected a problem about \"" << f.reported << "\"";
    }
}

TEST(ListenChecks, AWaveFileReadsBackThroughTheEngineReaderToTheSameSamples) {
    const Signal s = clean();
    std::string error;
    const Signal back = read_effect(wave_bytes(s), &error);
    ASSERT_EQ(back.size(), s.size()) << error;
    EXPECT_EQ(back.rate(), kr);
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(back[i], s[i], 1.0 / 32767) << i;

    mtools::Bytes stereo = wave_bytes(interleave({&s, &s}), 2, kr);
    EXPECT_TRUE(read_effect(stereo, &error).empty());
    mtools::Bytes cut = wave_bytes(s);
    cut.resize(cut.size() / 2); // the data chunk claims more than is there
    EXPECT_TRUE(read_effect(cut, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(ListenChecks, ASeamIsMeasuredAgainstTheRestOfTheLoop) {
    // A whole number of periods joins smoothly; cut half a period short it jumps at the seam.
    const double hz = 441; // 100 samples a period
    Signal whole(kr, 44100);
    for (size_t i = 0; i < whole.size(); ++i) whole[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * i / kr));
    EXPECT_LE(seam_ratio(whole), 1.01);
    Signal cut = whole;
    cut.samples().resize(whole.size() - 25);
    EXPECT_GT(seam_ratio(cut), 10.0);
}

} // namespace
