#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkaudio {

// The MP3 encoder the data build uses when it is installed.
inline constexpr const char* kencoder = "lame";

bool encoder_installed();
// The encoder's arguments for interleaved 16-bit stereo at `rate` written to `path`: constant
// bit rate, so that the length the player works out from the first frame is the real one.
std::vector<std::string> encoder_arguments(int rate, const std::string& path);
// Encodes the samples into the MP3 file at `path` (written beside it and renamed into
// place). False with the reason when the encoder is missing or fails.
bool encode_mp3(const std::vector<int16_t>& interleaved, int rate, const std::string& path, std::string* error);

} // namespace mkaudio
