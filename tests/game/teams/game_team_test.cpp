// A team's skin: read, applied to every grid, player and window, left out in parts, damaged,
// referred to from another skin, and taken away again.
#include "engine/snd/snd_soundeffect.h"
#include "engine/spr/spr_sprite.h"
#include "game/game_ball_images.h"
#include "game/game_soundslot.h"
#include "team_fixture.h"

namespace {

using namespace team_test;

// Gives each test a team in the list, and hooks that record what the team reports. The list owns
// the team, so after list.clear() the pointer is dead until addteam() sets it again; tests that
// run several cases do so at the start of each.
class GameTeam : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        team = list.addteam();
        list.sethooks(&hooks);
    }
    // Saves the skin as the file and loads it into the team.
    void useskin(skinbuilder& skin, const std::string& file) {
        // A failed ASSERT here leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(skin.save(file));
        ASSERT_EQ(team->loadskin(file.c_str()), 0);
    }
    game_team* team = nullptr;
};

TEST_F(GameTeam, ACompleteSkinReachesEveryGridPlayerAndWindow) {
    skinbuilder skin;
    fullskin(skin, "s");
    useskin(skin, "s.skn");
    game_grid& grid = addgrid(*team);
    game_player& player = *static_cast<game_player*>(grid.players[0].get());
    // Cleared so that the check further down proves that applying the skin links the window to its
    // player.
    nextpiece(grid).player = nullptr;
    ASSERT_EQ(team->applyskintogrids(), 0);

    EXPECT_EQ(progress.bars, 1);
    EXPECT_EQ(progress.range, 9);
    // 4 for the skin itself, 4 for the grid and 1 for its player; the cases in the next test
    // separate these.
    EXPECT_EQ(progress.steps, 9);
    EXPECT_EQ(progress.caption, "Loading...");
    // Each window takes the style of its own pack.
    EXPECT_EQ(view(grid).styles, std::vector<std::string>{"s:Main Window"});
    EXPECT_EQ(shop(grid).styles, std::vector<std::string>{"s:Powerup Window"});
    EXPECT_EQ(nextpiece(grid).styles, std::vector<std::string>{"s:Next Piece Window"});
    EXPECT_EQ(nextpiece(grid).player, &player);

    const game_gridskin& gs = view(grid).skin;
    ASSERT_NE(gs.images, nullptr);
    // One set of ball images is shared by pointer: the team, the view's skin, the grid and both of
    // the player's pieces hold the same one. Unloading therefore has to clear each of these
    // places.
    EXPECT_EQ(gs.images, team->getballimages());
    EXPECT_EQ(grid.images, gs.images);
    EXPECT_EQ(player.currentpiece.images, gs.images);
    EXPECT_EQ(player.nextpiece.images, gs.images);
    for (spr_sprite* s : {gs.gameover, gs.levelcomplete, gs.powerupselect, gs.ready, gs.begin, gs.fake, gs.sparkle})
        ASSERT_NE(s, nullptr);
    EXPECT_EQ(gs.gameover->getwidth(), 100);
    EXPECT_EQ(gs.fake->getwidth(), 16);
    EXPECT_EQ(gs.font, spr->getdefaultfont());
    ASSERT_EQ(gs.explosions.size(), 5u);
    // The five pictures sit in consecutive slots from game_skinsprite_firstexplo. Their widths run
    // from 11 to 15, so a swapped pair would show.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gs.explosions[i], team->getskinsprite(game_skinsprite_firstexplo + i));
        EXPECT_EQ(gs.explosions[i]->getwidth(), 11 + i);
        EXPECT_EQ(gs.explosions[i]->getblendmode(), BLENDMODE_ADD);
        EXPECT_EQ(gs.explosions[i]->gettransparency(), 99);
    }
    // The shop's cells are the Bomb's picture and 20 pixels; its scroll bar gets the node.
    const game_shopskin& ss = shop(grid).skin;
    EXPECT_EQ(ss.images, gs.images);
    EXPECT_EQ(ss.cellwidth, 16 + 20);
    EXPECT_EQ(ss.cellheight, 16 + 20);
    ASSERT_NE(ss.scrollbars, nullptr);
    EXPECT_NE(ss.scrollbars->findchild("Slider"), nullptr);
    // The sounds the skin names, and the grid set up for a game.
    EXPECT_NE(team->getsounds().getslot(game_soundslot_paused), nullptr);
    EXPECT_NE(team->getsounds().getslot(game_soundslot_piecedrop), nullptr);
    EXPECT_EQ(team->getsounds().getslot(game_soundslot_begin), nullptr);
    EXPECT_EQ(view(grid).environments, 1);
    EXPECT_EQ(grid.getcolumns(), 6);

    // The log follows the steps in their order.
    const char* steps[] = {"entered function.",
                           "opening skin....",
                           "loading ball images....",
                           "loading sfx....",
                           "loading explo sprite 1....",
                           "loading explo sprite 5....",
                           "loading 3,2,1,go sprites....",
                           "loading fonts....",
                           "setting up grid 1 of 1....",
                           "loading grid window....",
                           "setting up player 1 of 1....",
                           "done with player.",
                           "setting up fake/sparkle/explo sprites...",
                           "applying environment...",
                           "done with grid.",
                           "done!"};
    // Each search starts where the last step was found, so the steps must appear in this order,
    // though other lines may stand between them.
    size_t at = 0;
    for (const char* s : steps) {
        const size_t found = logtext().find(std::string("\ngame_team::applyskintogrids: ") + s, at);
        ASSERT_NE(found, std::string::npos) << s;
        at = found;
    }
}

