// Music playback over a scripted music library: the calls made, in order, and the decisions
// taken on what the library reports.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_musiclibrary.h"
#include "snd_fixture.h"

namespace {

// A library of scripted tracks. Handles count up from 1 and are never reused, so that a call
// list names each one; `live` holds those the manager has not closed.
struct Track {
    int rate = 44100; // 0: no frame header
    // When false, opendecoder returns 0 even though the header may be readable, as with broken.mp3
    // at 22050 Hz.
    bool decodes = true;
    // In seconds, as decgetlen reports it; 0 stands for a length that is not known.
    float length = 10.0f;
};

// Holds the script (tracks, playerfails, position) and the record of what the manager did with it.
// Closing a handle removes it from `live` only; the maps keep their entries, so a lookup has to
// ask `live` whether a decoder is still open.
struct Fake {
    std::map<std::string, Track> tracks;
    bool playerfails = false;
    std::vector<std::string> calls;
    std::set<int> live;
    std::map<int, std::string> decoders; // decoder -> track
    // Source to target. A test erases an entry to act as the pump that has run dry.
    std::map<int, int> redirection;
    std::map<int, float> gain;
    // Shared by all decoders. A test that moves it to the end has to set it back to 0, or the
    // restarted track would seem finished too.
    float position = 0;
    // Starts at 1 because 0 is the failure result of the open calls.
    int next = 1;
    bool initialised = false;

    int open() {
        live.insert(next);
        return next++;
    }
    // The format positions are 2 and 3 because the hidden `this` counts as argument 1. Text beyond
    // 255 characters is cut.
    void log(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char buf[256];
        va_list a;
        va_start(a, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, a);
        va_end(a);
        calls.push_back(buf);
    }
    // The swap leaves `calls` empty, so each take returns only what happened since the one before.
    std::vector<std::string> take() {
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }
};

// The library's functions are lambdas that capture nothing, so they reach the running test's state
// through this pointer. It has to be set before a manager uses the library and to stay set until
// that manager is destroyed.
Fake* g_fake = nullptr;
std::map<int, std::string> g_inputs; // input handle -> track

// The entries are matched by position, so their order has to follow the members of
// snd_musiclibrary. A logging entry logs before it decides, so failed calls appear in the lists as
// well. The queries for the redirection and the position log nothing, which keeps polling out of
// the expected lists.
const snd_musiclibrary kFakeLibrary = {
    [] {
        g_fake->log("init");
        g_fake->initialised = true;
    },
    [] {
        g_fake->log("end");
        // Ending the library closes whatever is still open, which is how the last player goes
        // away.
        g_fake->live.clear();
        g_fake->initialised = false;
    },
    [](const char* path) {
        g_fake->log("openinputfile %s", path);
        // Opening fails for a path that is not scripted, and for any path before init.
        if (!g_fake->initialised || !g_fake->tracks.count(path)) return 0;
        int h = g_fake->open();
        g_inputs[h] = path;
        return h;
    },
    [](int h, int* layer, int* version, int* rate, int* stereo, int* bitrate) {
        g_fake->log("getmpxheader %d", h);
        const Track& t = g_fake->tracks[g_inputs[h]];
        *layer = 2, *version = 0, *rate = t.rate, *stereo = 1, *bitrate = 128000;
        // The outputs are filled in either case; only the result tells whether there was a header.
        return t.rate > 0 ? 1 : 0;
    },
    [](int source) {
        g_fake->log("opendecoder %d", source);
        const std::string& name = g_inputs[source];
        // The input must still be open here, so the manager may close it only after the decoder
        // has been opened.
        if (!g_fake->live.count(source) || !g_fake->tracks[name].decodes) return 0;
        int h = g_fake->open();
        g_fake->decoders[h] = name;
        return h;
    },
    [](int device, int rate, int stereo, float seconds) {
        g_fake->log("openplayer %d %d %d %.3f", device, rate, stereo, seconds);
        // The condition is the whole of `playerfails || rate <= 0`; a refused player uses up no
        // handle.
        return g_fake->playerfails || rate <= 0 ? 0 : g_fake->open();
    },
    [](int h) {
        g_fake->log("close %d", h);
        // Closing a handle a second time gives 0, since it has already left `live`.
        return g_fake->live.erase(h) ? 1 : 0;
    },
    [](float period) {
        g_fake->log("enableredirection %.3f", period);
        return 1;
    },
    [](int source, int target) {
        g_fake->log("setredirection %d %d", source, target);
        // Both ends must be open, so the player and the decoder have to exist before they are
        // connected.
        if (!g_fake->live.count(source) || !g_fake->live.count(target)) return 0;
        g_fake->redirection[source] = target;
        return 1;
    },
    [](int source) {
        // A closed source gives 0 although its entry is still in the map.
        return g_fake->live.count(source) && g_fake->redirection.count(source) ? g_fake->redirection[source] : 0;
    },
    [](int decoder, float gain) {
        g_fake->log("decsetvolume %d %.2f", decoder, gain);
        if (!g_fake->decoders.count(decoder)) return 0;
        g_fake->gain[decoder] = gain;
        return 1;
    },
    [](int decoder) { return g_fake->live.count(decoder) ? g_fake->position : 0.0f; },
    [](int decoder) {
        g_fake->log("decgetlen %d", decoder);
        return g_fake->live.count(decoder) ? g_fake->tracks[g_fake->decoders[decoder]].length : 0.0f;
    },
};

class MusicTest : public ::testing::Test {
protected:
    // The library is installed last, when g_fake and the tracks are ready, and before a test
    // constructs its manager.
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        g_fake = &fake;
        g_inputs.clear();
        fake.tracks["title.mp3"] = Track{44100, true, 30.0f};
        fake.tracks["game.mp3"] = Track{32000, true, 20.0f};
        fake.tracks["noise.bin"] = Track{0, false, 0.0f};
        fake.tracks["broken.mp3"] = Track{22050, false, 0.0f};
        fake.tracks["stream.mp3"] = Track{44100, true, 0.0f};
        snd_manager::setmusiclibrary(&kFakeLibrary);
    }
    // The managers are locals of the test bodies and are gone by now, so an output still open
    // means that a destructor did not close it. That has to be checked before reset.
    void TearDown() override {
        snd_manager::setmusiclibrary(nullptr);
        g_fake = nullptr;
        EXPECT_FALSE(plat::HeadlessAudio::output_open());
        plat::HeadlessAudio::reset();
    }

