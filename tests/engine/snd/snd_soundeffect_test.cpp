// Sound effects loaded from WAVE files made by sox, on disk and in archives, played through the
// headless output and compared with the mix computed from the samples the test chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "platform/audio/sound_buffer.h"
#include "snd_fixture.h"
#include "tools/lib/archive_writer.h"

namespace {

using plat::HeadlessAudio;

// The heard frames of a sound played from its start at the output rate, when both rates match.
void addsound(std::vector<int32_t>& mix, const TestSound& t, size_t start = 0) {
    // The bound is the right sample of the frame, so a frame is added whole or not at all, and
    // what would sound after the end of the mix is dropped.
    for (size_t i = 0; i < t.frames() && 2 * (start + i) + 1 < mix.size(); ++i) {
        mix[2 * (start + i)] += t.left(i);
        mix[2 * (start + i) + 1] += t.right(i);
    }
}

// Clamps once, after all sounds have been added. Clamping at each step would differ: 20000 + 20000
// - 10000 is 30000, but 22767 if the first sum is held to 32767. The 32-bit sums leave room for
// this.
std::vector<int16_t> saturated(const std::vector<int32_t>& mix) {
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::clamp(mix[i], -32768, 32767));
    return out;
}

// Index of the first differing value, or -1.
long firstdiff(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // Lists of different lengths count as different even if the shorter one matches; only -1 means
    // equal.
    if (a.size() != b.size()) return long(std::min(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

// Frames up to the last one that is not silent.
size_t heardframes(const std::vector<int16_t>& out) {
    // `f` is a count of frames, so its last frame sits at 2f - 2 and 2f - 1. Counting down to 0
    // keeps the unsigned index from wrapping.
    for (size_t f = out.size() / 2; f > 0; --f)
        if (out[2 * f - 2] != 0 || out[2 * f - 1] != 0) return f;
    return 0;
}

// A steady level lets the output show how many buffers sound at once: three at 1000 give 3000.
TestSound soundeffectconstant(int value, size_t frames) {
    TestSound t;
    t.samples.assign(frames, int16_t(value));
    return t;
}

class SoundEffectTest : public SoundTest {};

// All four sounds have the same rate, so no resampling takes part and the output must equal the
// computed sum sample for sample.
TEST_F(SoundEffectTest, SeveralEffectsOfEveryFormatMixAsTheirSum) {
    const std::vector<TestSound> sounds = {
        makesound(22050, 2, 16, 3000, 1),
        makesound(22050, 1, 8, 2000, 2),
        makesound(22050, 1, 16, 2500, 3),
        makesound(22050, 2, 8, 1000, 4),
    };
    snd_manager manager(nullptr);
    std::vector<snd_soundeffect*> effects;
    for (size_t i = 0; i < sounds.size(); ++i) {
        std::string name = "fx" + std::to_string(i) + ".wav";
        ASSERT_TRUE(soxwave(sounds[i], name));
        snd_soundeffect* e = manager.loadsoundfile(name.c_str(), nullptr, 1, int(i));
        ASSERT_NE(e, nullptr) << name;
        // The size is that of the samples alone, without the WAVE header.
        EXPECT_EQ(e->getdatasize(), int(sounds[i].raw().size()));
        EXPECT_EQ(e->getfilename(), name.c_str());
        EXPECT_EQ(e->getgroup(), int(i));
        effects.push_back(e);
    }
    EXPECT_EQ(manager.getsoundcount(), 4);

    for (snd_soundeffect* e : effects) EXPECT_EQ(e->play(), 0);
    // The mix is 200 frames longer than the longest sound, so the comparison also requires silence
    // after the end.
    std::vector<int32_t> mix(2 * 3200, 0);
    for (const TestSound& t : sounds) addsound(mix, t);
    std::vector<int16_t> heard = render(3200);
    EXPECT_EQ(firstdiff(heard, saturated(mix)), -1);

    // A second round, one effect starting later, mixes the same way.
    manager.newframe();
    // This effect has played before, so it sounds again only because newframe cleared its mark.
    EXPECT_EQ(effects[0]->play(), 0);
    std::vector<int16_t> first = render(500);
    manager.newframe();
    EXPECT_EQ(effects[2]->play(), 0);
    std::vector<int16_t> rest = render(2700);
    first.insert(first.end(), rest.begin(), rest.end());
    std::fill(mix.begin(), mix.end(), 0);
    addsound(mix, sounds[0]);
    // 2500 frames from frame 500 end together with the 3000 frames of the first effect. The two
    // renders, 500 and 2700, make up the 3200 of the mix.
    addsound(mix, sounds[2], 500);
    EXPECT_EQ(firstdiff(first, saturated(mix)), -1);
}

TEST_F(SoundEffectTest, EffectsAtOtherRatesPlayForTheirDurationAtTheOutputRate) {
    struct Case {
        int rate, channels, bits;
    };
    const Case cases[] = {
        {8000, 1, 8}, {11025, 1, 16}, {11025, 2, 8}, {16000, 2, 16}, {22050, 1, 8}, {44100, 2, 16}, {48000, 1, 16},
    };
    snd_manager manager(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " + std::to_string(c.bits) +
                     " bit");
        TestSound t = makesound(c.rate, c.channels, c.bits, 1764, c.rate);
        std::string name =
            "r" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + "_" + std::to_string(c.bits) + ".wav";
        ASSERT_TRUE(soxwave(t, name));
        snd_soundeffect* e = manager.loadsoundfile(name.c_str(), nullptr, 1, 0);
        ASSERT_NE(e, nullptr);
        manager.newframe();
        ASSERT_EQ(e->play(), 0);
        // The duration stays the same while the frame count changes: at an output rate of 22050,
        // 1764 frames recorded at 11025 last for 3528.
        const double expected = double(t.frames()) * rate / c.rate;
        // The 200 extra frames would reveal a sound that runs on too long.
        std::vector<int16_t> out = render(int(expected) + 200);
        EXPECT_NEAR(double(heardframes(out)), expected, 1.0);
        // Frames that fall on a source frame are that frame; the first always does.
        EXPECT_EQ(out[0], t.left(0));
        EXPECT_EQ(out[1], t.right(0));
        // When the output rate is a multiple, source frame i falls exactly on output frame i * k.
        // Equal rates come here with k = 1. The frames between are interpolation and are not
        // checked.
        if (rate % c.rate == 0) {
            size_t k = size_t(rate / c.rate);
            for (size_t i = 0; i + 1 < t.frames(); i += 97) {
                ASSERT_EQ(out[2 * i * k], t.left(i)) << i;
                ASSERT_EQ(out[2 * i * k + 1], t.right(i)) << i;
            }
        } else if (c.rate % rate == 0) {
            // For the opposite case each output frame i is source frame i * k; from 44100 to 22050
            // every second frame is heard. Rates that divide neither way are checked only for
            // their length and first frame.
            size_t k = size_t(c.rate / rate);
            for (size_t i = 0; i * k < t.frames(); i += 31) {
                ASSERT_EQ(out[2 * i], t.left(i * k)) << i;
                ASSERT_EQ(out[2 * i + 1], t.right(i * k)) << i;
            }
        }
        EXPECT_EQ(manager.deletesound(e), 0);
    }
}

TEST_F(SoundEffectTest, EffectsLoadFromArchiveEntriesNestedArchivesAndTheTitleArchive) {
    TestSound beep = makesound(22050, 1, 16, 800, 5);
    TestSound swish = makesound(22050, 2, 8, 600, 6);
    TestSound deep = makesound(22050, 2, 16, 700, 7);
    ASSERT_TRUE(soxwave(beep, "beep.wav"));
    ASSERT_TRUE(soxwave(swish, "swish.wav"));
    ASSERT_TRUE(soxwave(deep, "deep.wav"));
    // The inner archive is filled before it is added, and the outer one before it is saved.
    mtools::ArchiveWriter inner;
    ASSERT_TRUE(inner.add_file("deep.wav", "deep.wav"));
    mtools::ArchiveWriter outer;
    ASSERT_TRUE(outer.add_file("Beep.WAV", "beep.wav"));
    ASSERT_TRUE(outer.add_file("swish.wav", "swish.wav"));
    outer.add_archive("inner.brx", inner);
    ASSERT_TRUE(outer.save("sounds.brx"));
    // With the loose files gone, the sounds can come only from the archive.
    for (const char* f : {"beep.wav", "swish.wav", "deep.wav"}) std::remove(f);

    snd_manager manager(nullptr);
    // True only if the effect exists, starts and is heard exactly, followed by 10 silent frames.
    // newframe comes first so that a mark from an earlier play cannot silence it.
    auto plays = [&](snd_soundeffect* e, const TestSound& t) {
        manager.newframe();
        if (!e || e->play() != 0) return false;
        std::vector<int32_t> mix(2 * (t.frames() + 10), 0);
        addsound(mix, t);
        return firstdiff(render(int(t.frames() + 10)), saturated(mix)) == -1;
    };

    fio_file container("sounds.brx");
    ASSERT_TRUE(container.isopen());
    // Entry names match in any letter case.
    snd_soundeffect* a = manager.loadsoundfile("beep.wav", &container, 1, 0);
    EXPECT_TRUE(plays(a, beep));

    fio_file entry("swish.wav", &container);
    ASSERT_TRUE(entry.isopen());
    // Here the caller opens the file and hands it over; the effect takes its name from the entry.
    snd_soundeffect* b = manager.loadsound(&entry, 2, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getfilename(), "swish.wav");
    EXPECT_EQ(b->getgroup(), 5);
    EXPECT_EQ(b->getbuffercount(), 2);
    EXPECT_TRUE(plays(b, swish));

    // Each bar steps into an archive. The effect keeps only the last part, deep.wav, as its name.
    fio_file nested("sounds.brx|inner.brx|deep.wav");
    ASSERT_TRUE(nested.isopen());
    snd_soundeffect* c = manager.loadsound(&nested, 1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getfilename(), "deep.wav");
    EXPECT_TRUE(plays(c, deep));

    ASSERT_GE(fio_globalarchive().open("sounds.brx"), 0);
    snd_soundeffect* g = manager.loadsoundfile("~\\swish.wav", nullptr, 1, 0);
    fio_file globalentry("~\\beep.wav");
    snd_soundeffect* h = manager.loadsound(&globalentry, 1, 0);
    // Closed before anything is played: the effects hold their own samples and no longer need the
    // archive.
    fio_globalarchive().close();
    EXPECT_TRUE(plays(g, swish));
    EXPECT_TRUE(plays(h, beep));

    LogCapture::take();
    EXPECT_EQ(manager.loadsoundfile("missing.wav", &container, 1, 0), nullptr);
    EXPECT_TRUE(LogCapture::has(LogCapture::take(), "\nsnd_soundeffect::load: cannot open missing.wav"));
    EXPECT_EQ(manager.loadsound(nullptr, 1, 0), nullptr);
    // The two failed loads leave no entry; the five are a, b, c, g and h.
    EXPECT_EQ(manager.getsoundcount(), 5);
}

TEST_F(SoundEffectTest, CopiesPlayRoundRobinAndABufferStillPlayingGoesOn) {
    // 400 frames of 1000, a play every 100 frames: the level heard is the number of buffers
    // sounding. The fourth play comes back to buffer 0 while it still plays, so it goes on.
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 400), "c.wav"));
    struct Case {
        int copies;
        std::vector<int> levels;      // per 100 frames, one play at the start of each
        std::vector<int> nextbuffers; // after each play
    };
    // With three copies buffers 0, 1 and 2 start at frames 0, 100 and 200. The plays at 300, 400
    // and 500 meet buffers that still sound and add nothing, so the level falls as the older ones
    // end: 3, 2, 1. At 600 buffer 0 is free and starts again. With one copy it restarts at 400,
    // just as it ends, so the level stays 1.
    const Case cases[] = {
        {3, {1, 2, 3, 3, 2, 1, 1}, {1, 2, 0, 1, 2, 0, 1}},
        {1, {1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
        {2, {1, 2, 2, 2, 2, 2, 2}, {1, 0, 1, 0, 1, 0, 1}},
    };
    snd_manager manager(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("copies " + std::to_string(c.copies));
        snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, c.copies, 0);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->getbuffercount(), c.copies);
        for (size_t step = 0; step < c.levels.size(); ++step) {
            // Each step is a new frame; otherwise the mark would silence the plays after the
            // first.
            manager.newframe();
            EXPECT_EQ(e->play(), 0);
            EXPECT_EQ(e->getnextbuffer(), c.nextbuffers[step]) << step;
            std::vector<int16_t> out = render(100);
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 1000 * c.levels[step]) << step << " " << i;
        }
        // Lets every buffer run out before the effect is deleted.
        render(1000);
        EXPECT_EQ(manager.deletesound(e), 0);
    }
}

