/*
 * Turns a sound's key or file name into finished samples or WAVE bytes. A lookup in one of two
 * fixed tables gives the id, the id picks a recipe or a spoken cue, finish_effect then works on
 * the result in place, and the wave variants encode it. An unknown name travels through as an
 * empty Signal and comes out as empty bytes.
 */
#include "tools/mkdata/audio/sound_catalogue.h"

#include "tools/mkdata/audio/child_process.h"
#include "tools/mkdata/audio/effect_recipes.h"
#include "tools/mkdata/audio/speech.h"
#include "tools/mkdata/audio/synth.h"
#include "tools/mkdata/audio/wave_writer.h"

namespace mkaudio {

namespace {

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// after the call; null means that no key matched.
const SkinSound* findskin(std::string_view key) {
    for (const SkinSound& s : skin_sounds())
        if (key == s.key) return &s;
    return nullptr;
}

const TitleSound* findtitle(std::string_view name) {
    for (const TitleSound& s : title_sounds())
        if (name == s.name) return &s;
    return nullptr;
}

} // namespace

const std::vector<SkinSound>& skin_sounds() {
    using enum SkinSoundId;
    // The last field decides the route in skin_sound: false leads to the style's effect recipe,
    // true to speech or tones.
    static const std::vector<SkinSound> table = {
        {piece_explo, "Piece Explo", "piece_explo.wav", false},
        {piece_drop, "Piece Drop", "piece_drop.wav", false},
        {piece_rotate, "Piece Rotate", "piece_rotate.wav", false},
        {piece_horz_move, "Piece Horz Move", "piece_horz_move.wav", false},
        {voice_placed, "Voice: Placed", "voice_placed.wav", true},
        {voice_diffused, "Voice: Diffused", "voice_diffused.wav", true},
        {voice_activated, "Voice: Activated", "voice_activated.wav", true},
        {voice_decoy, "Voice: Decoy", "voice_decoy.wav", true},
        {voice_ready, "Voice: Ready", "voice_ready.wav", true},
        {voice_begin, "Voice: Begin", "voice_begin.wav", true},
        {voice_engaged, "Voice: Engaged", "voice_engaged.wav", true},
        {voice_cancelled, "Voice: Cancelled", "voice_cancelled.wav", true},
        {voice_paused, "Voice: Paused", "voice_paused.wav", true},
        {voice_game_over, "Voice: Game Over", "voice_game_over.wav", true},
        {voice_speed_increased, "Voice: Speed Increased", "voice_speed_increased.wav", true},
        {voice_speed_decreased, "Voice: Speed Decreased", "voice_speed_decreased.wav", true},
        {voice_game_complete, "Voice: Game Complete", "voice_game_complete.wav", true},
        {chat_line, "Chat Line", "chat_line.wav", false},
    };
    return table;
}

const std::vector<TitleSound>& title_sounds() {
    static const std::vector<TitleSound> table = {
        {TitleSoundId::window_slide, "window_incoming_swish.wav"},
        {TitleSoundId::button_click, "computer_beep.wav"},
        {TitleSoundId::button_hover, "computer_beep_short.wav"},
    };
    return table;
}

// skin_sound does not consult this: it tries the speech and goes by whether samples came back.
bool speech_installed() { return on_path(kspeaker); }

Signal skin_sound(SkinStyle style, std::string_view key, VoiceSource voices) {
    const SkinSound* sound = findskin(key);
    if (!sound) return {};
    Signal s;
    if (!sound->voice)
        s = style == SkinStyle::glossy ? glossy_effect(sound->id) : paper_effect(sound->id);
    else if (voices == VoiceSource::speech_when_installed)
        s = cue_speech(style, sound->id);
    // A voice cue arrives here empty in two cases: tones were asked for, so nothing was made
    // above, or cue_speech gave no samples. The tones use the same id, so the cue keeps its
    // meaning.
    if (s.empty()) s = cue_tones(style, sound->id);
    finish_effect(s);
    return s;
}

Signal title_sound(std::string_view name) {
    const TitleSound* sound = findtitle(name);
    if (!sound) return {};
    Signal s = title_effect(sound->id);
    finish_effect(s);
    return s;
}

mtools::Bytes skin_sound_wave(SkinStyle style, std::string_view key, VoiceSource voices) {
    Signal s = skin_sound(style, key, voices);
    // Empty samples skip the encoder, so an unknown key yields zero bytes and not a WAVE header
    // without sound.
    return s.empty() ? mtools::Bytes() : wave_bytes(s);
}

mtools::Bytes title_sound_wave(std::string_view name) {
    Signal s = title_sound(name);
    return s.empty() ? mtools::Bytes() : wave_bytes(s);
}

} // namespace mkaudio
