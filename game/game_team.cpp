/*
 * Holds a team's grids and the resources of its skin, reads skin archives and gives everything
 * back at the end. Loading a skin only replaces the resource tree and the file name; the pictures
 * in use change when applyskintogrids runs afterwards. The grids are owned here, but they and
 * their pieces hold raw pointers to the ball images, which decides the order of release.
 */
#include "game/game_team.h"
#include "engine/fio/fio_file.h"
#include <strings.h>

#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "game/game_ball_images.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_window.h"

game_team::game_team() : guid(plat::create_guid()) {}

game_team::~game_team() { freeall(); }

spr_sprite* game_team::getskinsprite(int slot) const {
    return slot >= 0 && slot < game_skinsprite_count ? sprites_[slot] : nullptr;
}

void game_team::releasesprite(int slot) {
    // A reference to the table's own entry, so that clearing it below empties the slot and not a
    // copy.
    spr_sprite*& s = sprites_[slot];
    if (!s) return;
    spr_manager* spr = game_getengine().spr;
    if (spr)
        spr->deletesprite(s);
    else
        s = nullptr; // the manager has gone and took its sprites with it
}

void game_team::releasesprites(std::initializer_list<int> slots) {
    for (int slot : slots) releasesprite(slot);
}

// Also run by the destructor, which an exception must not leave, so failures are caught and become
// -1. A throw skips the steps that follow it.
int game_team::freeall() {
    // The grids' windows go with the grids or before them, so nothing is taken from them here.
    try {
        releasesprites({0, 1, 2, 3, 4, game_skinsprite_ready, game_skinsprite_begin});
        // The grids go before images_, because they and their players' pieces point to it.
        grids_.clear();
        releasesprites({game_skinsprite_gameover, game_skinsprite_levelcomplete, game_skinsprite_powerupselect,
                        game_skinsprite_fake, game_skinsprite_sparkle});
        if (images_) images_->release();
        images_.reset();
        sounds_.release();
        font_ = nullptr;
        // skin_ holds plain copies of the sprite pointers released above, so it is emptied with
        // them.
        skin_ = game_gridskin();
    } catch (...) {
        uti_log(3, "\ngame_team::freeall: caught exception.");
        return -1;
    }
    return 0;
}