TEST_F(SoundEffectTest, AnEffectPlaysAtMostOncePerFrame) {
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 400), "c.wav"));
    snd_manager manager(nullptr);
    snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, 3, 0);
    ASSERT_NE(e, nullptr);

    EXPECT_EQ(e->play(), 0);
    EXPECT_TRUE(e->playedthisframe());
    // The second play in the frame plays nothing but still moves to the next buffer.
    EXPECT_EQ(e->play(), 0);
    // The first play used buffer 0 and the second skipped buffer 1, so the next is 2.
    EXPECT_EQ(e->getnextbuffer(), 2);
    EXPECT_FALSE(e->getbuffer(1)->playing());
    std::vector<int16_t> out = render(100);
    // 1000 and not 2000: the second play added nothing.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 1000; }));

    manager.newframe();
    EXPECT_FALSE(e->playedthisframe());
    EXPECT_EQ(e->play(), 0);
    EXPECT_TRUE(e->getbuffer(2)->playing());
    out = render(100);
    // Buffer 0 has 300 frames left and buffer 2 has just started, which gives 2000.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 2000; }));
    render(1000);
}

TEST_F(SoundEffectTest, CopiesAreLimitedToOneThroughThirtyThree) {
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 50), "c.wav"));
    snd_manager manager(nullptr);
    // Requests are held to 1..33. 32 and 33 pass unchanged on either side of the limit, and zero
    // or a negative number still gives one playable buffer.
    const std::pair<int, int> cases[] = {{40, 33}, {33, 33}, {32, 32}, {0, 1}, {-5, 1}};
    for (auto [asked, made] : cases) {
        snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, asked, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getbuffercount(), made) << asked;
        EXPECT_EQ(HeadlessAudio::live_buffers(), made);
        EXPECT_NE(e->getbuffer(made - 1), nullptr);
        // The first index past the end gives null instead of reading beyond the buffers.
        EXPECT_EQ(e->getbuffer(made), nullptr);
        // Deleted in each round, so that the live count above covers this effect alone.
        manager.deletesound(e);
    }
}

