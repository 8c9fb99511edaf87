// The catalogue of sound effects as a listener would judge it: every sound the game plays,
// in both skins and from both voice sources, read back from its WAVE bytes and measured.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdata/audio/listen_checks.h"
#include "support/temp_folder.h"
#include "tools/mkdata/audio/sound_catalogue.h"

namespace {

// The speaker keeps runtime files in its home folder; they go with the suite's own.
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment(new mt_test::PrivateHome);

using namespace mkaudio;

struct Bounds {
    double shortest, longest; // seconds
};

// How long each sound may last: the moves repeat fast and must be over quickly, the
// explosion sounds once a frame through a cascade, the cues are a word or a short motif.
const std::map<std::string, Bounds>& bounds() {
    static const std::map<std::string, Bounds> table = {
        {"Piece Explo", {0.1, 0.45}},       {"Piece Drop", {0.05, 0.3}},
        {"Piece Rotate", {0.03, 0.2}},      {"Piece Horz Move", {0.02, 0.1}},
        {"Chat Line", {0.2, 0.8}},          {"window_incoming_swish.wav", {0.2, 0.6}},
        {"computer_beep.wav", {0.05, 0.2}}, {"computer_beep_short.wav", {0.02, 0.08}},
    };
    return table;
}
constexpr Bounds kvoice = {0.2, 1.6};

Bounds boundsof(const std::string& name) {
    auto it = bounds().find(name);
    return it == bounds().end() ? kvoice : it->second;
}

const char* stylename(SkinStyle s) { return s == SkinStyle::glossy ? "default" : "paper"; }

void expectlistenable(const std::string& what, const std::string& name, const mtools::Bytes& wave) {
    SCOPED_TRACE(what);
    std::string error;
    const Signal s = read_effect(wave, &error);
    ASSERT_FALSE(s.empty()) << error;
    EXPECT_EQ(s.rate(), keffectrate);
    const Bounds b = boundsof(name);
    EXPECT_GE(s.duration(), b.shortest);
    EXPECT_LE(s.duration(), b.longest);
    for (const std::string& p : effect_problems(s)) ADD_FAILURE() << p;
}

// Normalised correlation of two sounds over their common length.
double likeness(const Signal& a, const Signal& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class SoundCatalogue : public ::testing::TestWithParam<VoiceSource> {};

TEST_P(SoundCatalogue, EverySkinSoundOfBothSkinsIsShortCleanAndAtTheCommonPeak) {
    for (SkinStyle style : {SkinStyle::glossy, SkinStyle::paper})
        for (const SkinSound& sound : skin_sounds())
            expectlistenable(std::string(stylename(style)) + " " + sound.key, sound.key,
                             skin_sound_wave(style, sound.key, GetParam()));
}

TEST_P(SoundCatalogue, EveryVoiceCueSoundsUnlikeEveryOther) {
    for (SkinStyle style : {SkinStyle::glossy, SkinStyle::paper}) {
        std::vector<std::pair<const char*, Signal>> cues;
        for (const SkinSound& s : skin_sounds())
            if (s.voice) cues.emplace_back(s.key, skin_sound(style, s.key, GetParam()));
        for (size_t a = 0; a < cues.size(); ++a)
            for (size_t b = a + 1; b < cues.size(); ++b)
                EXPECT_LT(likeness(cues[a].second, cues[b].second), 0.5)
                    << stylename(style) << ": " << cues[a].first << " and " << cues[b].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, SoundCatalogue,
                         ::testing::Values(VoiceSource::speech_when_installed, VoiceSource::tones),
                         [](const auto& info) {
                             return std::string(info.param == VoiceSource::tones ? "Tones" : "SpeechWhenInstalled");
                         });

TEST(SoundCatalogueTitle, TheInterfaceSoundsAreShortCleanAndAtTheCommonPeak) {
    for (const TitleSound& sound : title_sounds())
        expectlistenable(sound.name, sound.name, title_sound_wave(sound.name));
}

TEST(SoundCatalogueNames, AnyOtherNameHasNoSound) {
    for (const char* name : {"", "Piece explo", "Voice: Resumed", "computer_beep", "title.mp3"}) {
        EXPECT_TRUE(skin_sound_wave(SkinStyle::glossy, name).empty()) << name;
        EXPECT_TRUE(title_sound_wave(name).empty()) << name;
    }
    // Skin keys are not title names, nor the other way round.
    EXPECT_TRUE(title_sound_wave("Piece Drop").empty());
    EXPECT_TRUE(skin_sound_wave(SkinStyle::paper, "computer_beep.wav").empty());
}

TEST(SoundCatalogueNames, EachSoundHasItsOwnArchiveEntry) {
    std::map<std::string, std::string> entries;
    for (const SkinSound& s : skin_sounds()) {
        EXPECT_TRUE(entries.emplace(s.entry, s.key).second) << s.entry << " is used twice";
        EXPECT_TRUE(std::string(s.entry).ends_with(".wav")) << s.entry;
    }
    EXPECT_EQ(entries.size(), 18u);
}

TEST(SoundCatalogueSkins, TheTwoSkinsGiveEachGameSoundADifferentCharacter) {
    for (const SkinSound& sound : skin_sounds()) {
        const Signal glossy = skin_sound(SkinStyle::glossy, sound.key, VoiceSource::tones);
        const Signal paper = skin_sound(SkinStyle::paper, sound.key, VoiceSource::tones);
        EXPECT_LT(likeness(glossy, paper), 0.5) << sound.key;
    }
}

TEST(SoundCatalogueSkins, EveryRunMakesTheSameBytes) {
    for (SkinStyle style : {SkinStyle::glossy, SkinStyle::paper})
        for (const SkinSound& sound : skin_sounds())
            EXPECT_EQ(skin_sound_wave(style, sound.key, VoiceSource::tones),
                      skin_sound_wave(style, sound.key, VoiceSource::tones))
                << sound.key;
}

} // namespace
