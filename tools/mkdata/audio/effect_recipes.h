#pragma once
#include <string>

#include "tools/mkdata/audio/signal.h"
#include "tools/mkdata/audio/sound_catalogue.h"

// The recipes behind the catalogue, one file per character. Each returns the raw sound; the
// catalogue finishes it (no DC, faded ends, the common peak).
namespace mkaudio {

// The non-voice game sounds (explosion, drop, rotate, move, chat line).
Signal glossy_effect(SkinSoundId id);
Signal paper_effect(SkinSoundId id);
// A voice cue as a short motif of tones in the skin's character.
Signal cue_tones(SkinStyle style, SkinSoundId id);
// A voice cue spoken, processed to sit in the mix; empty when it cannot be spoken here.
Signal cue_speech(SkinStyle style, SkinSoundId id);
// Why a cue could not be spoken, once one was asked for; empty when all went well.
std::string speech_error();
Signal title_effect(TitleSoundId id);

} // namespace mkaudio