TEST_F(SoundEffectTest, LoadingAgainReplacesTheBuffers) {
    TestSound one = makesound(22050, 1, 16, 300, 1);
    TestSound two = makesound(22050, 2, 8, 200, 2);
    ASSERT_TRUE(soxwave(one, "one.wav"));
    ASSERT_TRUE(soxwave(two, "two.wav"));
    snd_manager manager(nullptr);
    // Loaded directly and owned by the test. It is declared after the manager and so is destroyed
    // before it.
    snd_soundeffect e;
    ASSERT_EQ(e.load(&manager, "one.wav", nullptr, 4), 0);
    EXPECT_EQ(HeadlessAudio::live_buffers(), 4);
    ASSERT_EQ(e.load(&manager, "two.wav", nullptr, 2), 0);
    // 2 and not 6: loading again gives up the four old buffers. Name and size follow the new file
    // as well.
    EXPECT_EQ(HeadlessAudio::live_buffers(), 2);
    EXPECT_EQ(e.getfilename(), "two.wav");
    EXPECT_EQ(e.getdatasize(), int(two.raw().size()));
    ASSERT_EQ(e.play(), 0);
    std::vector<int32_t> mix(2 * 210, 0);
    addsound(mix, two);
    EXPECT_EQ(firstdiff(render(210), saturated(mix)), -1);
    e.release();
    EXPECT_FALSE(e.isloaded());
    EXPECT_EQ(HeadlessAudio::live_buffers(), 0);
    // After release a play reports -1 instead of failing on a missing buffer.
    EXPECT_EQ(e.play(), -1);
}

