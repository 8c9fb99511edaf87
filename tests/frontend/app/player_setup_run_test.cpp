// The real program making and editing players through the player setup window: a new player's
// name, skin and portrait kept in its file over a restart and shown in the list; an edit's OK
// kept and its Cancel not; a player left without control sets told so, then and at its game.
#include <filesystem>
#include <string>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "frontend/game_playerprofile.h"
#include "frontend/title_playersetupwin.h"
#include "game/game_player.h"
#include "platform/input/key_codes.h"

namespace {

using app_test::Picture;
using app_test::readpng;

class PlayerSetupRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_TRUE(app_test::writeskin(dir_ + "/ember.skn", "Ember", "ember.s16", 0xff4000));
        ASSERT_TRUE(app_test::writeskin(dir_ + "/meadow.skn", "Meadow", "meadow.s16", 0x40c040));
        writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.profile.skinfile = "ember.skn"; });
    }
    // The player file of the folder, loaded; false when it does not load.
    bool player(const char* file, game_playerfile& p) const {
        p.clear();
        return p.load((dir_ + "/" + file).c_str()) == 0;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    Picture picture(const char* name) const { return readpng(dir_ + "/" + name); }
    // How many pixels of the box differ between two pictures of the screen.
    static int changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += a.brightness(x, y) != b.brightness(x, y);
        return n;
    }
};

// Where the script reaches things: the title screen's buttons, and the setup window near the top
// of the screen (its name box, skin rows, portrait button, OK and Cancel).
const char* const playersetupsettled = "wait 4\nsettle 10\n";
const char* const newplayer = "mouse click 680 240\nsettle 10\n";
const char* const playersetupeditplayer = "mouse click 680 280\nsettle 10\n";
const char* const namebox = "mouse click 305 162\n";
const char* const secondskin = "mouse click 180 270\n";
const char* const teamrow = "mouse click 160 111\n";
const char* const commentrow = "mouse click 160 130\n";
const char* const changeportrait = "mouse click 597 162\nsettle 10\n";
// The fourth portrait of the chooser's first row, then the chooser's OK.
const char* const fourthportrait = "mouse click 450 200\nkey press Enter\nsettle 10\n";
const char* const controlsbutton = "mouse click 597 266\nsettle 10\n";
const char* const playersetupokbutton = "mouse click 521 370\nsettle 10\n";
const char* const cancelbutton = "mouse click 625 370\nsettle 10\n";

std::string erase(int characters) {
    std::string keys;
    for (int i = 0; i < characters; ++i) keys += "key press Backspace\n";
    return keys;
}