// The range is 4 + 5 for each grid, which fits grids of one player. The steps taken are 4 + 4 for
// each grid + 1 for each player: three grids with four players give a range of 19 but 4 + 12 + 4 =
// 20 steps.
TEST_F(GameTeam, TheProgressBarTakesFiveStepsAGridAndOneAPlayer) {
    skinbuilder skin;
    fullskin(skin, "s");
    ASSERT_TRUE(skin.save("s.skn"));
    const struct {
        std::vector<int> players; // per grid
        int range, steps;
    } cases[] = {
        {{1}, 9, 9},
        {{1, 1}, 14, 14},
        {{2, 1, 1}, 19, 20}, // more players than grids: the window keeps its bar at the end
        {{}, 4, 4},
    };
    for (const auto& c : cases) {
        list.clear();
        team = list.addteam();
        ASSERT_EQ(team->loadskin("s.skn"), 0);
        for (int n : c.players) addgrid(*team, n);
        // Counts start afresh for each case, so that the steps are those of one apply.
        progress = progresscount();
        ASSERT_EQ(team->applyskintogrids(), 0);
        EXPECT_EQ(progress.range, c.range) << c.players.size();
        EXPECT_EQ(progress.steps, c.steps) << c.players.size();
    }
}

TEST_F(GameTeam, ASkinWithoutOptionalPartsStillAppliesAndShowsNothingForThem) {
    skinbuilder skin;
    fullskin(skin, "bare", part_balls | part_packs);
    useskin(skin, "bare.skn");
    game_grid& grid = addgrid(*team);
    ASSERT_EQ(team->applyskintogrids(), 0);
    const game_gridskin& gs = view(grid).skin;
    EXPECT_NE(gs.images, nullptr);
    // Missing explosions give an empty list, not five null pictures, so code that reads the skin
    // cannot count on five entries; the other pictures are null one by one.
    EXPECT_TRUE(gs.explosions.empty());
    for (spr_sprite* s : {gs.gameover, gs.levelcomplete, gs.powerupselect, gs.ready, gs.begin, gs.fake, gs.sparkle})
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(shop(grid).skin.scrollbars, nullptr);
    for (int slot = 0; slot < game_sounds::slotcount; ++slot)
        EXPECT_EQ(team->getsounds().getslot(slot), nullptr) << slot;
    // The steps are taken for absent parts too, so the bar still reaches its end.
    EXPECT_EQ(progress.steps, 9);
    EXPECT_TRUE(hooks.failures.empty());
}

TEST_F(GameTeam, ASkinWithoutBallResourcesGivesTheGridsNoImages) {
    skinbuilder skin;
    fullskin(skin, "noballs", part_all & ~part_balls);
    useskin(skin, "noballs.skn");
    game_grid& grid = addgrid(*team);
    ASSERT_EQ(team->applyskintogrids(), 0);
    EXPECT_EQ(team->getballimages(), nullptr);
    EXPECT_EQ(view(grid).skin.images, nullptr);
    // Without ball images there is no Bomb picture to measure, and the cell is 0 wide rather than
    // the bare 20 pixels added to it.
    EXPECT_EQ(shop(grid).skin.cellwidth, 0);
    EXPECT_EQ(view(grid).skin.explosions.size(), 5u);
}

