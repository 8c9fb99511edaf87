// Applying a team's skin to its grids and players, and taking it away again.
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridview.h"
#include "game/game_nextpieceview.h"
#include "game/game_piece.h"
#include "game/game_powerupshop.h"
#include "game/game_skinprogress.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

namespace {

// These match the calls to step(): four for the team (start, explosions, intro, font) and five for
// a grid with one player (shop, view, player and two at the end). Two such grids give 5 * 2 + 4 =
// 14. A step added to the loading needs a change here too.
constexpr int progressperteam = 4;
constexpr int progresspergrid = 5;
constexpr int shopcellmargin = 20; // around the Bomb's picture
constexpr int explosiontransparency = 99;

void skinlogstep(const char* text) { uti_log(6, "\ngame_team::applyskintogrids: %s", text); }

fio_resnode* childnode(const fio_resnode* node, const char* name) {
    // A null node gives null, so lookups can be chained: without "Misc. Resources" the search for
    // "Vert Scrollbars" in it simply finds nothing. A key of the same name is refused before the
    // cast.
    fio_resitem* item = node ? node->findchild(name) : nullptr;
    return item && item->isnode() ? static_cast<fio_resnode*>(item) : nullptr;
}

// A key whose value names something: missing and empty keys are skipped alike.
fio_reskey* filekey(const fio_resnode* node, const char* name) {
    fio_resitem* item = node ? node->findchild(name) : nullptr;
    // The cast below relies on this test, as an item that is not a node is taken to be a key.
    if (!item || item->isnode()) return nullptr;
    auto* key = static_cast<fio_reskey*>(item);
    return key->getvalue().getlength() ? key : nullptr;
}

// Builds the string that the loaders throw and applyonce catches. The format must have exactly one
// %s.
uti_string failure(const char* format, const char* value) {
    uti_string s;
    s.format(format, value);
    return s;
}

} // namespace

// The window packs of the grids' windows, open while the skin is applied.
struct game_team::packs {
    fio_file powerup;
    fio_file main;
    fio_file nextpiece;
};

int game_team::applyskintogrids() {
    std::unique_ptr<game_skinprogress> progress = game_makeskinprogress();
    uti_log(6, "\ngame_team::applyskintogrids: entered function.");
    // Computed once for both tries, since the number of grids does not change between them.
    const int range = progresspergrid * countgrids() + progressperteam;
    progress->setrange(range, "Loading...");
    progress->step();
    uti_string text;
    if (applyonce(*progress, text) == 0) return 0;
    // A skin a player added may be damaged; the game goes on in the one every copy ships.
    if (skinfile_.comparenocase(defaultskin) != 0 && loadskin(defaultskin) == 0) {
        // loadskin has already replaced the tree and the file name, so the team stays on the
        // default skin from here on, even if applying it fails. When the default cannot be loaded,
        // this branch is skipped and the text of the first failure is the one reported.
        uti_log(3, "\ngame_team::applyskintogrids: applying %s instead.", defaultskin);
        progress->setrange(range, "Loading...");
        progress->step();
        if (applyonce(*progress, text) == 0) return 0;
    }
    // A failed try may have set up some grids and not others, so all of them are stripped before
    // the failure is reported.
    unloadskin();
    reportfailure(text);
    if (list_) list_->gethooks().gototitle();
    return -1;
}

