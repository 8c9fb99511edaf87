// The manager's effect list, its status listing and the master volume arithmetic.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>

#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "platform/audio/master_volume.h"
#include "snd_fixture.h"

namespace {

using plat::HeadlessAudio;
using plat::MasterVolume;

// The count given is of samples, which equals frames only while the sound has one channel.
TestSound constant(int value, size_t frames) {
    TestSound t;
    t.samples.assign(frames, int16_t(value));
    return t;
}

// Reads the raw values in index order, so the result can be compared with a list in the order
// given to MasterVolume::configure.
std::vector<uint32_t> controlvalues() {
    std::vector<uint32_t> v;
    for (int i = 0; i < MasterVolume::count(); ++i) {
        uint32_t x = 0;
        MasterVolume::get(i, &x);
        v.push_back(x);
    }
    return v;
}

class SoundManagerTest : public SoundTest {};

// A control is written as minimum, maximum, current value. One that spans more than 1 is set to
// minimum + span * percent / 100, cut to a whole number; one that spans 0 or 1 keeps what it
// holds.
TEST_F(SoundManagerTest, SetVolumeScalesVolumeControlsAndLeavesSwitches) {
    using C = MasterVolume::Control;
    struct Case {
        const char* what;
        std::vector<C> controls;
        int percent;
        std::vector<uint32_t> values;
    };
    // 65535 * 50 / 100 is 32767.5 and is stored as 32767. With an offset the minimum is added
    // back: 100 + 1000 * 37 / 100 = 470. Percentages are first held to 0..100, so 150 acts as 100
    // and -20 as 0.
    const Case cases[] = {
        {"half of 0..65535 truncates", {{0, 65535, 65535}, {0, 1, 0}}, 50, {32767, 0}},
        {"a mute switch that is on stays on", {{0, 65535, 65535}, {0, 1, 1}}, 20, {13107, 1}},
        {"offset range", {{100, 1100, 100}}, 37, {470}},
        {"ranges of 0 and 1 are switches", {{7, 7, 7}, {5, 6, 6}, {0, 65535, 0}}, 100, {7, 6, 65535}},
        {"zero", {{0, 65535, 40000}}, 0, {0}},
        {"above 100 is full", {{0, 65535, 0}}, 150, {65535}},
        {"below 0 is silent", {{0, 65535, 9000}}, -20, {0}},
    };
    // One manager sees every set of controls, so setvolume has to look up the ranges when it is
    // called, not at construction.
    snd_manager manager(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MasterVolume::configure(c.controls);
        manager.setvolume(c.percent);
        EXPECT_EQ(controlvalues(), c.values);
    }
}

TEST_F(SoundManagerTest, GetVolumeIsTheLargestControlScaled) {
    using C = MasterVolume::Control;
    snd_manager manager(nullptr);
    MasterVolume::configure({{0, 65535, 1000}, {0, 65535, 30000}, {0, 1, 1}});
    EXPECT_FLOAT_EQ(manager.getvolume(), 30000.0f * 100.0f / 65535.0f);
    MasterVolume::configure({{0, 1, 1}});
    // The value is measured against 65535 and not against the control's own range: a lone switch
    // that is on reads as about 0.0015, not 100.
    EXPECT_FLOAT_EQ(manager.getvolume(), 100.0f / 65535.0f);
    MasterVolume::configure({});
    EXPECT_EQ(manager.getvolume(), 0.0f);
    // With no control to store it in, the 50 is not remembered either.
    manager.setvolume(50);
    EXPECT_EQ(manager.getvolume(), 0.0f);
    MasterVolume::configure({C{}});
    EXPECT_EQ(manager.getvolume(), 100.0f);
}

// 50 percent is stored as 32767, which scales back to 49.9992 and is cut to 49 by the int
// conversion, so every save and restore would lose a step. The manager therefore has to return the
// percentage it was given for as long as the control holds the value that percentage produced.
TEST_F(SoundManagerTest, VolumeReadBackAndSetAgainDoesNotDrift) {
    snd_manager manager(nullptr);
    // What the fades do: remember the volume, set fractions of it, restore it; many times over.
    manager.setvolume(50);
    for (int round = 0; round < 20; ++round) {
        const float remembered = manager.getvolume();
        ASSERT_EQ(remembered, 50.0f) << round;
        for (float level = 1.0f; level > 0.0f; level -= 0.05f) manager.setvolume(int(remembered * level));
        manager.setvolume(int(remembered));
    }
    uint32_t value = 0;
    MasterVolume::get(0, &value);
    EXPECT_EQ(value, 32767u);

    // Small values show the same loss: 1 percent is stored as 655, which scales back to 0.9995 and
    // would be cut to 0.
    for (int p = 0; p <= 100; ++p) {
        manager.setvolume(p);
        ASSERT_EQ(int(manager.getvolume()), p);
        manager.setvolume(int(manager.getvolume()));
        ASSERT_EQ(manager.getvolume(), float(p));
    }

    // Once the control holds something else, the volume is read from it again.
    manager.setvolume(50);
    MasterVolume::set(0, 65535);
    EXPECT_EQ(manager.getvolume(), 100.0f);
    MasterVolume::set(0, 13107);
    EXPECT_FLOAT_EQ(manager.getvolume(), 20.0f);
}

TEST_F(SoundManagerTest, TheMasterVolumeScalesWhatIsHeard) {
    ASSERT_TRUE(soxwave(constant(20000, 300), "c.wav"));
    snd_manager manager(nullptr);
    snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, 1, 0);
    ASSERT_NE(e, nullptr);
    for (int percent : {100, 50, 10, 0}) {
        manager.setvolume(percent);
        // Without newframe the effect still carries the mark of its last play and would stay
        // silent. Rendering all 300 frames lets its single buffer finish before the next round.
        manager.newframe();
        ASSERT_EQ(e->play(), 0);
        std::vector<int16_t> out = render(300);
        // The tolerance covers the cut in the stored volume: 32767 of 65535 is slightly under one
        // half.
        for (int16_t s : out) ASSERT_NEAR(s, 20000 * percent / 100, 1) << percent;
    }
    // The mute switch silences; setting the volume does not touch it.
    MasterVolume::set(1, 1);
    manager.setvolume(100);
    manager.newframe();
    e->play();
    std::vector<int16_t> out = render(300);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SoundManagerTest, WithoutADeviceTheVolumeIsLeftAlone) {
    plat::AudioFaults f;
    f.no_output = true;
    // The fault has to be in place before the manager is constructed, because the constructor
    // opens the output.
    HeadlessAudio::set_faults(f);
    snd_manager manager(nullptr);
    manager.setvolume(10);
    EXPECT_EQ(controlvalues(), (std::vector<uint32_t>{65535, 0}));
    // The control holds 65535, yet the answer is 0: a manager without a device does not report it.
    EXPECT_EQ(manager.getvolume(), 0.0f);
}