TEST_F(GameTeam, LoadingASkinReplacesTheTreeAndAFailureKeepsTheOneBefore) {
    skinbuilder a;
    fullskin(a, "a");
    a.key("General Info", "Only In A", "1", 1);
    ASSERT_TRUE(a.save("a.skn"));
    skinbuilder b;
    fullskin(b, "b");
    ASSERT_TRUE(b.save("b.skn"));
    ASSERT_EQ(team->loadskin("a.skn"), 0);
    ASSERT_NE(team->getskintree()->findpath("General Info\\Only In A"), nullptr);
    // A second skin does not merge into the first.
    ASSERT_EQ(team->loadskin("b.skn"), 0);
    EXPECT_EQ(team->getskintree()->findpath("General Info\\Only In A"), nullptr);
    EXPECT_STREQ(team->getskinfile().c_str(), "b.skn");

    // An archive without a tree, one whose tree breaks off, and a file that is no archive.
    mtools::ArchiveWriter notree;
    notree.add("other.txt", "x");
    ASSERT_TRUE(notree.save("notree.skn"));
    mtools::ArchiveWriter cut;
    // The length is given because the text holds zero bytes; built from the literal alone, the
    // string would end at the first of them.
    cut.add("skinedit.tmp", std::string("\x63\0\0\0\x04\0\0\0Root\x01\0\0\0", 16));
    ASSERT_TRUE(cut.save("cut.skn"));
    ASSERT_TRUE(mtools::write_file_atomically("junk.skn", mtools::Bytes(100, 7)));
    // The same pointer is expected after each failure: a failed load must not replace or rebuild
    // the tree, even where the archive opened and its tree began to read.
    const fio_resnode* before = team->getskintree();
    const struct {
        const char* file;
        int result;
    } cases[] = {{"missing.skn", -2}, {"notree.skn", -1}, {"cut.skn", -1}, {"junk.skn", -1}};
    // A missing file gives -2; a file that is there but holds no usable skin gives -1.
    for (const auto& c : cases) {
        EXPECT_EQ(team->loadskin(c.file), c.result) << c.file;
        EXPECT_STREQ(team->getskinfile().c_str(), "b.skn") << c.file;
        EXPECT_EQ(team->getskintree(), before) << c.file;
        EXPECT_NE(before->findpath("General Info\\Skin Name"), nullptr);
    }
}

TEST_F(GameTeam, ASkinThatCannotBeReadFallsBackToTheDefaultOne) {
    skinbuilder def;
    fullskin(def, "default");
    ASSERT_TRUE(def.save("default.skn"));
    EXPECT_EQ(team->loadskinordefault("missing.skn"), 0);
    EXPECT_STREQ(team->getskinfile().c_str(), "default.skn");
    EXPECT_TRUE(logged("game_team::loadskin: using default.skn instead."));
    std::remove("default.skn");
    // With the default gone as well, the caller gets the -2 of a missing file.
    EXPECT_EQ(team->loadskinordefault("default.skn"), -2);
}

// Four ways in which a skin loads but cannot be applied. loadskin accepts each of them, as useskin
// checks, so the fault comes up only in applyskintogrids, which then applies default.skn. The call
// still returns 0 and neither a failure nor the title screen is reported, so a caller learns of
// the change from the log and the team's skin file, not from the result.
TEST_F(GameTeam, ADamagedSkinIsLoggedAndTheDefaultSkinAppliedInstead) {
    skinbuilder def;
    fullskin(def, "default");
    ASSERT_TRUE(def.save("default.skn"));
    enum damage { nopacks, missingball, badreference, skingone };
    for (damage d : {nopacks, missingball, badreference, skingone}) {
        list.clear();
        team = list.addteam();
        skinbuilder bad;
        fullskin(bad, "bad", d == nopacks ? part_all & ~part_packs : part_all);
        if (d == missingball) bad.key("Ball Resources\\Ball 3", "Normal Sprite", "gone.s16");
        if (d == badreference) bad.key("Explosion Resources", "Explo 2", "~REF:nowhere.skn");
        useskin(bad, "bad.skn");
        // The tree is already in memory, but applying needs the file again for its contents.
        if (d == skingone) std::remove("bad.skn");
        game_grid& grid = addgrid(*team);
        // Drops the messages of the rounds before, which would satisfy the checks below.
        logtext().clear();
        EXPECT_EQ(team->applyskintogrids(), 0) << d;
        EXPECT_TRUE(logged("\nApplySkinToGrid: caught string exception: ")) << d;
        EXPECT_TRUE(logged("\ngame_team::applyskintogrids: applying default.skn instead.")) << d;
        EXPECT_STREQ(team->getskinfile().c_str(), "default.skn");
        // The last style counts: the damaged skin may have styled the window before it failed.
        EXPECT_EQ(view(grid).styles.back(), "default:Main Window") << d;
        EXPECT_NE(view(grid).skin.images, nullptr) << d;
        EXPECT_EQ(view(grid).skin.explosions.size(), 5u) << d;
        EXPECT_TRUE(hooks.failures.empty()) << d;
        EXPECT_TRUE(hooks.events.empty()) << d;
    }
}

