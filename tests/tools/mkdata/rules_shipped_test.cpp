// The table of what rules may hold, held against what we ship and what a person sets: every
// rules source and level of data/ compiles and reads back whole, and the rules window's ranges
// reach the table's where the table says they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/uti/uti_byteblob.h"
#include "frontend/app_levelsetup.h"
#include "frontend/state_titlescreen.h"
#include "frontend/title_gamesetupwin.h"
#include "game/CLevelBallGrid.h"
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "tools/mkdata/gametext.h"

namespace {

std::vector<std::string> shipped(const std::string& extension) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(MT_SOURCE_DIR) + "/data"))
        if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path().string());
    return out;
}

const game_rulelimit& limitof(game_rules& r, const int32_t* value) {
    const game_rulelimit* l = game_rulelimitof(r, value);
    EXPECT_NE(l, nullptr);
    static const game_rulelimit none{};
    return l ? *l : none;
}

TEST(ShippedRules, EveryRulesSourceCompilesAndReadsBackInside) {
    const std::vector<std::string> sources = shipped(".rules");
    ASSERT_GT(sources.size(), 20u) << "the rules of data/ and its worlds";
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        MkContext ctx;
        GameText text;
        game_rules rules;
        ASSERT_TRUE(text.open(ctx, source) && read_rules(text, rules));
        uti_byteblob b;
        rules.save(b);
        EXPECT_EQ(rules.findoutside().getlength(), 0) << rules.findoutside().c_str();
        game_rules back;
        uti_string why;
        EXPECT_TRUE(back.loadfile(b, why, uti_string(source.c_str()))) << why.c_str();
        uti_byteblob again;
        back.save(again);
        EXPECT_EQ(std::string(again.getdataptr(), again.getdataptr() + again.getsize()),
                  std::string(b.getdataptr(), b.getdataptr() + b.getsize()))
            << "read back unchanged";
        // As a level plays them and as a practice game does.
        for (int drop : {app_levelsetup::fastdropspeed, state_titlescreen::practicefastdrop}) {
            back.fastdropspeed = drop;
            back.inventoryflag = 1;
            EXPECT_EQ(back.findoutside().getlength(), 0) << back.findoutside().c_str();
        }
    }
}

TEST(ShippedRules, EveryLevelCompilesAndNamesShippedRules) {
    std::set<std::string> rules;
    for (const std::string& source : shipped(".rules"))
        rules.insert(std::filesystem::path(source).stem().string() + ".rul");
    const std::vector<std::string> levels = shipped(".level");
    ASSERT_GT(levels.size(), 20u);
    for (const std::string& source : levels) {
        SCOPED_TRACE(source);
        MkContext ctx;
        GameText text;
        CLevelBallGrid level;
        ASSERT_TRUE(text.open(ctx, source) && read_level(text, level));
        const std::string named = level.secondtext.c_str();
        if (!named.empty()) {
            EXPECT_EQ(rules.count(named), 1u) << named;
        }
    }
}

// The window's ranges are the Part's own; where the table says what a person sets, they meet.
TEST(ShippedRules, TheRulesWindowReachesTheTablesTops) {
    game_rules d;
    for (const title_gamesetupwin::sliderspec& s : title_gamesetupwin::sliders) {
        SCOPED_TRACE(s.slider);
        const game_rulelimit& l = limitof(d, &(d.*s.field));
        EXPECT_LE(l.minimum, std::min(s.minimum, s.lowest));
        // A grid's rows go on past the window's 60, to what a grid holds.
        if (s.field != &game_rules::height) {
            EXPECT_EQ(l.maximum, std::max(s.maximum, s.highest));
        }
    }
    // Percentages and the start speed: the whole range is the person's.
    for (int32_t game_rules::*field :
         {&game_rules::singleballpercent, &game_rules::fillpercent, &game_rules::startspeedlevel}) {
        for (const title_gamesetupwin::sliderspec& s : title_gamesetupwin::sliders)
            if (s.field == field) {
                EXPECT_EQ(limitof(d, &(d.*field)).minimum, s.minimum) << s.slider;
            }
    }
}

} // namespace
