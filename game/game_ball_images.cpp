/*
 * Loads the ball pictures of a skin and hands them out by ball kind: three sprites (normal,
 * shimmer, explosion) for a ball and a single one for a powerup. init has to come first, as it has
 * the sprite manager create the sprites; load then fills them from resource nodes found by name.
 * loadfromskin opens a skin file and passes its tree on to load. The sprites go back through the
 * same manager on release, so the manager must outlive this object.
 */
#include "game/game_ball_images.h"
#include <algorithm>
#include <utility>
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"

namespace {

// The nodes of the triples, in triple order.
const char* const triplenodes[game_ball_images::triplecount] = {
    "Ball 1", "Ball 2", "Ball 3", "Ball 4", "Ball 5", "Ball 6", "Ball 7", "Wildcard Ball", "Black Ball", "Exit Space",
};

// The powerup nodes in the order they are read, with their kinds. The speed changers have
// pictures too, though no powerup acts for them: a shop offers them and a level may hold them.
const std::pair<const char*, int> powerupnodes[] = {
    {"Powerup - Bomb", 100},          {"Powerup - Score Up", 102},     {"Powerup - Score Down", 103},
    {"Powerup - Shifter Up", 104},    {"Powerup - Shifter Down", 105}, {"Powerup - Shifter Left", 106},
    {"Powerup - Shifter Right", 107}, {"Powerup - Sloth", 109},        {"Powerup - Hyper", 113},
    {"Powerup - Laser", 110},         {"Powerup - Jackhammer", 114},   {"Powerup - Pause", 111},
    {"Powerup - SuperPause", 112},    {"Powerup - Sluggish", 115},     {"Powerup - Locker", 116},
    {"Powerup - Rejector", 117},      {"Powerup - Mutator", 118},      {"Powerup - Creator", 119},
    {"Powerup - Vaporizer", 120},     {"Powerup - Homogenizer", 121},  {"Powerup - Duplicator", 122},
    {"Powerup - Blockerrow", 124},    {"Powerup - Gunk", 101},         {"Powerup - Speeder", 125},
    {"Powerup - Slower", 126},
};

// Places in triplenodes and in triples_, which share one order. The colours take 0 to 6 before
// them, so moving a name in the table means changing these as well.
constexpr int wildcardtriple = 7, blacktriple = 8, exittriple = 9;

// A missing node, a missing child and a child that is itself a node all give null, which the
// callers take as "no picture". The isnode test has to come before the cast.
fio_reskey* keyof(fio_resnode* node, const char* name) {
    fio_resitem* item = node ? node->findchild(name) : nullptr;
    return item && !item->isnode() ? static_cast<fio_reskey*>(item) : nullptr;
}

// Loads the file of a key into the sprite; false when the file cannot be opened or read (a
// reference to a skin that cannot be opened included).
bool loadkey(spr_sprite* sprite, fio_reskey* key, int flags, fio_file* archive, fio_skincache& cache) {
    // A null sprite or an empty key is an ordinary "not loaded" and is not logged.
    if (!sprite || !key || key->getvalue().getlength() == 0) return false;
    fio_file file;
    // A failed open arrives as a thrown text. It is caught here and turned into false so that the
    // caller can still try another picture.
    try {
        safereferenceopen(file, key, archive, cache);
    } catch (const uti_string& text) {
        uti_log(3, "\n%s", text.c_str());
        return false;
    }
    if (!file.isopen() || sprite->loadfromresource(file, flags) < 0) return false;
    sprite->settransparency(100);
    return true;
}

// Tries the ball's own picture, then the fallback. If neither loads, it throws a text naming both,
// which load catches, logs and turns into -1.
void required(spr_sprite* sprite, fio_reskey* own, fio_reskey* fallback, int flags, fio_file* archive,
              fio_skincache& cache) {
    if (loadkey(sprite, own, flags, archive, cache) || loadkey(sprite, fallback, flags, archive, cache)) return;
    uti_string text;
    text.format("Required sprite (%s or %s) cannot be opened!", own ? own->getvalue().c_str() : "",
                fallback ? fallback->getvalue().c_str() : "");
    throw text;
}

} // namespace

game_ball_images::~game_ball_images() { release(); }

void game_ball_images::release() {
    // Without a manager no sprites were made, so there is nothing to hand back.
    if (!manager_) return;
    for (triple& t : triples_)
        for (spr_sprite** s : {&t.normal, &t.shimmer, &t.explo})
            if (*s) manager_->deletesprite(*s);
    for (spr_sprite*& s : powerups_)
        if (s) manager_->deletesprite(s);
}

int game_ball_images::init(spr_manager* manager) {
    // Must run before manager_ is replaced, because the old sprites go back to the manager that
    // made them.
    release();
    manager_ = manager;
    if (!manager_) return -1;
    try {
        for (int i = 0; i < triplecount; ++i) {
            triple& t = triples_[i];
            // The normal picture is always 3D-capable; the other two only on high detail.
            t.normal = manager_->newd3dsprite();
            t.shimmer = highdetail_ ? manager_->newd3dsprite() : manager_->newsprite();
            t.explo = highdetail_ ? manager_->newd3dsprite() : manager_->newsprite();
            // The result tells which triple failed: -2 a colour, -3 the wildcard, -4 the black
            // ball, -5 the exit. Sprites made up to then stay in the members, where release finds
            // them.
            if (t.normal && t.shimmer && t.explo) continue;
            if (i < wildcardtriple) return -2;
            return i == wildcardtriple ? -3 : i == blacktriple ? -4 : -5;
        }
        // These are not checked: loadkey turns down a null sprite, and the powerup then simply has
        // no picture.
        for (int k = 0; k < powerupsprites; ++k) powerups_[k] = manager_->newd3dsprite();
    } catch (...) {
        uti_log(3, "\ngame_ball_images::init: caught exception.");
        return -1;
    }
    return 0;
}

