// A team's sound table from a skin made in code, played through the headless sound device.
#include "draw_fixture.h"
#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "game/game_sounds.h"
#include "platform/audio/headless_audio.h"

namespace {

using namespace draw_test;

// A short 16-bit mono PCM WAVE file.
std::string wave(int samples) {
    mtools::Bytes data;
    for (int i = 0; i < samples; ++i) {
        // A sawtooth that repeats every 20 samples, from -3000 (i = 0: -10 * 300) up to 2700 (i =
        // 19: 9 * 300), so it stays well within 16 bits.
        const int16_t v = int16_t((i % 20 - 10) * 300);
        data.push_back(uint8_t(v & 0xFF));
        // Low byte first, as WAVE wants. The sign is dropped before the shift: -3000 is 0xF448 and
        // goes out as 48, F4.
        data.push_back(uint8_t(uint16_t(v) >> 8));
    }
    mtools::Bytes b;
    auto tag = [&b](const char* t) { mtools::put_bytes(b, t, 4); };
    auto u16 = [&b](int v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    tag("RIFF");
    // The size of all that follows this field: 4 for the WAVE tag, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples. 400 samples make 36 + 800 = 836.
    mtools::put_int(b, int32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    mtools::put_int(b, 16);
    u16(1); // PCM
    u16(1); // mono
    mtools::put_int(b, 22050);
    // Bytes per second: 22050 samples of 2 bytes each. It must agree with the rate above and the
    // two fields below.
    mtools::put_int(b, 44100);
    u16(2);
    u16(16);
    tag("data");
    mtools::put_int(b, int32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return std::string(b.begin(), b.end());
}

class GameSounds : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The backend is chosen and the headless device reset before the manager is made, so that
        // it starts on that device in a known state.
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        snd = std::make_unique<snd_manager>(nullptr);
    }
    void TearDown() override {
        // The effects are given back while their manager still exists; only then may it be
        // destroyed.
        sounds.release();
        snd.reset();
        plat::HeadlessAudio::reset();
        DrawTest::TearDown();
    }
    void load(skinbuilder& skin, int volume = 80) {
        // A failed assertion here leaves this helper only: the calling test carries on with an
        // empty table.
        ASSERT_TRUE(skin.save("s.skn"));
        archive.open("s.skn");
        fio_resitem* node = skin.root.findchild("Sound Effects");
        ASSERT_NE(node, nullptr);
        sounds.load(snd.get(), static_cast<fio_resnode*>(node), &archive, cache, volume);
    }
    std::unique_ptr<snd_manager> snd;
    game_sounds sounds;
    fio_file archive;
    fio_skincache cache;
};

TEST_F(GameSounds, TheSlotsTheSkinNamesLoadWithTheirCopies) {
    skinbuilder skin;
    skin.archive.add("explo.wav", wave(400));
    skin.archive.add("drop.wav", wave(300));
    skin.archive.add("ready.wav", wave(200));
    skin.key("Sound Effects", "Piece Explo", "explo.wav", 5);
    skin.key("Sound Effects", "Piece Drop", "drop.wav", 5);
    skin.key("Sound Effects", "Voice: Ready", "ready.wav", 5);
    skin.key("Sound Effects", "Chat Line", "missing.wav", 5);          // no such entry: stays empty
    skin.key("Sound Effects", "Voice: Paused", "~REF:nowhere.skn", 5); // nor such a skin
    load(skin);
    // The keys are written alike, so the number of copies and the group belong to the slot, not to
    // the skin.
    const struct { int slot, copies, group; } loaded[] = {{1, 30, 0}, {2, 4, 0}, {10, 2, 1}};
    for (const auto& l : loaded) {
        snd_soundeffect* e = sounds.getslot(l.slot);
        ASSERT_NE(e, nullptr) << l.slot;
        EXPECT_EQ(e->getbuffercount(), l.copies) << l.slot;
        EXPECT_EQ(e->getgroup(), l.group) << l.slot;
    }
    for (int slot : {0, 3, 5, 14, 18, 22, 24, 25, 32}) EXPECT_EQ(sounds.getslot(slot), nullptr) << slot;
    EXPECT_EQ(snd->getsoundcount(), 3);
    EXPECT_TRUE(logged("nowhere.skn"));
    // The configured effect volume is set on the sound manager.
    EXPECT_NEAR(snd->getvolume(), 80.0f, 1.0f);
    // The effects go back to the sound manager.
    sounds.release();
    // TearDown releases once more after this, so releasing an emptied table must do no harm.
    EXPECT_EQ(snd->getsoundcount(), 0);
    EXPECT_EQ(sounds.getslot(1), nullptr);
}

TEST_F(GameSounds, PlayingASlotPlaysItsEffectOnceAFrameAndAnEmptySlotIsSilent) {
    skinbuilder skin;
    skin.archive.add("begin.wav", wave(100));
    skin.key("Sound Effects", "Voice: Begin", "begin.wav", 5);
    load(skin);
    EXPECT_EQ(sounds.play(game_soundslot_begin), 0);
    EXPECT_TRUE(sounds.getslot(game_soundslot_begin)->playedthisframe());
    // The first play took copy 0; the next would take copy 1, so that it can overlap the first.
    EXPECT_EQ(sounds.getslot(game_soundslot_begin)->getnextbuffer(), 1);
    logtext().clear();
    // Chain levels, the resume and the empty purse have no sound: nothing plays, nothing is logged.
    for (int slot : {0, 5, 18, 22, 24, 32}) EXPECT_EQ(sounds.play(slot), 0) << slot;
    EXPECT_EQ(logtext(), "");
}

TEST_F(GameSounds, ASlotOutsideTheTableIsWarnedAbout) {
    // Slot 32 is accepted above, which makes 33 the first index past the end. No skin is loaded:
    // the range check does not depend on one.
    for (int slot : {33, -1, 1000}) {
        logtext().clear();
        EXPECT_EQ(sounds.play(slot), -1);
        EXPECT_EQ(logtext(), "\nGAME WARNING: Invalid sound index: " + std::to_string(slot));
    }
}

} // namespace
