#pragma once
#include <string>

#include "tools/mkdata/audio/song.h"

namespace mkaudio {

// Sample rate of the music files.
inline constexpr int kmusicrate = 44100;

struct TrackReport {
    double seconds = 0;     // of one round
    double seam = 0;        // the worse channel's seam_ratio (when it was rendered)
    bool fromcache = false; // copied from the cache instead of encoded
    std::string error;      // empty when the track was made and checked
};

// Makes one music file: renders the song, encodes it with lame into `outdir`/`file` and
// reads it back through the music library. With a cache folder (empty: none), a track made
// before from the same song by the same synthesis code and encoder settings is copied from
// there instead, and a fresh one is kept there after its check. Tracks may be made side by
// side on several threads.
TrackReport make_track(const std::string& file, const Song& song, const std::string& outdir, const std::string& cache);

} // namespace mkaudio
