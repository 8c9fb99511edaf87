/*
 * Keeps one shared maker that supplies the progress display for a skin loading.
 */
#include "game/game_skinprogress.h"

namespace {

game_skinprogressmaker& skinprogressmaker() {
    static game_skinprogressmaker m;
    return m;
}

} // namespace

void game_setskinprogressmaker(game_skinprogressmaker m) { skinprogressmaker() = std::move(m); }

std::unique_ptr<game_skinprogress> game_makeskinprogress() {
    std::unique_ptr<game_skinprogress> progress = skinprogressmaker() ? skinprogressmaker()() : nullptr;
    // A maker may also return null; the caller still gets an object.
    return progress ? std::move(progress) : std::make_unique<game_skinprogress>();
}