TEST_F(SoundManagerTest, EffectsAreListedInCreationOrderAndDeletedByTheirOwner) {
    ASSERT_TRUE(soxwave(constant(100, 64), "a.wav"));
    ASSERT_TRUE(soxwave(constant(100, 32), "b.wav"));
    snd_manager manager(nullptr);
    snd_manager other(nullptr);
    snd_soundeffect* a = manager.loadsoundfile("a.wav", nullptr, 2, 1);
    snd_soundeffect* b = manager.loadsoundfile("b.wav", nullptr, 1, 2);
    snd_soundeffect* c = manager.loadsoundfile("a.wav", nullptr, 1, 3);
    snd_soundeffect* foreign = other.loadsoundfile("a.wav", nullptr, 1, 0);
    ASSERT_TRUE(a && b && c && foreign);
    EXPECT_EQ(manager.getsoundcount(), 3);
    EXPECT_EQ(manager.getsound(0), a);
    EXPECT_EQ(manager.getsound(2), c);
    EXPECT_EQ(manager.getsound(3), nullptr);
    EXPECT_EQ(manager.getsound(-1), nullptr);
    // The copies add up: 2 + 1 + 1 in the first manager and 1 in the other. Loading a.wav again
    // makes a separate effect with its own buffer.
    EXPECT_EQ(HeadlessAudio::live_buffers(), 5);

    EXPECT_EQ(manager.deletesound(nullptr), -1);
    EXPECT_EQ(manager.deletesound(foreign), -1);
    EXPECT_EQ(other.getsound(0), foreign);
    EXPECT_EQ(manager.deletesound(b), 0);
    EXPECT_EQ(manager.getsoundcount(), 2);
    // Deleting closes the gap, so c moves from index 2 to 1; an index does not stay valid across a
    // deletion.
    EXPECT_EQ(manager.getsound(1), c);
    EXPECT_EQ(HeadlessAudio::live_buffers(), 4);

    // newframe clears every mark.
    a->play();
    c->play();
    manager.newframe();
    EXPECT_FALSE(a->playedthisframe());
    EXPECT_FALSE(c->playedthisframe());
}

TEST_F(SoundManagerTest, PrintStatusListsEveryEffect) {
    ASSERT_TRUE(soxwave(constant(100, 64), "short.wav"));
    TestSound stereo = constant(100, 100); // 50 stereo frames
    stereo.channels = 2;
    ASSERT_TRUE(soxwave(stereo, "stereo.wav"));
    snd_manager manager(nullptr);
    snd_soundeffect* a = manager.loadsoundfile("short.wav", nullptr, 1, 7);
    snd_soundeffect* b = manager.loadsoundfile("stereo.wav", nullptr, 3, 12);
    ASSERT_TRUE(a && b);
    // Drops what loading logged, because the whole list is compared below.
    LogCapture::take();
    manager.printstatus();
    auto row = [](int i, const char* name, const snd_soundeffect* e, const char* group, const char* bytes) {
        char id[16];
        std::snprintf(id, sizeof id, "%x", unsigned(reinterpret_cast<uintptr_t>(e) & 0xFFFFFFFFu));
        // Right-aligns the name in 30 columns. A longer name would make the unsigned subtraction
        // wrap.
        std::string padded = std::string(30 - std::string(name).size(), ' ') + name;
        return "\n#  " + std::to_string(i) + " " + padded + " " + id + " " + group + " " + bytes;
    };
    // The samples take 128 and 200 bytes, and both totals are 164 more. The three copies of the
    // stereo sound add nothing to its figure.
    const std::vector<std::string> expected = {
        "\nsnd_manager::printstatus:",
        "\n# of sounds under sound management: 2",
        "\n#    filename of sound              address  group bytes",
        "\n==== ============================== ======== ===== =======",
        row(0, "short.wav", a, "00007", "    292"),
        row(1, "stereo.wav", b, "00012", "    364"),
    };
    EXPECT_EQ(LogCapture::take(), expected);
}

} // namespace
