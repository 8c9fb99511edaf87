/*
 * Checks the effects and then renders the music, reporting what is wrong through ctx.fail so that
 * one bad sound does not keep the rest from being looked at. A missing speech program or encoder
 * only prints a note. Each music track gets a thread of its own that writes to its own slot of a
 * shared report list, and the list is read only after all the threads have been joined.
 */
#include "tools/mkdata/audio/audio_build.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/music_tracks.h"
#include "tools/mkdata/audio/sound_catalogue.h"
#include "tools/mkdata/audio/speech.h"
#include "tools/mkdata/audio/track_builder.h"
#include "tools/mkdata/mkdata.h"

using namespace mkaudio;

namespace {

// An empty signal counts as a failed read: the reader's error is reported and the problem checks
// are skipped.
void check_effect(MkContext& ctx, const std::string& what, const mtools::Bytes& wave) {
    std::string error;
    const Signal s = read_effect(wave, &error);
    if (s.empty()) {
        ctx.fail("%s does not read as a WAVE file: %s", what.c_str(), error.c_str());
        return;
    }
    for (const std::string& p : effect_problems(s)) ctx.fail("%s: %s", what.c_str(), p.c_str());
}

void check_effects(MkContext& ctx) {
    for (SkinStyle style : {SkinStyle::glossy, SkinStyle::paper})
        for (const SkinSound& sound : skin_sounds())
            check_effect(ctx,
                         std::string(style == SkinStyle::glossy ? "default" : "paper") + " skin \"" + sound.key + "\"",
                         skin_sound_wave(style, sound.key));
    for (const TitleSound& sound : title_sounds()) check_effect(ctx, sound.name, title_sound_wave(sound.name));
    // This has to follow the loops above, since speech_error() has something to say only once a
    // cue has been asked for.
    if (!speech_installed())
        std::printf("mkdata: %s is not installed: the voice cues are tones instead of spoken words\n", kspeaker);
    else if (const std::string why = speech_error(); !why.empty())
        std::printf("mkdata: the voice cues are tones instead of spoken words: %s\n", why.c_str());
}

void make_music(MkContext& ctx) {
    // Unset, empty and exactly "0" all leave the music on; any other value turns it off.
    if (const char* off = std::getenv("MT_MKDATA_NO_MUSIC"); off && *off && std::string(off) != "0") {
        std::printf("mkdata: no music is made (MT_MKDATA_NO_MUSIC is set)\n");
        return;
    }
    if (!encoder_installed()) {
        std::printf("mkdata: %s is not installed: no music is made and the game plays without it "
                    "(install %s and build again)\n",
                    kencoder, kencoder);
        return;
    }
    const char* cache = std::getenv("MT_MKDATA_CACHE");
    // Sized before the first thread starts, so that no slot moves while workers write to theirs.
    std::vector<TrackReport> reports(music_tracks().size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < reports.size(); ++i)
        workers.emplace_back([&, i] {
            const Track& t = music_tracks()[i];
            reports[i] = make_track(t.file, compose(t.id), ctx.outdir, cache ? cache : "");
        });
    // Failures are reported after the join, from this thread alone and in track order.
    for (std::thread& w : workers) w.join();
    for (size_t i = 0; i < reports.size(); ++i)
        if (!reports[i].error.empty()) ctx.fail("%s: %s", music_tracks()[i].file, reports[i].error.c_str());
}

} // namespace

void make_audio(MkContext& ctx) {
    check_effects(ctx);
    make_music(ctx);
}