// The default skin is the one that fails here, so there is nothing left to fall back on: one
// failure is shown, the title screen is asked for and the result is -1.
TEST_F(GameTeam, WhenTheDefaultSkinFailsTooTheFailureIsShownAndTheTitleScreenFollows) {
    skinbuilder def;
    fullskin(def, "default", part_all & ~part_packs);
    useskin(def, "default.skn");
    game_grid& grid = addgrid(*team);
    const int sprites = spr->getspritecount();
    EXPECT_EQ(team->applyskintogrids(), -1);
    ASSERT_EQ(hooks.failures.size(), 1u);
    // rfind with position 0 matches at the start only, so this compares the beginning of the text
    // and leaves the rest open.
    EXPECT_EQ(hooks.failures[0].rfind("\nApplySkinToGrid: caught string exception: safereferenceopen:", 0), 0u);
    EXPECT_EQ(hooks.events, std::vector<std::string>{"title"});
    // Nothing of the half-applied skin stays.
    EXPECT_EQ(view(grid).skin.images, nullptr);
    EXPECT_EQ(grid.images, nullptr);
    EXPECT_EQ(spr->getspritecount(), sprites);
}

TEST_F(GameTeam, UnloadingTakesEveryPictureFromWhatShowedIt) {
    skinbuilder skin;
    fullskin(skin, "s");
    useskin(skin, "s.skn");
    game_grid& grid = addgrid(*team, 2);
    const int sprites = spr->getspritecount();
    ASSERT_EQ(team->applyskintogrids(), 0);
    const int applied = spr->getspritecount();
    EXPECT_GT(applied, sprites);
    // Applying again gives the first pictures back before it loads new ones.
    ASSERT_EQ(team->applyskintogrids(), 0);
    EXPECT_EQ(spr->getspritecount(), applied);

    EXPECT_EQ(team->unloadskin(), 0);
    EXPECT_EQ(view(grid).releases, 2 + 1); // both applies unload first
    EXPECT_EQ(shop(grid).releases, 3);
    EXPECT_EQ(nextpiece(grid, 1).releases, 3);
    EXPECT_EQ(view(grid).skin.images, nullptr);
    EXPECT_TRUE(view(grid).skin.explosions.empty());
    EXPECT_EQ(shop(grid).skin.images, nullptr);
    EXPECT_EQ(grid.images, nullptr);
    for (const auto& p : grid.players) {
        EXPECT_EQ(p->getcurrentpiece().images, nullptr);
        EXPECT_EQ(p->getnextpiece().images, nullptr);
    }
    EXPECT_EQ(team->getballimages(), nullptr);
    for (int slot = 0; slot < game_skinsprite_count; ++slot) EXPECT_EQ(team->getskinsprite(slot), nullptr) << slot;
    EXPECT_EQ(spr->getspritecount(), sprites);
    // The sounds stay until the team goes, and go with it.
    EXPECT_GT(snd->getsoundcount(), 0);
    // Unloading drops the pictures but keeps the skin's tree, so the skin can be applied again
    // without loading it.
    ASSERT_EQ(team->applyskintogrids(), 0);
    // Destroys the team and its grids, so grid must not be used from here on.
    list.clear();
    EXPECT_EQ(snd->getsoundcount(), 0);
    EXPECT_EQ(spr->getspritecount(), sprites);
}