// Returns -2 when the skin cannot be opened and -1 when its contents do not fit. The skin file
// stays open until load returns, since the pictures are read out of it.
int game_ball_images::loadfromskin(const uti_string& skinfile) {
    fio_file skin;
    if (skin.open(skinfile, nullptr) < 0) return -2;
    fio_file tree;
    fio_resnode root;
    if (tree.open("skinedit.tmp", &skin) < 0 || root.load(tree, false) < 0) return -1;
    fio_resitem* node = root.findchild("Ball Resources");
    if (!node || !node->isnode()) return -1;
    return load(static_cast<fio_resnode*>(node), &skin, cache_);
}

// A triple whose node is missing is passed over. A required picture that fails ends the whole
// load, powerups included, and what was loaded before it stays.
int game_ball_images::load(fio_resnode* node, fio_file* archive, fio_skincache& cache) {
    if (!node) return -1;
    try {
        for (int i = 0; i < triplecount; ++i) {
            fio_resitem* child = node->findchild(triplenodes[i]);
            if (child && child->isnode()) loadtriple(static_cast<fio_resnode*>(child), triples_[i], archive, cache);
        }
        loadpowerups(node, archive, cache);
    } catch (const uti_string& text) {
        uti_log(3, "\ngame_ball_images::load: caught exception.");
        uti_log(3, "\n%s", text.c_str()); // which picture is missing
        return -1;
    } catch (...) {
        uti_log(3, "\ngame_ball_images::load: caught exception.");
        return -1;
    }
    return 0;
}

void game_ball_images::loadtriple(fio_resnode* node, triple& t, fio_file* archive, fio_skincache& cache) {
    fio_reskey* normal = keyof(node, "Normal Sprite");
    // Without a named normal picture the whole triple is skipped, its shimmer and explosion
    // pictures too. A picture that is named but cannot be loaded throws instead.
    if (!normal || normal->getvalue().getlength() == 0) return;
    const int flags = highdetail_ ? SPR_LOAD_3D : 0;
    // A ball without its own picture would be drawn as nothing at all: that is a broken skin.
    required(t.normal, normal, normal, SPR_LOAD_3D, archive, cache);
    // A missing shimmer or explosion picture is replaced by the normal one, so after this all
    // three sprites have something to show.
    required(t.shimmer, keyof(node, "Shimmer Sprite"), normal, flags, archive, cache);
    required(t.explo, keyof(node, "Explo Sprite"), normal, flags, archive, cache);
}

void game_ball_images::loadpowerups(fio_resnode* node, fio_file* archive, fio_skincache& cache) {
    // The slot is the distance of the kind from the first powerup kind, not the row in the table,
    // so rows may be reordered freely. A skin without a node for some powerup is accepted.
    for (const auto& [name, kind] : powerupnodes) {
        fio_resitem* child = node->findchild(name);
        if (!child || !child->isnode()) continue;
        // A missing picture leaves the slot without frames: nothing is drawn for it.
        loadkey(powerups_[kind - game_ballkind_firstpowerup], keyof(static_cast<fio_resnode*>(child), "Normal Sprite"),
                SPR_LOAD_3D, archive, cache);
    }
}

// Width and height grow separately: pictures of 40 x 20 and 30 x 50 give 40 x 50, a size no single
// picture need have. Shimmer and explosion pictures are not counted.
uti_point game_ball_images::maxsize() const {
    uti_point size(0, 0);
    auto grow = [&size](const spr_sprite* s) {
        if (!s) return;
        size.x = std::max(size.x, s->getwidth());
        size.y = std::max(size.y, s->getheight());
    };
    for (const triple& t : triples_) grow(t.normal);
    for (const spr_sprite* s : powerups_) grow(s);
    return size;
}

spr_sprite* game_ball_images::getimage(int kind) const {
    // The Wildcard and Blocker powerups show the ball they stand for. They are asked for first so
    // that they win over the range test below.
    if (kind == game_ballkind_pwrwildcard) return triples_[wildcardtriple].normal;
    if (kind == game_ballkind_pwrblocker) return triples_[blacktriple].normal;
    if (kind >= game_ballkind_firstpowerup && kind <= game_ballkind_slower)
        return powerups_[kind - game_ballkind_firstpowerup];
    // Any other kind gets the first powerup's picture, where getpowerup would return null.
    return powerups_[0];
}

const game_ball_images::triple* game_ball_images::gettriple(int kind) const {
    // Colours follow one another from the first one, so the third colour is triple 2.
    if (game_iscolour(kind)) return &triples_[kind - game_ballkind_firstcolour];
    if (kind == game_ballkind_wildcard) return &triples_[wildcardtriple];
    if (kind == game_ballkind_black) return &triples_[blacktriple];
    if (kind == game_ballkind_exit) return &triples_[exittriple];
    // Empty cells and powerups have no triple, so callers must be ready for null.
    return nullptr;
}

spr_sprite* game_ball_images::getpowerup(int kind) const {
    const int slot = kind - game_ballkind_firstpowerup;
    // The slot is tested on both sides, as a kind below the first powerup gives a negative one.
    return slot >= 0 && slot < powerupslots ? powerups_[slot] : nullptr;
}

int game_ball_images::explosionlength(int kind) const {
    const triple* t = gettriple(kind);
    // The length comes from the shimmer sprite's animation. A kind without a triple, or a sprite
    // without frames, counts as 0.
    if (!t || !t->shimmer || t->shimmer->getframecount() == 0) return 0;
    // A negative length is raised to 0, so callers never get less.
    return std::max(t->shimmer->getanimlength(0, -1), 0);
}
