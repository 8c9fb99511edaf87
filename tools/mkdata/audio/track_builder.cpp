/*
 * Makes one music file, from the cache where it can. The cache name carries a hash of the song,
 * the synthesis code and the encoder's arguments, so a change to any of these leads to a new name
 * and a new rendering. Without a cached file the song is rendered as a loop, its seam is measured,
 * and the samples are encoded and then compared with what the written file holds. Only after these
 * steps does the result go into the cache.
 */
#include "tools/mkdata/audio/track_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/mp3_check.h"
#include "tools/mkdata/audio/song_renderer.h"
#include "tools/mkdata/audio/wave_writer.h"

#include "synth_sources.h"

namespace fs = std::filesystem;

namespace mkaudio {

namespace {

// Passing an earlier result as h continues that hash, so many pieces chain into one value that
// depends on their order.
uint64_t fnv1a(const void* p, size_t n, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

template <class T>
uint64_t fnv1a(uint64_t h, const T& v) {
    // Hashes the raw bytes of v, which suits plain numbers and enums; a string or vector would
    // contribute its pointers and not its contents.
    return fnv1a(&v, sizeof v, h);
}

// What the music is made from: the song, the code that plays it and how it is encoded.
uint64_t songhash(const Song& song) {
    uint64_t h = fnv1a(ksynthsources, std::strlen(ksynthsources));
    // The size plus one takes in the terminating zero, so the borders between arguments count:
    // "ab", "c" hashes differently from "a", "bc".
    for (const std::string& a : encoder_arguments(kmusicrate, "")) h = fnv1a(a.data(), a.size() + 1, h);
    h = fnv1a(h, song.bpm), h = fnv1a(h, song.bars), h = fnv1a(h, song.beatsperbar), h = fnv1a(h, song.seed);
    h = fnv1a(h, song.reverbsize);
    for (const Part& p : song.parts) {
        h = fnv1a(h, p.instrument), h = fnv1a(h, p.gain), h = fnv1a(h, p.pan), h = fnv1a(h, p.reverb);
        // The number of notes goes in before the notes, which marks where one part's notes end and
        // the next part begins.
        h = fnv1a(h, p.echo), h = fnv1a(h, p.wide), h = fnv1a(h, p.notes.size());
        for (const Note& n : p.notes)
            h = fnv1a(h, n.beat), h = fnv1a(h, n.length), h = fnv1a(h, n.pitch), h = fnv1a(h, n.velocity);
    }
    return h;
}

// The cache's name for a track: its file name and the hash of what it is made from.
std::string cachename(const std::string& file, const Song& song) {
    // Sixteen hex digits and the terminating zero fit; leading zeros keep each name equally long.
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(songhash(song)));
    return fs::path(file).stem().string() + "-" + hex + ".mp3";
}

// Copies through a temporary file beside the target, renamed into place.
bool copyinto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path partial = to.string() + ".partial";
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    // The target's name appears only once the copy is complete, so another reader does not open
    // half a file.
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
        // The entry called name is spared, as the copy below replaces it anyway.
        if (n != name && n.rfind(prefix, 0) == 0 && e.path().extension() == ".mp3") fs::remove(e.path(), ec);
    }
    copyinto(made, cache / name);
}

} // namespace

TrackReport make_track(const std::string& file, const Song& song, const std::string& outdir, const std::string& cache) {
    TrackReport r;
    r.seconds = song.seconds();
    if (song.seconds() <= 0) {
        r.error = "the song is empty";
        return r;
    }
    const std::string name = cachename(file, song);
    const fs::path out = fs::path(outdir) / file;
    std::error_code ec;
    // A cached file was checked when it was made.
    if (!cache.empty() && fs::is_regular_file(fs::path(cache) / name, ec) && copyinto(fs::path(cache) / name, out)) {
        r.fromcache = true;
        return r;
    }
    const StereoLoop loop = render_song(song, kmusicrate);
    // The worse channel decides, since a click on one side is heard just as well.
    r.seam = std::max(seam_ratio(loop.left), seam_ratio(loop.right));
    if (r.seam > kmaxseam) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "the loop's seam is %.1f times sharper than the music", r.seam);
        r.error = buf;
        return r;
    }
    const std::vector<int16_t> pcm = interleave({&loop.left, &loop.right});
    if (!encode_mp3(pcm, kmusicrate, out.string(), &r.error)) return r;
    // The same pcm that went into the encoder is what the file is checked against.
    if (!verify_mp3(out.string(), pcm, kmusicrate, &r.error)) {
        r.error = out.string() + ": " + r.error;
        return r;
    }
    // Comes last, so that a file that failed its check is not kept for later runs.
    if (!cache.empty()) store(cache, file, name, out);
    return r;
}

} // namespace mkaudio