TEST_F(SoundEffectTest, DeviceFailuresGiveTheirResultsAndLogLines) {
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 50), "c.wav"));
    struct Case {
        const char* what;
        plat::AudioFaults faults;
        int copies;
        int result;
        std::vector<std::string> lines;
    };
    plat::AudioFaults create, duplicate, lock;
    create.create_buffer = true;
    duplicate.duplicate = true;
    lock.lock = true;
    // Failing to make buffers gives -3, whether the first one or a copy of it fails; failing to
    // lock one for writing gives -2. The duplicate case asks for three copies because a single
    // buffer needs no duplication.
    const Case cases[] = {
        {"create",
         create,
         1,
         -3,
         {"\nsnd_soundeffect::createbuffer: CreateSoundBuffer failed!",
          "\nsnd_soundeffect::load: can't create buffer."}},
        {"duplicate",
         duplicate,
         3,
         -3,
         {"\nsnd_soundeffect::createbuffer: DuplicateSoundBuffer failed!",
          "\nsnd_soundeffect::load: can't create buffer."}},
        {"lock", lock, 2, -2, {"\nsnd_soundeffect: error locking direct sound buffer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snd_manager manager(nullptr);
        // Set after the manager exists, so that the device opens normally and only the effect
        // fails.
        HeadlessAudio::set_faults(c.faults);
        LogCapture::take();
        EXPECT_EQ(manager.loadsoundfile("c.wav", nullptr, c.copies, 0), nullptr);
        EXPECT_EQ(manager.getsoundcount(), 0);
        std::vector<std::string> lines = LogCapture::take();
        EXPECT_EQ(lines, c.lines);
        // Buffers made before the failure are given back when loadsoundfile drops the effect.
        EXPECT_EQ(HeadlessAudio::live_buffers(), 0);

        // loadsoundfile reduces each failure to null; loading directly shows the code.
        snd_soundeffect e;
        EXPECT_EQ(e.load(&manager, "c.wav", nullptr, c.copies), c.result);
        // Whatever was made stays usable: the round robin never leaves the buffers made.
        for (int i = 0; i < 5; ++i) {
            manager.newframe();
            // Resets the mark on the effect itself, since this one was not created through the
            // manager.
            e.clearplayed();
            int r = e.play();
            EXPECT_TRUE(r == 0 || r == -1);
            EXPECT_GE(e.getnextbuffer(), 0);
            // With no buffers the next index must still be 0, so the upper limit is taken as at
            // least 1.
            EXPECT_LT(e.getnextbuffer(), std::max(e.getbuffercount(), 1));
        }
        e.release();
        HeadlessAudio::set_faults({});
    }
}

TEST_F(SoundEffectTest, ALostBufferSilencesTheEffectAndARefusedPlayIsNotMarked) {
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 50), "c.wav"));
    snd_manager manager(nullptr);
    snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, 2, 0);
    ASSERT_NE(e, nullptr);

    plat::AudioFaults refused;
    refused.play = plat::SoundBuffer::refused;
    HeadlessAudio::set_faults(refused);
    // A refused play leaves the mark unset, so the second try reaches the device again and gives
    // -3. Had it been marked, that try would have been skipped with 0.
    EXPECT_EQ(e->play(), -3);
    EXPECT_FALSE(e->playedthisframe());
    EXPECT_EQ(e->play(), -3);
    EXPECT_TRUE(e->isloaded());

    plat::AudioFaults lost;
    lost.play = plat::SoundBuffer::lost;
    HeadlessAudio::set_faults(lost);
    LogCapture::take();
    // A lost buffer differs from a refusal: the effect is unloaded and the frame counts as played.
    EXPECT_EQ(e->play(), -2);
    EXPECT_EQ(LogCapture::take(), std::vector<std::string>{"\nsnd_soundeffect::play: buffer needs restoration"});
    EXPECT_FALSE(e->isloaded());
    EXPECT_TRUE(e->playedthisframe());
    HeadlessAudio::set_faults({});
    manager.newframe();
    // The mark has been cleared, so -1 comes from the missing buffers and not from the limit of
    // one play per frame.
    EXPECT_EQ(e->play(), -1);
    // Loading again brings it back.
    EXPECT_EQ(e->load(&manager, "c.wav", nullptr, 1), 0);
    EXPECT_EQ(e->play(), 0);
    render(100);
}