TEST_F(PlayerSetupRun, ANewPlayersNameSkinAndPortraitAreKeptOverARestart) {
    // "New Player" is the name a new player starts with.
    ASSERT_EQ(run(std::string(playersetupsettled) + "screenshot before.png\n" + newplayer + "screenshot setup.png\n" +
                  namebox + erase(10) + "type Zoe Quill\n" + secondskin + "settle 10\nscreenshot skin.png\n" +
                  changeportrait + fourthportrait + "screenshot chosen.png\n" + playersetupokbutton),
              0);
    game_playerfile p;
    ASSERT_TRUE(player("P00001.PLR", p)) << "the next free file";
    EXPECT_STREQ(p.profile.name.c_str(), "Zoe Quill");
    EXPECT_STREQ(p.profile.skinfile.c_str(), "meadow.skn");
    EXPECT_STREQ(p.portraitfile.c_str(), "PORT0003.s16");
    const Picture setup = picture("setup.png"), skin = picture("skin.png");
    // The thumbnail frame: empty for the default skin, which this folder lacks; then Meadow's.
    EXPECT_GT(changed(setup, skin, 374, 224, 502, 320), 10000) << "the chosen skin's thumbnail";

    ASSERT_EQ(run(std::string(playersetupsettled) + "screenshot restart.png\n"), 0);
    ASSERT_TRUE(player("P00001.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "Zoe Quill");
    // The list's second row of 110 pixels holds the new player; the first is as it was.
    const Picture before = picture("before.png"), restart = picture("restart.png");
    EXPECT_GT(changed(before, restart, 20, 170, 550, 280), 2000) << "the new player is listed";
    EXPECT_EQ(changed(before, restart, 130, 80, 550, 96), 0) << "the first player's name line";
}

TEST_F(PlayerSetupRun, CancelMakesNoNewPlayer) {
    ASSERT_EQ(run(std::string(playersetupsettled) + newplayer + namebox + "type X\n" + cancelbutton), 0);
    EXPECT_FALSE(exists("P00001.PLR"));
}

TEST_F(PlayerSetupRun, AnEditsOkRenamesThePlayerAndItsCancelKeepsTheName) {
    struct Case {
        const char* button;
        const char* name;
    };
    for (const Case c : {Case{playersetupokbutton, "Ada Byron"}, Case{cancelbutton, "Ada Byron"}}) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(run(std::string(playersetupsettled) + "screenshot before.png\n" + playersetupeditplayer + namebox +
                      erase(3) + (c.button == playersetupokbutton ? "type Ada Byron\n" : "type Someone Else\n") +
                      c.button + "screenshot after.png\n"),
                  0);
        game_playerfile p;
        ASSERT_TRUE(player("P00000.PLR", p));
        EXPECT_STREQ(p.profile.name.c_str(), c.name);
        EXPECT_STREQ(p.profile.skinfile.c_str(), "ember.skn") << "the rest of the file kept";
        EXPECT_STREQ(p.portraitfile.c_str(), "PORT0001.s16");
        // The name line of the first row shows the change, and only after OK.
        const int namechange = changed(picture("before.png"), picture("after.png"), 130, 80, 550, 96);
        if (c.button == playersetupokbutton)
            EXPECT_GT(namechange, 50);
        else
            EXPECT_EQ(namechange, 0);
    }
}

// The value of the row clicked takes the keys typed, from its end; so does the name once the
// window opens.
TEST_F(PlayerSetupRun, TheNameTeamAndCommentTakeTheKeysTypedOnceTheirRowIsChosen) {
    ASSERT_EQ(run(std::string(playersetupsettled) + playersetupeditplayer + "type  Byron\n" + teamrow + erase(20) +
                  "type Blue Hats\n" + commentrow + "type  Fast.\n" + playersetupokbutton),
              0);
    game_playerfile p;
    ASSERT_TRUE(player("P00000.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "Ada Byron");
    EXPECT_STREQ(p.profile.teamname.c_str(), "Blue Hats");
    EXPECT_EQ(std::string(p.profile.comment.c_str()), std::string(game_playerprofile().comment.c_str()) + " Fast.");
}

// Keys pressed on the title screen, where no box takes them, are not typed into the name when
// Edit player or New player opens; OK keeps the name as it was.
TEST_F(PlayerSetupRun, AKeyPressedBeforeTheWindowOpenedIsNotTypedIntoTheName) {
    const std::string stray = "key press S\nkey press Numeric Pad 0\nwait 30\n";
    ASSERT_EQ(run(std::string(playersetupsettled) + stray + playersetupeditplayer + "screenshot edit.png\n" +
                  playersetupokbutton + stray + newplayer + playersetupokbutton),
              0);
    game_playerfile p;
    ASSERT_TRUE(player("P00000.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "Ada");
    ASSERT_TRUE(player("P00001.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "New Player");
}

// The chooser marks the portrait the player is shown with: a new player's is the fallback, the
// first; OK keeps it.
TEST_F(PlayerSetupRun, ThePortraitChooserMarksTheNewPlayersPortrait) {
    ASSERT_EQ(run(std::string(playersetupsettled) + newplayer + changeportrait + "screenshot chooser.png\n" +
                  "key press Enter\nsettle 10\n" + playersetupokbutton),
              0);
    const Picture chooser = picture("chooser.png");
    ASSERT_EQ(chooser.width, 800);
    // The white outline along the top of the first cell.
    int white = 0;
    for (int x = 200; x < 278; ++x) white += chooser.brightness(x, 172) > 750;
    EXPECT_GT(white, 70);
    game_playerfile p;
    ASSERT_TRUE(player("P00001.PLR", p));
    EXPECT_STREQ(p.portraitfile.c_str(), "PORT0000.s16");
}

TEST_F(PlayerSetupRun, AKeyReboundThroughControlsIsKeptOverARestart) {
    // Controls, Edit on the only set, Move Left, Change, the key A; the editor's OK, the list's,
    // then the setup window's.
    ASSERT_EQ(run(std::string(playersetupsettled) + newplayer + controlsbutton + "mouse click 517 257\nsettle 10\n" +
                  "mouse click 250 286\nmouse click 245 449\nsettle 10\nkey press A\nsettle 10\n" +
                  "screenshot rebound.png\nmouse click 453 449\nsettle 10\nmouse click 517 401\nsettle 10\n" +
                  playersetupokbutton),
              0);
    ASSERT_EQ(run(std::string(playersetupsettled)), 0);
    game_playerfile p;
    ASSERT_TRUE(player("P00001.PLR", p));
    const kjm_controlset* set = p.profile.getselectedcontrolset();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->getcontrol(game_controlaction_left), nullptr);
    EXPECT_EQ(set->getcontrol(game_controlaction_left)->getcode(), plat::key::a);
    EXPECT_EQ(set->getcontrol(game_controlaction_right)->getcode(), plat::key::right) << "the others as they were";
}

// Ada's only set deleted through Edit player, Controls: the list says that none is left, the
// file is kept so, and her practice game names her and where to add one before it starts.
TEST_F(PlayerSetupRun, APlayerWhoseLastControlSetWentIsToldThereAndAtTheGamesStart) {
    const char* const deletebutton = "mouse click 520 292\nsettle 10\n";
    const char* const listok = "mouse click 517 401\nsettle 10\n";
    const char* const practice = "mouse click 680 64\nsettle 10\n";
    // A skin the game's windows can be made of.
    std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn");
    writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) { p.profile.skinfile = "paper.skn"; });
    ASSERT_EQ(run(std::string(playersetupsettled) + playersetupeditplayer + controlsbutton + deletebutton +
                      "screenshot deleted.png\nkey press Enter\nsettle 10\n" + listok + playersetupokbutton + practice +
                      "screenshot start.png\nkey press Enter\nwait 480\nscreenshot played.png\n",
                  "/DEBUG"),
              0);
    game_playerfile p;
    ASSERT_TRUE(player("P00000.PLR", p));
    EXPECT_EQ(p.profile.getcontrolsetcount(), 0);
    for (const char* said :
         {"title_playercontrolsetupwin: told: Ada has no control set left: in a game no key would move the pieces. "
          "Add makes a new set.",
          "state_game: told: Ada has no control set: no key moves Ada's pieces. Add one in this game with Escape, "
          "then Controls..., then Add; or on the title screen with Edit player, then Controls, then Add."})
        EXPECT_EQ(timeslogged(said), 1) << said << programlog();
    // The box stands over the grid, which does not draw over it; OK lets the game start: past
    // its six-second intro the next-piece window shows a piece.
    const Picture start = picture("start.png"), played = picture("played.png");
    EXPECT_GT(changed(start, played, 220, 240, 530, 300), 2000) << "the box's text over the grid";
    EXPECT_GT(changed(start, played, 562, 10, 664, 112), 500) << "the next piece";
}

} // namespace

// A name erased to nothing, or to blanks, is refused with a word: the window stays with the
// name's box taking the keys, and the player is made once it has a name.
TEST_F(PlayerSetupRun, APlayerWithoutANameIsRefusedUntilItHasOne) {
    ASSERT_EQ(run(std::string(playersetupsettled) + newplayer + namebox + erase(10) + "type   \n" +
                      playersetupokbutton + "screenshot refused.png\nkey press Enter\nsettle 10\n" + erase(3) +
                      playersetupokbutton + "key press Enter\nsettle 10\nscreenshot again.png\ntype Zoe\n" +
                      playersetupokbutton,
                  "/DEBUG"),
              0);
    const std::string said = std::string("title_playersetupwin: ") + title_playersetupwin::needsname;
    EXPECT_EQ(timeslogged(said), 2) << programlog();
    game_playerfile p;
    ASSERT_TRUE(player("P00001.PLR", p));
    EXPECT_STREQ(p.profile.name.c_str(), "Zoe") << "typed into the name's box after the refusal";
}
