#include "tools/mkdata/audio/audio_build.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/mp3_check.h"
#include "tools/mkdata/audio/music_tracks.h"
#include "tools/mkdata/audio/song_renderer.h"
#include "tools/mkdata/audio/sound_catalogue.h"
#include "tools/mkdata/audio/speech.h"
#include "tools/mkdata/audio/wave_writer.h"
#include "tools/mkdata/mkdata.h"

namespace fs = std::filesystem;
using namespace mkaudio;

namespace {

constexpr int kmusicrate = 44100;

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
    if (!speech_installed())
        std::printf("mkdata: %s is not installed: the voice cues are tones instead of spoken words\n", kspeaker);
    else if (const std::string why = speech_error(); !why.empty())
        std::printf("mkdata: the voice cues are tones instead of spoken words: %s\n", why.c_str());
}

uint64_t fnv1a(const void* p, size_t n, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

// The cache's name for a track: its file name and a hash of the samples and of how they are
// encoded.
std::string cachename(const std::string& file, const std::vector<int16_t>& pcm) {
    uint64_t h = fnv1a(pcm.data(), pcm.size() * sizeof(int16_t));
    for (const std::string& a : encoder_arguments(kmusicrate, "")) h = fnv1a(a.data(), a.size() + 1, h);
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return fs::path(file).stem().string() + "-" + hex + ".mp3";
}

// Copies through a temporary file beside the target, renamed into place.
bool copyinto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path partial = to.string() + ".partial";
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, to, ec);
    if (ec) fs::remove(partial, ec);
    return !ec;
}

// Keeps one entry per track: the new one replaces any older take.
void store(const fs::path& cache, const std::string& file, const std::string& name, const fs::path& made) {
    std::error_code ec;
    fs::create_directories(cache, ec);
    const std::string prefix = fs::path(file).stem().string() + "-";
    for (const fs::directory_entry& e : fs::directory_iterator(cache, ec)) {
        const std::string n = e.path().filename().string();
        if (n != name && n.rfind(prefix, 0) == 0 && e.path().extension() == ".mp3") fs::remove(e.path(), ec);
    }
    copyinto(made, cache / name);
}

struct Made {
    const Track* track = nullptr;
    std::vector<int16_t> pcm;
    double seam = 0; // the worse channel's seam_ratio
    std::string cached;
    bool fromcache = false;
    std::string error;
};

void maketrack(Made& m, const std::string& outdir, const char* cache) {
    const StereoLoop loop = render_song(compose(m.track->id), kmusicrate);
    m.seam = std::max(seam_ratio(loop.left), seam_ratio(loop.right));
    m.pcm = interleave({&loop.left, &loop.right});
    m.cached = cachename(m.track->file, m.pcm);
    const fs::path out = fs::path(outdir) / m.track->file;
    std::error_code ec;
    if (cache && fs::is_regular_file(fs::path(cache) / m.cached, ec) && copyinto(fs::path(cache) / m.cached, out)) {
        m.fromcache = true;
        return;
    }
    encode_mp3(m.pcm, kmusicrate, out.string(), &m.error);
}

void make_music(MkContext& ctx) {
    if (!encoder_installed()) {
        std::printf("mkdata: %s is not installed: no music is made and the game plays without it "
                    "(install %s and build again)\n",
                    kencoder, kencoder);
        return;
    }
    const char* cache = std::getenv("MT_MKDATA_CACHE");
    if (cache && !*cache) cache = nullptr;
    std::vector<Made> made(music_tracks().size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < made.size(); ++i) {
        made[i].track = &music_tracks()[i];
        workers.emplace_back(maketrack, std::ref(made[i]), ctx.outdir, cache);
    }
    for (std::thread& w : workers) w.join();
    for (Made& m : made) {
        const char* file = m.track->file;
        if (!m.error.empty()) {
            ctx.fail("%s: %s", file, m.error.c_str());
            continue;
        }
        if (m.seam > kmaxseam) ctx.fail("%s: the loop's seam is %.1f times sharper than the music", file, m.seam);
        if (m.fromcache) continue; // checked when it was made
        const std::string path = ctx.out(file);
        std::string error;
        if (!verify_mp3(path, m.pcm, kmusicrate, &error)) {
            ctx.fail("%s: %s", path.c_str(), error.c_str());
            continue;
        }
        if (cache) store(cache, file, m.cached, path);
    }
}

} // namespace

void make_audio(MkContext& ctx) {
    check_effects(ctx);
    make_music(ctx);
}
