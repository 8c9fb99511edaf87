/*
 * Loads a skin's sound effects into numbered slots and plays them by slot. load drops the old
 * effects, then walks a table that ties each slot to a resource name. A sound that is absent or
 * cannot be opened leaves its slot null, and play passes over a null slot in silence. The manager
 * given to load is kept, because release deletes the effects through it.
 */
#include "game/game_sounds.h"
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/uti/uti_log.h"

namespace {

struct slotkey {
    int slot;
    const char* key;
    int group;
    int copies;
};

const slotkey slotkeys[] = {
    {game_soundslot_pieceexplo, "Piece Explo", 0, 30},
    {game_soundslot_piecedrop, "Piece Drop", 0, 4},
    {game_soundslot_piecerotate, "Piece Rotate", 0, 4},
    {game_soundslot_piecehorzmove, "Piece Horz Move", 0, 4},
    {game_soundslot_placed, "Voice: Placed", 1, 2},
    {game_soundslot_diffused, "Voice: Diffused", 1, 2},
    {game_soundslot_activated, "Voice: Activated", 1, 2},
    {game_soundslot_decoy, "Voice: Decoy", 1, 2},
    {game_soundslot_ready, "Voice: Ready", 1, 2},
    {game_soundslot_begin, "Voice: Begin", 1, 2},
    {game_soundslot_engaged, "Voice: Engaged", 1, 2},
    {game_soundslot_cancelled, "Voice: Cancelled", 1, 2},
    {game_soundslot_paused, "Voice: Paused", 1, 2},
    {game_soundslot_gameover, "Voice: Game Over", 1, 2},
    {game_soundslot_speedincreased, "Voice: Speed Increased", 1, 2},
    {game_soundslot_speeddecreased, "Voice: Speed Decreased", 1, 2},
    {game_soundslot_gamecomplete, "Voice: Game Complete", 1, 2},
    {game_soundslot_chatline, "Chat Line", 0, 2},
};

} // namespace

game_sounds::~game_sounds() { release(); }

void game_sounds::load(snd_manager* manager, fio_resnode* node, fio_file* archive, fio_skincache& cache,
                       int effectvolume) {
    // This must come before manager_ is replaced: the old effects are deleted through the manager
    // that loaded them.
    release();
    manager_ = manager;
    if (!manager_ || !node) return;
    for (const slotkey& k : slotkeys) {
        fio_resitem* item = node->findchild(k.key);
        if (!item || item->isnode()) continue;
        fio_file file;
        // A reference that cannot be followed is thrown as text; it costs this one sound, and the
        // loop goes on.
        try {
            safereferenceopen(file, item, archive, cache);
        } catch (const uti_string& text) {
            uti_log(3, "\n%s", text.c_str());
            continue;
        }
        if (file.isopen()) slots_[k.slot] = manager_->loadsound(&file, k.copies, k.group);
    }
    manager_->setvolume(effectvolume);
}

// Returns -1 only for a slot out of range; an empty slot gives 0.
int game_sounds::play(int slot) {
    if (slot < 0 || slot >= slotcount) {
        uti_log(3, "\nGAME WARNING: Invalid sound index: %d", slot);
        return -1;
    }
    return slots_[slot] ? slots_[slot]->play() : 0;
}

void game_sounds::release() {
    for (snd_soundeffect*& s : slots_) {
        if (s && manager_) manager_->deletesound(s);
        // Cleared so that a second release, as by the destructor, deletes nothing twice.
        s = nullptr;
    }
}
