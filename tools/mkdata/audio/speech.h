#pragma once
#include <string>
#include <vector>

#include "tools/mkdata/audio/signal.h"

namespace mkaudio {

// A line for espeak-ng: its voice, words per minute, pitch (0..99) and the words.
struct SpeechLine {
    std::string voice;
    int speed = 150;
    int pitch = 50;
    std::string text;
};

// The program that speaks.
inline constexpr const char* kspeaker = "espeak-ng";

// Speaks every line, a few at a time, each into a temporary file under $TMPDIR that is read
// back and removed. An entry is empty where the line could not be spoken; `error` then says why.
std::vector<Signal> speak(const std::vector<SpeechLine>& lines, std::string* error);

} // namespace mkaudio
