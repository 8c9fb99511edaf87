#pragma once
#include "engine/fio/fio_skincache.h"
#include "game/game_soundslot.h"

class fio_file;
class fio_resnode;
class snd_manager;
class snd_soundeffect;

// A team's 33 sound effects from the "Sound Effects" node of its skin. The effects belong to the
// sound manager, which gets them back on release. A slot without an effect plays silence.
class game_sounds {
public:
    static constexpr int slotcount = game_soundslot_count;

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
