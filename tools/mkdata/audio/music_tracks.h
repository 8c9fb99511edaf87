#pragma once
#include <vector>

#include "tools/mkdata/audio/song.h"

namespace mkaudio {

enum class TrackId { title, endgame, cascade, drift, overdrive };

struct Track {
    TrackId id;
    const char* file; // in the game's working directory
};

// The game's music: "title.mp3" and "endgame.mp3", played by name, and the in-game tracks,
// of which the game picks one at random from the "*.mp3" files beside it.
const std::vector<Track>& music_tracks();
Song compose(TrackId id);

} // namespace mkaudio