// Loads the resources first, then gathers them in skin_, then hands them to the grids. A failure
// anywhere ends the try and is turned into text; nothing is undone here, because the next try and
// the caller's last resort both begin with unloadskin.
int game_team::applyonce(game_skinprogress& progress, uti_string& text) {
    try {
        // Must come first: the loaders below fill images_ and the sprite slots anew, and the grids
        // may still point to what is in them.
        unloadskin();
        skinlogstep("opening skin....");
        fio_file skin;
        if (!tree_ || skin.open(skinfile_, nullptr) < 0) throw failure("cannot open skin file %s.", skinfile_.c_str());
        // Declared after skin so that it is destroyed before it, as the packs are opened with skin
        // as their container. One set serves every grid.
        packs p;
        loadpacks(skin, p);
        loadballimages(skin);
        loadsounds(skin);
        loadexplosions(skin, progress);
        fio_resnode* misc = childnode(tree_.get(), "Misc. Resources");
        loadmisc(misc, skin);
        loadintro(misc, skin, progress);
        skinlogstep("loading fonts....");
        spr_manager* spr = game_getengine().spr;
        font_ = spr ? spr->getdefaultfont() : nullptr;
        progress.step();
        // Copies pointers, so it must follow all picture loaders and the font, and precede
        // setupgrid, which passes skin_ to the views.
        makegridskin();
        fio_resnode* scrollbars = childnode(misc, "Vert Scrollbars");
        for (int i = 0; i < countgrids(); ++i)
            setupgrid(*grids_[static_cast<size_t>(i)], i, p, scrollbars, skin, progress);
        skinlogstep("done!");
        return 0;
    } catch (const uti_string& what) {
        text.format("\nApplySkinToGrid: caught string exception: %s", what.c_str());
    } catch (...) {
        text = "\nApplySkinToGrid: caught unhandled exception!";
    }
    uti_log(3, "%s", text.c_str());
    return -1;
}

void game_team::loadpacks(fio_file& skin, packs& out) {
    safereferenceopen(out.powerup, "Window Resources\\Powerup Window\\WindowPack", tree_.get(), &skin, *cache_);
    safereferenceopen(out.main, "Window Resources\\Main Window\\WindowPack", tree_.get(), &skin, *cache_);
    safereferenceopen(out.nextpiece, "Window Resources\\Next Piece Window\\WindowPack", tree_.get(), &skin, *cache_);
}

void game_team::loadballimages(fio_file& skin) {
    fio_resnode* node = childnode(tree_.get(), "Ball Resources");
    // A skin without this node is accepted and images_ stays null, which setupgrid allows for. A
    // node whose images fail to load throws instead and ends the try.
    if (!node) return;
    skinlogstep("loading ball images....");
    images_ = std::make_unique<game_ball_images>();
    // A team without a list uses high detail. It is set before init and load so that both run with
    // it.
    images_->sethighdetail(!list_ || list_->highdetail());
    if (images_->init(game_getengine().spr) < 0 || images_->load(node, &skin, *cache_) < 0)
        throw failure("the ball images of skin %s cannot be loaded.", skinfile_.c_str());
}

void game_team::loadsounds(fio_file& skin) {
    fio_resnode* node = childnode(tree_.get(), "Sound Effects");
    if (!node) return;
    skinlogstep("loading sfx....");
    snd_manager* snd = game_getengine().snd;
    // A negative volume means none is configured. The manager's current one is then used, rounded
    // to the nearest whole number: 79.6 + 0.5 is cut to 80.
    int volume = list_ ? list_->gethooks().effectvolume() : -1;
    if (volume < 0 && snd) volume = static_cast<int>(snd->getvolume() + 0.5f);
    sounds_.load(snd, node, &skin, *cache_, volume);
}

void game_team::loadexplosions(fio_file& skin, game_skinprogress& progress) {
    fio_resnode* node = childnode(tree_.get(), "Explosion Resources");
    // Ends at once without the node. The names count from 1 and the slots from 0, so "Explo 1"
    // goes to slot 0 and "Explo 5" to slot 4.
    for (int i = 1; i <= explosioncount && node; ++i) {
        const int slot = game_skinsprite_firstexplo + i - 1;
        releasesprite(slot);
        uti_string name;
        name.format("Explo %d", i);
        fio_resitem* item = node->findchild(name);
        uti_log(6, "\ngame_team::applyskintogrids: loading explo sprite %d....", i);
        // Serves only as a test that the item is a key with a value. A picture that is absent or
        // unreadable leaves its slot empty and the loop goes on.
        if (!filekey(node, name.c_str())) continue;
        spr_sprite* s = sprites_[slot] = loadskinsprite(item, SPR_LOAD_3D, &skin, nullptr);
        if (!s) continue;
        s->setblendmode(BLENDMODE_ADD);
        s->settransparency(explosiontransparency);
    }
    // Outside the loop, so the progress moves by one however many explosions the skin has.
    progress.step();
}