    // The track a live decoder plays, or "" when none is open.
    std::string playing() const {
        for (const auto& [h, name] : fake.decoders)
            if (fake.live.count(h)) return name;
        return "";
    }
    // The lowest open decoder handle, or 0. Handles are not reused within a test unless it resets
    // `next`, so a changed result means that the track was opened anew.
    int livedecoder() const {
        for (const auto& [h, name] : fake.decoders)
            if (fake.live.count(h)) return h;
        return 0;
    }

    Fake fake;
    LogCapture log;
};

TEST_F(MusicTest, StartPlayAndEndMakeTheLibraryCallsInOrder) {
    {
        snd_manager manager(nullptr);
        // The constructor opens a stereo player at 22050 Hz before any track is known; it takes
        // handle 1.
        EXPECT_EQ(fake.take(),
                  (std::vector<std::string>{"init", "openplayer -1 22050 1 0.050", "enableredirection 0.025"}));
        EXPECT_EQ(manager.getmusicvolume(), 50);

        manager.playmusic("title.mp3");
        // The new track starts at the remembered volume.
        EXPECT_EQ(fake.take(), (std::vector<std::string>{"openinputfile title.mp3", "getmpxheader 2", "close 1",
                                                         "openplayer -1 44100 1 0.050", "opendecoder 2", "close 2",
                                                         "decsetvolume 4 0.50", "enableredirection 0.025",
                                                         "setredirection 4 3", "decgetlen 4"}));
        EXPECT_EQ(fake.live, (std::set<int>{3, 4}));

        manager.playmusic("game.mp3");
        // The old decoder goes first, but player 3 stays until the new header has been read. That
        // order lets a file without a header leave the player open.
        EXPECT_EQ(fake.take(), (std::vector<std::string>{"close 4", "openinputfile game.mp3", "getmpxheader 5",
                                                         "close 3", "openplayer -1 32000 1 0.050", "opendecoder 5",
                                                         "close 5", "decsetvolume 7 0.50", "enableredirection 0.025",
                                                         "setredirection 7 6", "decgetlen 7"}));
        manager.stopmusic();
        // Stopping closes the decoder alone and keeps player 6. A second stop finds no decoder and
        // makes no call.
        EXPECT_EQ(fake.take(), (std::vector<std::string>{"close 7"}));
        manager.stopmusic();
        EXPECT_TRUE(fake.take().empty());
    }
    // The destructor does not close player 6 itself; ending the library does.
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"end"}));
}

