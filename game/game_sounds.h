#pragma once
#include "engine/fio/fio_skincache.h"

class fio_file;
class fio_resnode;
class snd_manager;
class snd_soundeffect;

// The named slots of a team's sound table.
enum game_soundslot : int {
    game_sound_pieceexplo = 1,
    game_sound_piecedrop = 2,
    game_sound_piecerotate = 3,
    game_sound_piecehorzmove = 4,
    game_sound_cannotafford = 5, // never loaded
    game_sound_placed = 6,
    game_sound_diffused = 7,
    game_sound_activated = 8,
    game_sound_decoy = 9,
    game_sound_ready = 10,
    game_sound_begin = 11,
    game_sound_engaged = 12,
    game_sound_cancelled = 13,
    game_sound_paused = 14,
    game_sound_gameover = 15,
    game_sound_speedincreased = 16,
    game_sound_speeddecreased = 17,
    game_sound_firstchain = 18, // 18..22, never loaded
    game_sound_lastchain = 22,
    game_sound_gamecomplete = 23,
    game_sound_resumed = 24, // never loaded
    game_sound_chatline = 25,
};

// A team's 33 sound effects from the "Sound Effects" node of its skin. The effects belong to the
// sound manager, which gets them back on release. A slot without an effect plays silence.
class game_sounds {
public:
    static constexpr int slotcount = 33;

    game_sounds() = default;
    ~game_sounds();
    game_sounds(const game_sounds&) = delete;
    game_sounds& operator=(const game_sounds&) = delete;

    // Loads the slots whose keys the node has (a missing key or file leaves its slot empty),
    // then sets the sound manager to the configured effect volume.
    void load(snd_manager* manager, fio_resnode* node, fio_file* archive, fio_skincache& cache, int effectvolume);
    // Plays a slot's effect: its play result, 0 for an empty slot; -1 outside 0..32 (logged).
    int play(int slot);
    void release();

    snd_soundeffect* getslot(int slot) const { return slot >= 0 && slot < slotcount ? slots_[slot] : nullptr; }

private:
    snd_manager* manager_ = nullptr;
    snd_soundeffect* slots_[slotcount] = {};
};