void game_team::loadmiscsprite(fio_resnode* misc, const char* key, int slot, int flags, fio_file& skin) {
    // Released before the key is looked up, so a missing key leaves the slot empty and not with an
    // earlier picture. A null misc node has the same effect.
    releasesprite(slot);
    fio_reskey* k = filekey(misc, key);
    if (k) sprites_[slot] = loadskinsprite(k, flags, &skin, nullptr);
}

void game_team::loadmisc(fio_resnode* misc, fio_file& skin) {
    // The flag makes loadskinsprite create a 3D sprite; the pictures loaded with 0 become plain
    // ones.
    loadmiscsprite(misc, "Game Over", game_skinsprite_gameover, SPR_LOAD_3D, skin);
    loadmiscsprite(misc, "Level Complete", game_skinsprite_levelcomplete, 0, skin);
    loadmiscsprite(misc, "Fake", game_skinsprite_fake, 0, skin);
    loadmiscsprite(misc, "Powerup Select", game_skinsprite_powerupselect, 0, skin);
    loadmiscsprite(misc, "Sparkle", game_skinsprite_sparkle, SPR_LOAD_3D, skin);
}

void game_team::loadintro(fio_resnode* misc, fio_file& skin, game_skinprogress& progress) {
    skinlogstep("loading 3,2,1,go sprites....");
    loadmiscsprite(misc, "Ready", game_skinsprite_ready, SPR_LOAD_3D, skin);
    loadmiscsprite(misc, "Begin", game_skinsprite_begin, SPR_LOAD_3D, skin);
    progress.step();
}

void game_team::makegridskin() {
    // Starting from an empty skin keeps explosions from being appended to those of an earlier one.
    skin_ = game_gridskin();
    skin_.images = images_.get();
    skin_.gameover = sprites_[game_skinsprite_gameover];
    skin_.levelcomplete = sprites_[game_skinsprite_levelcomplete];
    skin_.powerupselect = sprites_[game_skinsprite_powerupselect];
    skin_.ready = sprites_[game_skinsprite_ready];
    skin_.begin = sprites_[game_skinsprite_begin];
    skin_.fake = sprites_[game_skinsprite_fake];
    skin_.sparkle = sprites_[game_skinsprite_sparkle];
    // Empty slots are left out, so a position in this list is not a slot number: without "Explo
    // 2", the picture of "Explo 3" is at position 1.
    for (int i = game_skinsprite_firstexplo; i <= game_skinsprite_lastexplo; ++i)
        if (sprites_[i]) skin_.explosions.push_back(sprites_[i]);
    skin_.font = font_;
}

