#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>
#include "engine/fio/fio_resnode.h"
#include "engine/fio/fio_skincache.h"
#include "engine/uti/uti_string.h"
#include "game/game_gridskin.h"
#include "game/game_sounds.h"
#include "platform/core/guid.h"

class fio_file;
class fio_resitem;
class fio_archivenames;
class game_ball_images;
class game_grid;
class game_skinprogress;
class game_teamlist;
class gui_window;
class spr_font;
class spr_sprite;

// The pictures a team takes from its skin, by their place in the team's table.
enum game_skinsprite : int {
    game_skinsprite_firstexplo = 0, // "Explo 1" .. "Explo 5"
    game_skinsprite_lastexplo = 4,
    game_skinsprite_sparkle = 5,
    game_skinsprite_fake = 6,
    game_skinsprite_gameover = 7,
    game_skinsprite_levelcomplete = 8,
    game_skinsprite_powerupselect = 9,
    game_skinsprite_ready = 10,
    game_skinsprite_begin = 11,
    game_skinsprite_count = 12, // slot 12 is the font, kept apart
};

// The grids that play together and everything their skin provides: the sound table, the ball
// images, the effect and overlay pictures, the window packs of its grids' windows and the font.
// A skin is an archive holding the resource tree "skinedit.tmp"; the team reads the tree once
// (loadskin) and applies it to every grid and player (applyskintogrids).
//
// Every picture belongs to the sprite manager and every sound to the sound manager; the team
// gives them back when the skin goes, and before that takes them from everything that shows
// them, so that no grid, piece or window keeps one that is gone.
class game_team {
public:
    static constexpr int explosioncount = 5;
    static constexpr const char* defaultskin = "default.skn";
    static constexpr const char* skintree = "skinedit.tmp";

    game_team();
    ~game_team();
    game_team(const game_team&) = delete;
    game_team& operator=(const game_team&) = delete;

    plat::Guid guid;
    uti_string name;
    int32_t rank = 0;        // 1-based place among the teams; 0 until ranked
    int32_t scoringmode = 1; // 1: the total is the sum of its players' scores; else it stays
    int32_t total = 0;
    int32_t ranked = 0; // work flag of the ranking
    uint8_t remote = 0;
    uint8_t ready = 0;
    // The score and statistics windows (owned) and the game desktop (the GUI manager's), on the
    // first team only.
    std::unique_ptr<gui_window> scorewindow;
    std::unique_ptr<gui_window> statwindow;
    gui_window* gamedesktop = nullptr;

    // The team list the team belongs to (null on its own): its grids play in that game.
    void setlist(game_teamlist* list) { list_ = list; }
    game_teamlist* getlist() const { return list_; }

    // The pictures, font and explosions its grids show; empty until a skin is applied.
    const game_gridskin& getskin() const { return skin_; }
    spr_sprite* getskinsprite(int slot) const;
    game_sounds& getsounds() { return sounds_; }
    game_ball_images* getballimages() const { return images_.get(); }
    fio_resnode* getskintree() const { return tree_.get(); }
    // Skins the team's skin refers to ("~REF:"), opened on first use.
    fio_skincache& getcache() { return *cache_; }
    void setcache(fio_skincache* cache) { cache_ = cache ? cache : &owncache_; }

    // Every skin picture and grid goes: 0, or -1 when releasing failed (logged).
    int freeall();
    // Reads the skin's tree: 0; -2 the archive cannot be opened, -1 its tree cannot be read,
    // with why for people when asked ("it does not exist", "it ends early", "it is damaged": its
    // tree, a sprite or a pack in it does not read whole; the log names the entry). On
    // failure the team keeps the skin it had (tree and file name).
    int loadskin(const uti_string& path, uti_string* why = nullptr);
    // The one reading of a skin: its archive opened into skin and its tree read into tree, with
    // the same results and reasons as loadskin.
    static int readskin(const uti_string& path, fio_file& skin, fio_resnode& tree, uti_string* why = nullptr);
    // loadskin, and when that fails (logged) the default skin.
    int loadskinordefault(const uti_string& path);
    // Loads the skin into every grid and player: 0, or -1 after a failure that was reported.
    // A skin that cannot be applied is reported and the default skin applied in its place.
    int applyskintogrids();
    // Takes the skin from the grids and their windows, then gives its pictures back. 0.
    int unloadskin();
    // On the first team: the score and statistics windows and the game desktop from the skin,
    // the desktop installed with the skin's tint: 0; -1 after a failure that was reported (the
    // game goes back to the title screen).
    int CreateSystemWindows();
    // Deletes the score and statistics windows and the game desktop. 0.
    int destroysystemwindows();
    // A picture of the skin through its key (a "~REF:" one through the cache), 3D-capable with
    // SPR_LOAD_3D in flags; null when the key names nothing or its picture cannot be read
    // (logged). A reference that cannot be followed throws the engine's string, as every
    // reference of the skin does while it is applied.
    spr_sprite* loadskinsprite(fio_resitem* item, int flags, fio_file* container, fio_archivenames* names);

    // A new grid of this team (in its team list's game); null when it cannot be made.
    game_grid* addgrid();
    int removegridat(int index);
    void removegrid(game_grid* grid);
    int countgrids() const { return static_cast<int>(grids_.size()); }
    int countlocalgrids() const;
    game_grid* getgrid(int index) const;
    const std::vector<std::unique_ptr<game_grid>>& getgrids() const { return grids_; }
    uti_string getname() const { return name; }
    uti_string getskinfile() const { return skinfile_; }

private:
    struct packs;
    // One try at applying the skin file: 0, or -1 with the failure's text.
    int applyonce(game_skinprogress& progress, uti_string& text);
    void loadpacks(fio_file& skin, packs& out);
    void loadballimages(fio_file& skin);
    void loadsounds(fio_file& skin);
    void loadexplosions(fio_file& skin, game_skinprogress& progress);
    void loadmisc(fio_resnode* misc, fio_file& skin);
    void loadintro(fio_resnode* misc, fio_file& skin, game_skinprogress& progress);
    void loadmiscsprite(fio_resnode* misc, const char* key, int slot, int flags, fio_file& skin);
    void makegridskin();
    void setupgrid(game_grid& grid, int index, packs& p, fio_resnode* scrollbars, fio_file& skin,
                   game_skinprogress& progress);
    void releasesprite(int slot);
    void releasesprites(std::initializer_list<int> slots);
    // Takes the skin's pictures from every grid, piece and window that shows them.
    void detachskin();
    void reportfailure(const uti_string& text);

    game_teamlist* list_ = nullptr;
    game_sounds sounds_;
    spr_sprite* sprites_[game_skinsprite_count] = {};
    spr_font* font_ = nullptr; // the sprite manager's, not released
    game_gridskin skin_;
    std::vector<std::unique_ptr<game_grid>> grids_;
    std::unique_ptr<fio_resnode> tree_;
    std::unique_ptr<game_ball_images> images_;
    uti_string skinfile_;
    fio_skincache owncache_;
    fio_skincache* cache_ = &owncache_;
};
