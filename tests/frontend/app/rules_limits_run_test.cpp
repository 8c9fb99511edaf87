// A player file of an earlier build whose rules hold fall speeds past what rules may hold: the
// program plays it as it plays the fastest the rules allow and says which values it changed,
// and a network game hosted with it is played with the same values on every computer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app_copies.h"
#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "game/game_rulelimits.h"
#include "multiplayer_scripts.h"

namespace {

constexpr int32_t pastthetop = 30000;

const game_rulelimit& fall() {
    static game_rules r;
    return *game_rulelimitof(r, &r.fallspeeds[0]);
}

// The line of the reader of player files for one level's speed.
std::string clampline(int level) {
    return "game_playerprofile::load: the rules' level " + std::to_string(level) + " fall speed of " +
           std::to_string(pastthetop) + " is outside " + std::to_string(fall().minimum) + " to " +
           std::to_string(fall().maximum) + "; " + std::to_string(fall().maximum) + " is used.";
}

// The rules as the player set them: a small board on which pieces pile up fast, every level
// falling at that speed.
void fastboard(game_playerfile& p, int32_t speed) {
    p.profile.rules.width = 6;
    p.profile.rules.height = 8;
    p.profile.rules.colours = 4;
    for (int32_t& s : p.profile.rules.fallspeeds) s = speed;
}

class RulesLimitsRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(app_test::paperskin().empty());
        std::filesystem::copy_file(app_test::paperskin(), dir_ + "/paper.skn",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A practice game with the player's fall speeds, nobody steering: its pictures from the end
    // of the intro on, while pieces fall and land.
    std::vector<std::string> play(int32_t speed, const std::string& name) {
        writeplayer("P00000.PLR", "Ada", [speed](game_playerfile& p) { fastboard(p, speed); });
        std::string script = "wait 4\nsettle 10\nmouse click 680 64\n";
        for (int i = 0; i < shots; ++i)
            script +=
                "wait " + std::to_string(i == 0 ? 640 : 25) + "\nscreenshot " + name + std::to_string(i) + ".png\n";
        EXPECT_EQ(run(script + "quit\n", "/DEBUG"), 0);
        std::vector<std::string> out;
        for (int i = 0; i < shots; ++i)
            out.push_back(app_test::readfile(dir_ + "/" + name + std::to_string(i) + ".png"));
        log_ = app_test::readfile(dir_ + "/OPAL.LOG");
        return out;
    }
    static constexpr int shots = 5;
    std::string log_;
};

TEST_F(RulesLimitsRun, FallSpeedsPastTheTopPlayTheGameOfTheTopAndAreNamed) {
    const std::vector<std::string> top = play(fall().maximum, "top");
    EXPECT_EQ(log_.find("fall speed of"), std::string::npos) << "nothing to bring inside";
    const std::vector<std::string> past = play(pastthetop, "past");
    for (int level = 0; level < game_rules::speedlevels; ++level)
        EXPECT_NE(log_.find(clampline(level)), std::string::npos) << clampline(level);
    // The game moves from picture to picture, and the two games are one.
    EXPECT_NE(top.front(), top.back());
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_FALSE(top[i].empty()) << i;
        EXPECT_TRUE(top[i] == past[i]) << "picture " << i << " differs";
    }
}

// The host's player holds the speeds past the top; the computer that joins is told the speeds
// the host plays, and has nothing of them to bring inside.
class RulesLimitsNetwork : public app_test::ProgramCopies {};

TEST_F(RulesLimitsNetwork, AHostsSpeedsPastTheTopArePlayedAlikeOnEveryComputer) {
    using namespace mp_test;
    app_test::Copy& host = add("HOST", "Ada", "", 3, 200);
    host.findsnothing = true;
    app_test::Copy& joiner = add("JOIN", "Brian", "", 3, 100);
    {
        const std::filesystem::path back = std::filesystem::current_path();
        std::filesystem::current_path(host.dir);
        game_playerfile p;
        ASSERT_EQ(p.load("P00000.PLR"), 0);
        fastboard(p, pastthetop);
        ASSERT_EQ(p.save("P00000.PLR"), 0);
        std::filesystem::current_path(back);
    }
    // Its team, then Ready once the other's player is there.
    auto teamready = [](const std::string& other) { return std::string(newteam) + createteam + readywith({other}); };
    start(host, std::string(settled) + multiplayer + loopbackrow + connectionok + hostbutton + "settle 10\n" + hostok +
                    reachedconfig + "mark insession\n" + teamready("Brian") + gamestarted +
                    "wait 100\nscreenshot game.png\n" + resultsshown +
                    "mark done\nwaitfile ../JOIN/done within 120\nquit\n");
    start(joiner, std::string(settled) + multiplayer + loopbackrow + "waitfile ../HOST/insession within 60\n" +
                      connectionok + firstsession + joinbutton + reachedconfig + teamready("Ada") + gamestarted +
                      "wait 100\nscreenshot game.png\n" + resultsshown +
                      "mark done\nwaitfile ../HOST/done within 120\nquit\n");
    ASSERT_TRUE(finish());
    for (int level = 0; level < game_rules::speedlevels; ++level)
        EXPECT_TRUE(host.logged(clampline(level))) << clampline(level);
    EXPECT_FALSE(joiner.logged("fall speed of")) << joiner.log();
    EXPECT_FALSE(host.logged("applyenvironment: the rules'")) << "the host's grid set up from the speeds it sent";
}

} // namespace
