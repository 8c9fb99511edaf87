// The title screen's pieces that need no screen: the command line's switches, which names a
// deletion may touch, how a portrait is placed in its cell and the lines of a player row.
#include <functional>
#include <memory>
#include <string>

#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "frontend/state_titlescreen.h"
#include "frontend/title_desktopplayerlistitem.h"
#include "frontend/title_highscorelistitem.h"
#include "frontend/title_playerdeletewin.h"
#include "frontend/title_skinloadwin.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_progbar.h"
#include "gtest/gtest.h"

namespace {

// Table-driven tests call the parsing, checking and placing helpers directly, with no running
// title screen, and each table row is traced so a failure names its input. The parsers return a
// bool and fill strings passed by reference, so every case starts with fresh strings and checks
// both. The row tests go from choosing a draw mode to applying it to a sprite, then to the text
// built from a player record. The last test builds a small window by hand and drives its range and
// steps in order, because the bar's value carries over from one range to the next.
TEST(TitleCommandLine, PracticeTakesTheNameUpToTheNextBlankAndRefusesWhatIsNoPlayerFile) {
    struct Case {
        const char* line;
        bool ok;
        const char* file;
    };
    // The name ends at the first blank, so "/PRACTICE: A.PLR" yields an empty name and is refused
    // rather than skipping the space. Either slash, a colon inside the name or an extension other
    // than .PLR is refused too, and the output name is then empty.
    for (const Case c :
         {Case{"/PRACTICE:A.PLR /WINDOW", true, "A.PLR"}, Case{"/DEBUG /PRACTICE:P00003.PLR", true, "P00003.PLR"},
          Case{"/PRACTICE:", false, ""}, Case{"/PRACTICE: A.PLR", false, ""}, Case{"/PRACTICE:..\\A.PLR", false, ""},
          Case{"/PRACTICE:SAVES/A.PLR", false, ""}, Case{"/PRACTICE:C:A.PLR", false, ""},
          Case{"/PRACTICE:README.TXT", false, ""}, Case{"/WINDOW", false, ""}}) {
        SCOPED_TRACE(c.line);
        uti_string file, why;
        EXPECT_EQ(state_titlescreen::parsepractice(c.line, file, why), c.ok);
        EXPECT_STREQ(file.c_str(), c.file);
        // An absent switch also returns false but leaves the reason empty, which lets a caller
        // tell "not asked for" from "asked for wrongly".
        EXPECT_EQ(why.getlength() > 0, !c.ok && std::string(c.line) != "/WINDOW") << "a refusal says why";
    }
}

TEST(TitleCommandLine, AdventureSplitsAtTheCommaAndWithoutOneTakesTheRestAsThePlayer) {
    struct Case {
        const char* line;
        const char* player;
        const char* level;
    };
    // The level also stops at a blank: "P.PLR,L.MED X" gives "P.PLR" and "L.MED", and the trailing
    // X is dropped. A missing comma is still a success, with an empty level.
    for (const Case c : {Case{"/ADVENTURE:P.PLR,L.MED X", "P.PLR", "L.MED"}, Case{"/ADVENTURE:P.PLR", "P.PLR", ""},
                         Case{"/ADVENTURE:P.PLR,L.MED", "P.PLR", "L.MED"}}) {
        SCOPED_TRACE(c.line);
        uti_string player, level;
        ASSERT_TRUE(state_titlescreen::parseadventure(c.line, player, level));
        EXPECT_STREQ(player.c_str(), c.player);
        EXPECT_STREQ(level.c_str(), c.level);
    }
    uti_string player, level;
    EXPECT_FALSE(state_titlescreen::parseadventure("/PRACTICE:A.PLR", player, level));
}

TEST(TitlePlayerDeletion, OnlyAPlainPlayerFileNameMayBeDeleted) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The extension matches in either case but must come last, so "P1.PLR.BAK" fails although it
    // contains .PLR.
    for (const Case c : {Case{"P00001.PLR", true}, Case{"p00001.plr", true}, Case{"", false}, Case{"../P1.PLR", false},
                         Case{"..\\P1.PLR", false}, Case{"/etc/P1.PLR", false}, Case{"C:\\P1.PLR", false},
                         Case{"config.ini", false}, Case{"P1.PLR.BAK", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(title_playerdeletewin::isdeletable(c.name), c.ok);
    }
}

TEST(TitlePlayerRow, APortraitIsCentredWhereItFitsAndStretchedWhereItDoesNot) {
    struct Case {
        int cellwidth, cellheight, mode;
    };
    // The fit is judged on the whole cell, before the inset.
    for (const Case c :
         {Case{100, 96, DRAWMODE_STRETCH}, Case{96, 110, DRAWMODE_STRETCH}, Case{100, 100, DRAWMODE_CENTER},
          Case{112, 110, DRAWMODE_CENTER}, Case{99, 100, DRAWMODE_STRETCH}}) {
        SCOPED_TRACE(testing::Message() << c.cellwidth << " x " << c.cellheight);
        // The cell starts at (10, 20), so its right and bottom edges differ from its size. A 99
        // wide cell has its right edge at 109, and comparing that edge with 100 would wrongly
        // centre the portrait.
        EXPECT_EQ(title_playerlistitem::portraitmode(uti_rect(10, 20, 10 + c.cellwidth, 20 + c.cellheight), 100, 100),
                  c.mode);
    }
}

TEST(TitlePlayerRow, APlacedPortraitKeysItsFirstFrameOnPureGreen) {
    // A row of the title screen's player list and one of the high-score list.
    title_desktopplayerlistitem row;
    // One placement is a member function and the other is called without an object, so both are
    // wrapped in the same signature to run through identical checks.
    const std::function<void(const uti_rect&, spr_sprite*)> placements[] = {
        [&row](const uti_rect& cell, spr_sprite* s) { row.placeportrait(cell, s); },
        title_highscorelistitem::placeportrait};
    for (const auto& place : placements) {
        spr_sprite portrait;
        for (int i = 0; i < 2; ++i) {
            auto frame = std::make_unique<spr_spriteframe>();
            // Both frames start with a magenta key, so the checks below can show that frame 0 is
            // rekeyed while frame 1 keeps its own.
            frame->init(100, 100, 0, 0xFF00FF, -1, -1);
            portrait.appendframe(std::move(frame));
        }
        portrait.calcbounds();
        place(uti_rect(0, 0, 96, 110), &portrait);
        EXPECT_EQ(portrait.getframe(0)->getcolourkey(), 0x00FF00u);
        EXPECT_EQ(portrait.getframe(1)->getcolourkey(), 0xFF00FFu);
        EXPECT_EQ(portrait.getdrawmode(), DRAWMODE_STRETCH);
        // Nothing is asserted afterwards; the call only has to return without reaching for frame
        // 0.
        spr_sprite empty; // no frame to key
        place(uti_rect(0, 0, 96, 110), &empty);
    }
}

TEST(TitlePlayerRow, TheFiveLinesNameThePlayerTheDateTheGamesTheRulesAndTheComment) {
    game_playerfile record;
    record.clear();
    record.filename = "P00002.PLR";
    record.creationdate = "12/16/26";
    record.profile.name = "Ada";
    record.profile.comment = "Fast hands";
    // A single save still reads "1 saved games", as the line has no singular form.
    record.adventures.push_back(std::make_unique<game_advsavegame>());
    uti_string lines[5];
    title_desktopplayerlistitem::describe(record, lines);
    EXPECT_STREQ(lines[0].c_str(), "Ada (P00002.PLR)");
    EXPECT_STREQ(lines[1].c_str(), "Date Created: 12/16/26");
    EXPECT_STREQ(lines[2].c_str(), "1 saved games, 0 games played");
    // The expected text comes from the rules object itself, so rewording the rules does not break
    // this test.
    EXPECT_EQ(std::string(lines[3].c_str()), "Rules: " + std::string(record.profile.rules.describe().c_str()));
    EXPECT_STREQ(lines[4].c_str(), "Comment: Fast hands");
}

TEST(TitleSkinLoadWindow, TheBarNeverPassesItsMaximumAndANewRangeKeepsItInside) {
    title_skinloadwin win;
    // The window takes ownership through adopt and hands back a plain pointer, which stays usable
    // while win lives; addchild is a separate step.
    auto* bar = static_cast<gui_window_progbar*>(win.adopt(std::make_unique<gui_window_progbar>()));
    bar->setidname("IDC_PROGBAR");
    win.addchild(bar);
    auto* caption = win.adopt(std::make_unique<gui_window_labeltext>());
    caption->setidname("IDC_LOADING");
    win.addchild(caption);

    win.setrange(5, "Loading the balls");
    EXPECT_STREQ(caption->gettext().c_str(), "Loading the balls");
    // Eight steps against a maximum of 5 leave the last three without effect.
    for (int i = 0; i < 8; ++i) win.step();
    EXPECT_EQ(bar->getvalue(), 5);
    EXPECT_EQ(bar->getmaximum(), 5);
    // A new range does not restart the bar: the 5 reached above is carried over and cut to 3, so
    // the bar is already full.
    win.setrange(3, "Loading the sounds");
    EXPECT_EQ(bar->getvalue(), 3) << "clamped into the new range";
    EXPECT_EQ(bar->getminimum(), 0);
}

} // namespace
