#include "tools/mkdata/audio/track_builder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/mkdata/audio/lame_encoder.h"
#include "tools/mkdata/audio/listen_checks.h"
#include "tools/mkdata/audio/mp3_check.h"
#include "tools/mkdata/audio/song_renderer.h"
#include "tools/mkdata/audio/wave_writer.h"

namespace fs = std::filesystem;

namespace mkaudio {

namespace {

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

} // namespace

TrackReport make_track(const std::string& file, const Song& song, const std::string& outdir, const std::string& cache) {
    TrackReport r;
    const StereoLoop loop = render_song(song, kmusicrate);
    if (loop.size() == 0) {
        r.error = "the song is empty";
        return r;
    }
    r.seconds = loop.left.duration();
    r.seam = std::max(seam_ratio(loop.left), seam_ratio(loop.right));
    if (r.seam > kmaxseam) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "the loop's seam is %.1f times sharper than the music", r.seam);
        r.error = buf;
        return r;
    }
    const std::vector<int16_t> pcm = interleave({&loop.left, &loop.right});
    const std::string name = cachename(file, pcm);
    const fs::path out = fs::path(outdir) / file;
    std::error_code ec;
    // A cached file was checked when it was made.
    if (!cache.empty() && fs::is_regular_file(fs::path(cache) / name, ec) && copyinto(fs::path(cache) / name, out)) {
        r.fromcache = true;
        return r;
    }
    if (!encode_mp3(pcm, kmusicrate, out.string(), &r.error)) return r;
    if (!verify_mp3(out.string(), pcm, kmusicrate, &r.error)) {
        r.error = out.string() + ": " + r.error;
        return r;
    }
    if (!cache.empty()) store(cache, file, name, out);
    return r;
}

} // namespace mkaudio
