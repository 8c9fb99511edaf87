#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/signal.h"

// Every sound effect the game plays, synthesised on request. Skins store the game sounds in
// their "Sound Effects" node (key "Sound Effects\<key>", value the archive entry name); the
// title archive stores the interface sounds by their file names.
namespace mkaudio {

// The two shipped skins give the same sounds each a character of its own.
enum class SkinStyle {
    glossy, // "default.skn": bright, synthetic, glassy
    paper,  // "paper.skn": soft taps of paper and wood
};

enum class SkinSoundId {
    piece_explo,
    piece_drop,
    piece_rotate,
    piece_horz_move,
    voice_placed,
    voice_diffused,
    voice_activated,
    voice_decoy,
    voice_ready,
    voice_begin,
    voice_engaged,
    voice_cancelled,
    voice_paused,
    voice_game_over,
    voice_speed_increased,
    voice_speed_decreased,
    voice_game_complete,
    chat_line,
};

struct SkinSound {
    SkinSoundId id;
    const char* key;   // under "Sound Effects\", as the game looks it up: "Piece Explo"
    const char* entry; // a name for its archive entry: "piece_explo.wav"
    bool voice;        // a spoken cue
};
// The 18 skin sounds, in the order of the game's sound slots.
const std::vector<SkinSound>& skin_sounds();
enum class TitleSoundId { window_slide, button_click, button_hover };
struct TitleSound {
    TitleSoundId id;
    const char* name; // its entry in the title archive
};
// The interface sounds of the title archive: the window slide, the button click and the
// fancy-button hover ("window_incoming_swish.wav", "computer_beep.wav", "computer_beep_short.wav").
const std::vector<TitleSound>& title_sounds();

// Where the voice cues come from: words spoken by espeak-ng when it is installed (tones of
// the same cue otherwise), or always the tones.
enum class VoiceSource { speech_when_installed, tones };
// True when the spoken cues can be made here.
bool speech_installed();

// The samples (mono, 44,100 Hz) of a skin sound by its key; empty for a key not in the table.
Signal skin_sound(SkinStyle style, std::string_view key, VoiceSource voices = VoiceSource::speech_when_installed);
// An interface sound by its file name; empty for a name not in the table.
Signal title_sound(std::string_view name);

// The same as the bytes of a WAVE file (16-bit PCM); empty for a name not in the tables.
mtools::Bytes skin_sound_wave(SkinStyle style, std::string_view key,
                              VoiceSource voices = VoiceSource::speech_when_installed);
mtools::Bytes title_sound_wave(std::string_view name);

// Sample rate of every effect.
inline constexpr int keffectrate = 44100;

} // namespace mkaudio
