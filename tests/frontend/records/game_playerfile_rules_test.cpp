// A player file written by an earlier build, whose rules hold values no game plays (a damaged
// colour count, prices below "not for sale", speeds past the top): it reads, its rules come in
// brought inside with a line naming each value, and what is written back holds them inside.
#include <gtest/gtest.h>

#include <string>

#include "frontend/game_playerfile.h"
#include "frontend/records/records_fixture.h"
#include "game/game_rules.h"

namespace {

using records_test::loglines;

class PlayerFileRules : public records_test::workdir {};

TEST_F(PlayerFileRules, ValuesOutsideTheirLimitsAreBroughtInsideAndWrittenBackSo) {
    {
        game_playerfile old;
        old.profile.name = "Ada";
        old.profile.rules.colours = 519;
        old.profile.rules.baseprices[3] = -7;
        old.profile.rules.fallspeeds[9] = 30000;
        old.profile.rules.width = 2;
        ASSERT_EQ(old.save("P00000.PLR"), 0);
    }
    game_playerfile p;
    ASSERT_EQ(p.load("P00000.PLR"), 0);
    EXPECT_STREQ(p.profile.name.c_str(), "Ada");
    EXPECT_STREQ(p.profile.rules.describe().c_str(), "3x15x7, spd=0, fill=0%, 1balls=10%");
    for (const char* line : {"the rules' colour count of 519 is outside 1 to 7; 7 is used.",
                             "the rules' kind 103 base price of -7 is outside -1 to 999999999; -1 is used.",
                             "the rules' level 9 fall speed of 30000 is outside 70 to 20000; 20000 is used.",
                             "the rules' width of 2 is outside 3 to 60; 3 is used."})
        EXPECT_NE(loglines().find(std::string("game_playerprofile::load: ") + line), std::string::npos) << line;
    ASSERT_EQ(p.save("P00000.PLR"), 0);

    // The file written back is the one a player with those values inside would have.
    game_playerfile inside;
    inside.profile.name = "Ada";
    inside.profile.rules.colours = 7;
    inside.profile.rules.baseprices[3] = -1;
    inside.profile.rules.fallspeeds[9] = 20000;
    inside.profile.rules.width = 3;
    const bytes written = readfile("P00000.PLR");
    ASSERT_EQ(inside.save("P00001.PLR"), 0);
    EXPECT_EQ(written, readfile("P00001.PLR"));
    // Read again, nothing more is changed.
    loglines().clear();
    ASSERT_EQ(p.load("P00000.PLR"), 0);
    EXPECT_EQ(loglines().find("the rules'"), std::string::npos) << loglines();
}

} // namespace
