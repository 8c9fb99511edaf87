#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkaudio {

// Reads an MP3 file back through the game's own music library, as the game plays it, and
// checks it against the interleaved stereo samples it was encoded from: the rate and the
// channels of its frames, the length the player will work out (it restarts the track by
// it), every sample decoded, and the decoded sound matching the source (once aligned past
// the encoder's delay). False with the reason when anything differs.
bool verify_mp3(const std::string& path, const std::vector<int16_t>& source, int rate, std::string* error);

} // namespace mkaudio