namespace {

bool issprite(const uti_string& name) {
    // The length test comes first, as a shorter name would make the comparison start before the
    // string.
    const int n = name.getlength();
    return n >= 4 && strcasecmp(name.c_str() + n - 4, ".s16") == 0;
}

// Every sprite of the archive and of the packs inside it reads whole, and no directory ends
// early: a skin short of a picture is not played without it. The log names the entry.
bool skinentriesread(fio_file& archive, uti_string& why, int depth = 0) {
    if (archive.iscut()) {
        uti_log(3, "\ngame_team::readskin: %s ends before its last entry.", archive.getname().c_str());
        why = "it ends early";
        return false;
    }
    // The depth is 0 for the skin, 1 for a pack in it and 2 for a pack in that pack. Sprites are
    // checked on all three levels; packs nested deeper are not entered.
    for (int i = 0; i < archive.getentrycount(); ++i) {
        const uti_string& name = archive.getentry(i).name;
        fio_file entry;
        if (entry.open(name, &archive) < 0) continue; // a name given twice: the first is used
        if (issprite(name)) {
            if (spr_checkstream(entry) < 0) {
                why = "it is damaged";
                return false;
            }
        } else if (entry.getentrycount() > 0 && depth < 2 && !skinentriesread(entry, why, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The tree is looked for before the entries are checked, so an archive that is no skin is refused
// without reading every sprite. The reason is written only on failure.
int game_team::readskin(const uti_string& path, fio_file& skin, fio_resnode& tree, uti_string* why) {
    if (skin.open(path, nullptr) < 0) {
        uti_log(3, "\ngame_team::loadskin: cannot open skin %s (%s).", path.c_str(), skin.getproblem().c_str());
        if (why) *why = skin.getproblem();
        return -2;
    }
    fio_file entry;
    if (entry.open(skintree, &skin) < 0) {
        uti_log(3, "\ngame_team::loadskin: skin %s has no %s.", path.c_str(), skintree);
        // In an archive that is cut short the tree may be among what was lost, so that case gets
        // its own reason.
        if (why) *why = skin.iscut() ? "it ends early" : "it is not a skin";
        return -1;
    }
    if (tree.load(entry, false) < 0) {
        uti_log(3, "\ngame_team::loadskin: the resource tree of skin %s cannot be read.", path.c_str());
        if (why) *why = "it is damaged";
        return -1;
    }
    if (uti_string damage; !skinentriesread(skin, damage)) {
        if (why) *why = damage;
        return -1;
    }
    return 0;
}

int game_team::loadskin(const uti_string& path, uti_string* why) {
    // A fresh tree: loading into the old one would merge two skins (or keep half of a damaged
    // one), and the old tree stays the team's until the new one has been read whole.
    auto tree = std::make_unique<fio_resnode>();
    fio_file skin;
    if (const int rc = readskin(path, skin, *tree, why); rc < 0) return rc;
    // The tree and the file name must change together: applyonce opens the archive by skinfile_
    // and looks up its keys in tree_.
    tree_ = std::move(tree);
    skinfile_ = path;
    return 0;
}

int game_team::loadskinordefault(const uti_string& path) {
    const int result = loadskin(path);
    // When the default skin itself has failed there is nothing else to try, so its result is
    // returned.
    if (result >= 0 || path.comparenocase(defaultskin) == 0) return result;
    uti_log(3, "\ngame_team::loadskin: using %s instead.", defaultskin);
    return loadskin(defaultskin);
}

int game_team::destroysystemwindows() {
    scorewindow.reset();
    statwindow.reset();
    gui_manager* gui = game_getengine().gui;
    // The desktop is taken down only if it is still the one installed; one set since then stays.
    if (gamedesktop && gui && gui->getdesktop() == gamedesktop) gui->setdesktop(nullptr);
    gamedesktop = nullptr;
    gui_settintsprite(nullptr, 0, 0);
    if (list_) list_->setsystemwindows(nullptr, nullptr, nullptr, nullptr);
    return 0;
}

game_grid* game_team::addgrid() {
    try {
        // Until push_back succeeds the grid belongs to the local pointer, so an exception deletes
        // it and leaves grids_ as it was.
        auto grid = std::make_unique<game_grid>();
        grid->attach(this);
        if (list_) grid->setsession(list_);
        grids_.push_back(std::move(grid));
    } catch (...) {
        uti_log(3, "\ngame_team::addgrid: caught exception.");
        return nullptr;
    }
    return grids_.back().get();
}

int game_team::removegridat(int index) {
    if (index < 0 || index >= countgrids()) return -1;
    // This destroys the grid and moves the later ones down: after removing index 1 of three, the
    // former grid 2 is grid 1.
    grids_.erase(grids_.begin() + index);
    return 0;
}

void game_team::removegrid(game_grid* grid) {
    // A grid that is not this team's, or null, matches nothing and is ignored.
    for (size_t i = 0; i < grids_.size(); ++i)
        if (grids_[i].get() == grid) {
            removegridat(static_cast<int>(i));
            return;
        }
}

int game_team::countlocalgrids() const {
    int n = 0;
    // The negation yields 0 or 1, so any nonzero remote value counts as one remote grid.
    for (const auto& g : grids_) n += !g->remote;
    return n;
}

game_grid* game_team::getgrid(int index) const {
    return index >= 0 && index < countgrids() ? grids_[static_cast<size_t>(index)].get() : nullptr;
}

void game_team::reportfailure(const uti_string& text) {
    // The text goes in as an argument, not as the format, because it may contain percent signs
    // from a file name.
    uti_log(3, "%s", text.c_str());
    if (list_) list_->gethooks().reportskinfailure(text);
}