TEST_F(SoundEffectTest, WithoutADeviceNothingLoadsAndTheProgramGoesOn) {
    ASSERT_TRUE(soxwave(soundeffectconstant(1000, 50), "c.wav"));
    struct Case {
        const char* what;
        plat::AudioFaults faults;
        std::string line;
        bool loads;
    };
    plat::AudioFaults nooutput, cooperative, primary, primaryplay;
    nooutput.no_output = true;
    cooperative.cooperative = true;
    primary.primary = true;
    primaryplay.primary_play = true;
    // The first three faults leave the manager without a usable device. A primary buffer that
    // exists but does not play is only logged, and effects still load.
    const Case cases[] = {
        {"no output", nooutput, "snd_manager::snd_manager: DirectSoundCreate FAILED", false},
        {"not shared", cooperative, "snd_manager::snd_manager: SetCooperativeLevel FAILED!", false},
        {"no primary", primary, "\nsnd_manager::snd_manager: Cannot create primary buffer!", false},
        {"primary does not play", primaryplay, "\nsnd_manager::snd_manager: Cannot play primary buffer!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessAudio::set_faults(c.faults);
        LogCapture::take();
        {
            snd_manager manager(nullptr);
            EXPECT_TRUE(LogCapture::has(LogCapture::take(), c.line));
            // Cleared once the constructor has run, so the failures below come from the state the
            // manager is in and not from new device errors.
            HeadlessAudio::set_faults({});
            snd_soundeffect* e = manager.loadsoundfile("c.wav", nullptr, 1, 0);
            EXPECT_EQ(e != nullptr, c.loads);
            EXPECT_EQ(manager.getsoundcount(), c.loads ? 1 : 0);
            snd_soundeffect lone;
            // The file itself is good, so without a device the load fails at creating the buffer,
            // with -3.
            EXPECT_EQ(lone.load(&manager, "c.wav", nullptr, 1), c.loads ? 0 : -3);
            EXPECT_EQ(lone.play(), c.loads ? 0 : -1);
            // From here on each call has to be harmless, whether or not the manager has a device.
            manager.setvolume(30);
            manager.newframe();
            manager.playmusic("title.mp3");
            EXPECT_FALSE(manager.checkmusicloop());
        }
        // Holds for the constructors that failed halfway too: an output opened before the failure
        // is closed again.
        EXPECT_FALSE(HeadlessAudio::output_open());
    }
}

TEST_F(SoundEffectTest, BadWaveFilesFailWithTheReasonAndNoEffect) {
    // Hand-made files: sox would not write these.
    auto riff = [](const std::vector<unsigned char>& body) {
        std::vector<unsigned char> f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        f.insert(f.end(), body.begin(), body.end());
        // The RIFF size leaves out the first 8 bytes and is stored low byte first. A file with
        // only a 24-byte format chunk has 36 bytes and stores 28.
        uint32_t n = uint32_t(f.size() - 8);
        for (int i = 0; i < 4; ++i) f[size_t(4 + i)] = (unsigned char)(n >> (8 * i));
        return f;
    };
    const std::vector<unsigned char> data = {'d', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    // Builds a format chunk: tag, channels, rate, bytes per second, block size, bits, then any
    // extra bytes.
    auto fmt = [](int tag, int channels, int rate, int bits, int align, std::vector<unsigned char> extra) {
        std::vector<unsigned char> c = {'f', 'm', 't', ' ', 0, 0, 0, 0};
        auto put16 = [&](int v) { c.push_back((unsigned char)v), c.push_back((unsigned char)(v >> 8)); };
        auto put32 = [&](int v) { put16(v & 0xFFFF), put16(v >> 16); };
        put16(tag), put16(channels), put32(rate), put32(rate * align), put16(align), put16(bits);
        c.insert(c.end(), extra.begin(), extra.end());
        // Writing the low byte is enough, because these chunks are far below 256 bytes: 16 without
        // extra bytes, 20 with the four of the ADPCM case.
        c[4] = (unsigned char)(c.size() - 8);
        return c;
    };
    auto cat = [](std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
        std::vector<std::string> lines;
    };
    std::vector<unsigned char> shortfmt = fmt(1, 1, 22050, 16, 2, {});
    // Removes the bits field, the last two bytes, and then states the size as 14, so that the
    // chunk is consistent but too short.
    shortfmt.resize(shortfmt.size() - 2);
    shortfmt[4] = 14;
    const std::string wavefailed = "\nsnd_soundeffect::load: waveloadfile failed.";
    const std::string cantcreate = "\nsnd_soundeffect::load: can't create buffer.";
    const std::string createfailed = "\nsnd_soundeffect::createbuffer: CreateSoundBuffer failed!";
    // A file that cannot be read as WAVE gives -1. One that is read but whose format or empty data
    // yields no buffer gives -3. The 24-bit data has 3 bytes and a fourth as padding, since RIFF
    // chunks start at even offsets.
    const Case cases[] = {
        {"fmt14.wav",
         riff(cat(shortfmt, data)),
         -1,
         {"\nsnd_soundeffect::load: fmt14.wav: the \"fmt \" chunk is shorter than 16 bytes", wavefailed}},
        {"nodata.wav",
         riff(fmt(1, 1, 22050, 16, 2, {})),
         -1,
         {"\nsnd_soundeffect::load: nodata.wav: there is no \"data\" chunk", wavefailed}},
        {"text.wav",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
         -1,
         {"\nsnd_soundeffect::load: text.wav: not a RIFF file", wavefailed}},
        {"adpcm.wav",
         riff(cat(fmt(2, 1, 22050, 4, 256, {2, 0, 0xF4, 0x01}), data)),
         -3,
         {"\nsnd_soundeffect::createbuffer: format 2 with 1 channels of 4 bits at 22050 Hz cannot be played",
          createfailed, cantcreate}},
        {"pcm24.wav",
         riff(cat(fmt(1, 1, 22050, 24, 3, {}), {'d', 'a', 't', 'a', 3, 0, 0, 0, 1, 2, 3, 0})),
         -3,
         {"\nsnd_soundeffect::createbuffer: format 1 with 1 channels of 24 bits at 22050 Hz cannot be played",
          createfailed, cantcreate}},
        {"empty.wav",
         riff(cat(fmt(1, 1, 22050, 16, 2, {}), {'d', 'a', 't', 'a', 0, 0, 0, 0})),
         -3,
         {createfailed, cantcreate}},
    };
    snd_manager manager(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writebytes(c.name, c.bytes);
        LogCapture::take();
        EXPECT_EQ(manager.loadsoundfile(c.name, nullptr, 1, 0), nullptr);
        // The whole list is compared, so the specific reason has to come before the general line,
        // with nothing in between.
        EXPECT_EQ(LogCapture::take(), c.lines);
        snd_soundeffect e;
        EXPECT_EQ(e.load(&manager, c.name, nullptr, 1), c.result);
        EXPECT_FALSE(e.isloaded() && c.result == 0);
    }
    EXPECT_EQ(manager.getsoundcount(), 0);
    EXPECT_EQ(HeadlessAudio::live_buffers(), 0);

    // A format sox writes that the mixer cannot play (mu-law) is refused the same way.
    TestSound t = makesound(8000, 1, 16, 100, 1);
    // Written without a header, which is why the sox command has to state rate, encoding, width
    // and channels.
    writebytes("t.raw", t.raw());
    ASSERT_EQ(std::system("sox -t raw -r 8000 -e signed -b 16 -c 1 t.raw -e u-law ulaw.wav 2>/dev/null"), 0);
    LogCapture::take();
    EXPECT_EQ(manager.loadsoundfile("ulaw.wav", nullptr, 1, 0), nullptr);
    EXPECT_TRUE(LogCapture::has(LogCapture::take(), cantcreate));
}

} // namespace