// Gives one grid its shop, view and player windows in the new skin. The raw pointers handed out
// here are taken back by detachskin, so a new one needs its counterpart there.
void game_team::setupgrid(game_grid& grid, int index, packs& p, fio_resnode* scrollbars, fio_file& skin,
                          game_skinprogress& progress) {
    uti_log(6, "\ngame_team::applyskintogrids: setting up grid %d of %d....", index + 1, countgrids());
    game_powerupshop& shop = grid.getshop();
    shop.loadstyle(&p.powerup);
    progress.step();
    game_shopskin shopskin;
    shopskin.images = images_.get();
    // The first powerup's picture sets the cell size for the whole shop: 32 by 32 gives cells of
    // 52 by 52. Without it the cells keep the default size of game_shopskin.
    spr_sprite* bomb = images_ ? images_->getpowerup(game_ballkind_firstpowerup) : nullptr;
    if (bomb) {
        shopskin.cellwidth = bomb->getwidth() + shopcellmargin;
        shopskin.cellheight = bomb->getheight() + shopcellmargin;
    }
    shopskin.scrollbars = scrollbars;
    // The archive is a local of applyonce, so this pointer is good only until that try ends.
    shopskin.archive = &skin;
    shopskin.cache = cache_;
    shop.setskin(shopskin);

    skinlogstep("loading grid window....");
    game_gridview& view = grid.getview();
    view.loadstyle(&p.main);
    progress.step();
    grid.images = images_.get();
    view.setskin(skin_);

    const int players = static_cast<int>(grid.players.size());
    for (int j = 0; j < players; ++j) {
        progress.step();
        uti_log(6, "\ngame_team::applyskintogrids: setting up player %d of %d....", j + 1, players);
        game_gridplayer& player = *grid.players[static_cast<size_t>(j)];
        // A player may have no such window; the pieces still get their images.
        game_nextpieceview* window = player.getnextpieceview();
        if (window) window->loadstyle(&p.nextpiece);
        player.getcurrentpiece().images = images_.get();
        player.getnextpiece().images = images_.get();
        if (window) window->setplayer(player.asowner());
        skinlogstep("done with player.");
    }
    progress.step();
    skinlogstep("setting up fake/sparkle/explo sprites...");
    skinlogstep("applying environment...");
    // Done last, when the grid's shop, view and pieces have their new pictures.
    grid.applyenvironment(false);
    progress.step();
    skinlogstep("done with grid.");
}

// The windows let go first, then every pointer to a picture is cleared, and only then are the
// pictures released; another order would leave grids pointing to deleted sprites. The tree and the
// file name stay, because applyonce loads from them right afterwards. Slots and images that are
// empty are passed over.
int game_team::unloadskin() {
    for (const auto& grid : grids_) {
        grid->getview().releaseskin();
        grid->getshop().releaseskin();
        for (const auto& player : grid->players)
            if (game_nextpieceview* window = player->getnextpieceview()) window->releaseskin();
    }
    detachskin();
    if (images_) images_->release();
    images_.reset();
    releasesprites({game_skinsprite_gameover, 0, 1, 2, 3, 4, game_skinsprite_ready, game_skinsprite_begin,
                    game_skinsprite_sparkle, game_skinsprite_powerupselect, game_skinsprite_levelcomplete,
                    game_skinsprite_fake});
    font_ = nullptr;
    skin_ = game_gridskin();
    return 0;
}

void game_team::detachskin() {
    for (const auto& grid : grids_) {
        // Empty skins replace the ones set by setupgrid, so the views and shops are given null
        // pictures and not stale ones.
        grid->getview().setskin(game_gridskin());
        grid->images = nullptr;
        grid->getshop().setskin(game_shopskin());
        for (const auto& player : grid->players) {
            player->getcurrentpiece().images = nullptr;
            player->getnextpiece().images = nullptr;
        }
    }
}

// The archive names are not used, and the callers here pass null for them.
spr_sprite* game_team::loadskinsprite(fio_resitem* item, int flags, fio_file* container, fio_archivenames*) {
    spr_manager* spr = game_getengine().spr;
    if (!item || !spr) return nullptr;
    fio_file file;
    safereferenceopen(file, item, container, *cache_);
    // A reference that opened nothing counts as no picture, and no sprite is created for it.
    if (!file.isopen()) return nullptr;
    spr_sprite* sprite = (flags & SPR_LOAD_3D) ? spr->newd3dsprite() : spr->newsprite();
    if (sprite && sprite->loadfromresource(file, flags) < 0) {
        uti_log(3, "\ngame_team::loadskinsprite: %s cannot be read.", item->getpath().c_str());
        spr->deletesprite(sprite);
    }
    return sprite;
}