TEST_F(MusicTest, TracksThatCannotPlayLeaveTheMusicSilentAndNothingOpen) {
    struct Case {
        const char* name;
        std::vector<std::string> calls; // after the old decoder's close
        bool playerkept;                // the player opened before is still open
        std::string line;
    };
    // Handles 1 to 4 are used up by the manager and title.mp3, so the next input is 5. For
    // broken.mp3 the header is good, so player 3 is replaced before the decoder fails; the new
    // player then stays open with nothing feeding it.
    const Case cases[] = {
        {"missing.mp3", {"openinputfile missing.mp3"}, true, ""},
        // Without a frame header there is no rate: no player at 0 Hz.
        {"noise.bin",
         {"openinputfile noise.bin", "getmpxheader 5", "close 5"},
         true,
         "\nsnd_manager::playmusic: noise.bin has no MPEG audio frame header"},
        {"broken.mp3",
         {"openinputfile broken.mp3", "getmpxheader 5", "close 3", "openplayer -1 22050 1 0.050", "opendecoder 5",
          "close 5", "enableredirection 0.025"},
         false,
         "\nsnd_manager::playmusic: broken.mp3 cannot be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected calls name fixed handles, so counting restarts for each manager. Old
        // decoder entries must go as well: after the first case handle 7 is a decoder, in the
        // second it is a player, and playing() would take it for a track.
        fake.next = 1;
        fake.decoders.clear();
        snd_manager manager(nullptr);
        manager.playmusic("title.mp3");
        fake.take();
        LogCapture::take();
        manager.playmusic(c.name);
        // The old track is closed before the new name is tried, so a failed start leaves silence
        // and not the previous music.
        std::vector<std::string> expected = {"close 4"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(fake.take(), expected);
        EXPECT_EQ(playing(), "");
        EXPECT_EQ(fake.live.count(3) == 1, c.playerkept);
        // Only the player may stay open.
        EXPECT_LE(fake.live.size(), 1u);
        std::vector<std::string> lines = LogCapture::take();
        if (!c.line.empty()) {
            EXPECT_TRUE(LogCapture::has(lines, c.line));
        }
        EXPECT_FALSE(manager.checkmusicloop());
        // A track that plays afterwards plays normally.
        manager.playmusic("game.mp3");
        EXPECT_EQ(playing(), "game.mp3");
    }
}

TEST_F(MusicTest, APlayerThatDoesNotOpenLeavesTheMusicSilent) {
    snd_manager manager(nullptr);
    // Set after construction, so the manager starts with player 1 and loses it when the
    // replacement is refused.
    fake.playerfails = true;
    fake.take();
    manager.playmusic("title.mp3");
    // The input is closed on this path too, and no decoder is opened.
    EXPECT_EQ(fake.take(), (std::vector<std::string>{"openinputfile title.mp3", "getmpxheader 2", "close 1",
                                                     "openplayer -1 44100 1 0.050", "close 2"}));
    EXPECT_TRUE(fake.live.empty());
    EXPECT_FALSE(manager.checkmusicloop());
    fake.playerfails = false;
    manager.playmusic("title.mp3");
    EXPECT_EQ(playing(), "title.mp3");
}

TEST_F(MusicTest, CheckMusicLoopRestartsATrackThatReachedItsEnd) {
    struct Case {
        const char* what;
        const char* track;
        float position;
        bool redirected; // the pump still feeds the player
        bool restarts;
    };
    // A restart needs a known length and either a position at or past it or a lost redirection. At
    // 12 of 30 seconds only the lost redirection decides; with length 0 even that does not count.
    const Case cases[] = {
        {"before the end", "title.mp3", 29.0f, true, false},
        {"at the end", "title.mp3", 30.0f, true, true},
        {"past the end", "title.mp3", 31.5f, false, true},
        // An estimated length beyond where the decoder stopped: the pump dropped the redirection.
        {"ran dry before the length", "title.mp3", 12.0f, false, true},
        {"unknown length is never restarted", "stream.mp3", 100.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snd_manager manager(nullptr);
        EXPECT_FALSE(manager.checkmusicloop()); // no decoder
        manager.playmusic(c.track);
        int decoder = livedecoder();
        ASSERT_NE(decoder, 0);
        fake.position = c.position;
        if (!c.redirected) fake.redirection.erase(decoder);
        // Drops the calls of playmusic, so that the first ones seen below come from the restart.
        fake.take();
        EXPECT_EQ(manager.checkmusicloop(), c.restarts);
        EXPECT_EQ(playing(), c.track);
        EXPECT_EQ(livedecoder() != decoder, c.restarts);
        if (c.restarts) {
            std::vector<std::string> calls = fake.take();
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[0], "close " + std::to_string(decoder));
            EXPECT_EQ(calls[1], std::string("openinputfile ") + c.track);
        }
        fake.position = 0;
    }
}

TEST_F(MusicTest, MusicVolumeChangesOnlyWhileATrackPlaysAndCarriesOverARestart) {
    snd_manager manager(nullptr);
    // Ignored without a decoder: neither the remembered 50 nor any gain changes.
    manager.setmusicvolume(80);
    EXPECT_EQ(manager.getmusicvolume(), 50);
    EXPECT_TRUE(fake.gain.empty());

    manager.playmusic("title.mp3");
    int decoder = livedecoder();
    EXPECT_FLOAT_EQ(fake.gain[decoder], 0.5f);
    manager.setmusicvolume(80);
    EXPECT_EQ(manager.getmusicvolume(), 80);
    EXPECT_FLOAT_EQ(fake.gain[decoder], 0.8f);

    fake.position = 30.0f;
    ASSERT_TRUE(manager.checkmusicloop());
    fake.position = 0;
    // The restart opens a new decoder, and the gain is applied to it again from the remembered 80.
    EXPECT_FLOAT_EQ(fake.gain[livedecoder()], 0.8f);

    manager.stopmusic();
    manager.setmusicvolume(10);
    EXPECT_EQ(manager.getmusicvolume(), 80);
}

TEST_F(MusicTest, ManyTracksInARowLeaveOnlyThePlayerAndDecoderOpen) {
    snd_manager manager(nullptr);
    for (int i = 0; i < 100; ++i) {
        manager.playmusic(i % 3 == 2 ? "missing.mp3" : (i % 2 ? "game.mp3" : "title.mp3"));
        ASSERT_LE(fake.live.size(), 2u) << i;
        if (i % 7 == 0) {
            // Beyond both scripted lengths, so a playing track restarts. When i is 14 the track is
            // missing, and the check runs without a decoder.
            fake.position = 1000.0f;
            manager.checkmusicloop();
            fake.position = 0;
        }
    }
    manager.playmusic("title.mp3");
    EXPECT_EQ(fake.live.size(), 2u);
    EXPECT_EQ(playing(), "title.mp3");
}

TEST_F(MusicTest, WithoutASoundDeviceTheLibraryIsNeverStarted) {
    plat::AudioFaults f;
    f.no_output = true;
    plat::HeadlessAudio::set_faults(f);
    {
        snd_manager manager(nullptr);
        manager.playmusic("title.mp3");
        manager.setmusicvolume(70);
        EXPECT_FALSE(manager.checkmusicloop());
        EXPECT_EQ(manager.getmusicvolume(), 50);
    }
    // Taken after the manager is gone, so this also shows that a library that was not started is
    // not ended.
    EXPECT_TRUE(fake.take().empty());
}

} // namespace