// The shell skin holds only ball images of its own. Its other parts are eight references, five
// explosions and three window packs, each of which names just a file; the part is taken from the
// same place in that skin, as the window styles show. One cache entry serves them all.
TEST_F(GameTeam, PartsReferredToInAnotherSkinComeFromItThroughTheCache) {
    skinbuilder def;
    fullskin(def, "default");
    ASSERT_TRUE(def.save("default.skn"));
    skinbuilder shell;
    addballs(shell, 16);
    for (int i = 1; i <= 5; ++i) shell.key("Explosion Resources", "Explo " + std::to_string(i), "~REF:default.skn");
    for (const char* window : {"Main Window", "Powerup Window", "Next Piece Window"})
        shell.key(std::string("Window Resources\\") + window, "WindowPack", "~REF:default.skn", 3);
    useskin(shell, "shell.skn");
    game_grid& grid = addgrid(*team);
    ASSERT_EQ(team->applyskintogrids(), 0);
    EXPECT_EQ(view(grid).styles, std::vector<std::string>{"default:Main Window"});
    EXPECT_EQ(nextpiece(grid).styles, std::vector<std::string>{"default:Next Piece Window"});
    EXPECT_EQ(view(grid).skin.explosions.size(), 5u);
    // The other skin's tree is read once.
    ASSERT_EQ(team->getcache().size(), 1u);
    EXPECT_STREQ(team->getcache()[0]->skinfile.c_str(), "default.skn");
}

TEST_F(GameTeam, ASkinPictureThatCannotBeOpenedOrReadIsNone) {
    skinbuilder skin;
    skin.picture("Misc. Resources", "Good", "good.s16", solid(5, 5, {rgb(200, 8, 8)}));
    skin.key("Misc. Resources", "Empty", "");
    skin.key("Misc. Resources", "Missing", "nothere.s16");
    skin.key("Misc. Resources", "Broken", "broken.s16");
    useskin(skin, "p.skn");
    // A skin that holds the broken picture is refused whole, and the team keeps its skin.
    skin.archive.add("broken.s16", std::string("BRXS161\0\x05\0\0\0", 12));
    ASSERT_TRUE(skin.save("q.skn"));
    uti_string why;
    EXPECT_EQ(team->loadskin("q.skn", &why), -1);
    EXPECT_STREQ(why.c_str(), "it is damaged");
    EXPECT_STREQ(team->getskinfile().c_str(), "p.skn");
    // Reached another way (a reference), such a picture is none.
    fio_file archive("q.skn");
    fio_resnode* misc = static_cast<fio_resnode*>(team->getskintree()->findchild("Misc. Resources"));
    const int sprites = spr->getspritecount();
    spr_sprite* good = team->loadskinsprite(misc->findchild("Good"), SPR_LOAD_3D, &archive, nullptr);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getframecount(), 1);
    // The caller has to delete what loadskinsprite returns; doing so here lets the count at the
    // end show that the three failures left nothing behind.
    spr->deletesprite(good);
    for (const char* key : {"Empty", "Missing", "Broken"})
        EXPECT_EQ(team->loadskinsprite(misc->findchild(key), 0, &archive, nullptr), nullptr) << key;
    EXPECT_TRUE(logged("game_team::loadskinsprite: Misc. Resources\\Broken cannot be read."));
    EXPECT_EQ(spr->getspritecount(), sprites);
}

TEST_F(GameTeam, GridsAreCountedAndRemovedByIndexOrByPointer) {
    game_grid& a = addgrid(*team, 0);
    game_grid& b = addgrid(*team, 0);
    game_grid& c = addgrid(*team, 0);
    b.remote = 1;
    EXPECT_EQ(team->countgrids(), 3);
    EXPECT_EQ(team->countlocalgrids(), 2);
    EXPECT_EQ(a.getteam(), team);
    EXPECT_EQ(&a.getsession(), &list);
    EXPECT_EQ(team->removegridat(3), -1);
    EXPECT_EQ(team->removegridat(-1), -1);
    game_grid foreign;
    // A grid that is not the team's is left alone and the count stays.
    team->removegrid(&foreign);
    EXPECT_EQ(team->countgrids(), 3);
    EXPECT_EQ(team->removegridat(1), 0);
    // Later grids move down: c had index 2 before b was removed.
    EXPECT_EQ(team->getgrid(1), &c);
    team->removegrid(&a);
    EXPECT_EQ(team->countgrids(), 1);
    EXPECT_EQ(team->getgrid(0), &c);
    EXPECT_EQ(team->getgrid(1), nullptr);
}

} // namespace
