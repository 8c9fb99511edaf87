// The one table of what a rules value may hold, held against everything that makes or reads
// rules: the authoring tool takes each value at either limit and refuses the next one past it,
// the reader of rules files reads a record holding a limit as it is and one holding a value past
// it with that value alone brought inside, and what the rules window, a level and a practice
// game set lies inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/uti/uti_byteblob.h"
#include "frontend/app_levelsetup.h"
#include "frontend/state_titlescreen.h"
#include "frontend/title_gamesetupwin.h"
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "support/temp_folder.h"
#include "tools/mkdata/gametext.h"

namespace {

using bytes = std::vector<unsigned char>;

bytes saved(const game_rules& r) {
    uti_byteblob b;
    r.save(b);
    return bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

// The authoring tool's statement that sets the entry of the field to v, as the table has it
// read, the other values it sets being those of the rules given.
std::string statement(const game_rulelimit& limit, size_t index, int32_t v, game_rules& d) {
    std::string s = limit.keyword;
    auto value = [&](const game_rulelimit& l, size_t i) {
        return " " + std::to_string(&l == &limit && i == index ? v : l.values(d)[i]);
    };
    switch (limit.form) {
    case game_ruleform::one: return s + value(limit, 0);
    case game_ruleform::all:
        for (size_t i = 0; i < limit.values(d).size(); ++i) s += value(limit, i);
        return s;
    case game_ruleform::each: {
        s += " " + std::to_string(limit.first + static_cast<int>(index));
        std::vector<const game_rulelimit*> fields;
        for (const game_rulelimit& l : game_rulelimits())
            if (std::string(l.keyword) == limit.keyword) fields.push_back(&l);
        std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->place < b->place; });
        for (const game_rulelimit* l : fields) s += value(*l, index);
        return s;
    }
    }
    return s;
}

class RulesLimits : public ::testing::Test {
protected:
    // The rules the authoring tool makes of the statement; false when it refuses them.
    bool compile(const std::string& line, game_rules& rules) {
        const std::string path = folder.path() + "/made.rules";
        std::ofstream(path) << line << "\nplayer order\nrandom\nend order\n";
        MkContext ctx;
        GameText text;
        return text.open(ctx, path) && read_rules(text, rules);
    }
    // What the reader of rules files says of the record: empty when it reads whole (into read).
    static std::string damage(const bytes& record, game_rules& read) {
        uti_byteblob b;
        b.setdata(record.data(), int(record.size()));
        uti_string why;
        return read.loadfile(b, why, uti_string()) ? std::string() : std::string(why.c_str());
    }

    mt_test::TempFolder folder{"mt-rules"};
    game_rules defaults;
};

TEST_F(RulesLimits, EveryValueAtItsLimitsIsMadeAndReadAndNoneBeyond) {
    for (const game_rulelimit& limit : game_rulelimits()) {
        const size_t count = limit.values(defaults).size();
        // The first and the last entry of a table: the others are made and read alike.
        const std::vector<size_t> indexes = count > 1 ? std::vector<size_t>{0, count - 1} : std::vector<size_t>{0};
        for (size_t index : indexes) {
            const std::string label = limit.label(index).c_str();
            SCOPED_TRACE(label);
            for (int32_t v : {limit.minimum, limit.maximum}) {
                const std::string text = statement(limit, index, v, defaults);
                game_rules r;
                ASSERT_TRUE(compile(text, r)) << text;
                // That value and nothing else.
                EXPECT_EQ(limit.values(r)[index], v) << text;
                limit.values(r)[index] = limit.values(defaults)[index];
                EXPECT_EQ(saved(r), saved(defaults)) << text;
                limit.values(r)[index] = v;
                game_rules read;
                EXPECT_EQ(damage(saved(r), read), "") << v;
                EXPECT_EQ(saved(read), saved(r)) << v;
            }
            for (int32_t v : {limit.minimum - 1, limit.maximum + 1}) {
                const std::string text = statement(limit, index, v, defaults);
                game_rules r;
                EXPECT_FALSE(compile(text, r)) << text;
                // A record holding it all the same reads as a player file's rules do: brought
                // inside, it holds the limit in its place and nothing else changes.
                game_rules past;
                limit.values(past)[index] = v;
                game_rules read;
                EXPECT_EQ(damage(saved(past), read), "") << v;
                game_rules inside;
                limit.values(inside)[index] = v < limit.minimum ? limit.minimum : limit.maximum;
                EXPECT_EQ(saved(read), saved(inside)) << v;
            }
        }
    }
}

TEST_F(RulesLimits, WhatThePlayerAndTheGameSetLiesInside) {
    auto inside = [this](const int32_t* value, int lowest, int highest) {
        const game_rulelimit* limit = game_rulelimitof(defaults, value);
        ASSERT_NE(limit, nullptr);
        EXPECT_LE(limit->minimum, lowest) << limit->name;
        EXPECT_GE(limit->maximum, highest) << limit->name;
    };
    for (const title_gamesetupwin::sliderspec& s : title_gamesetupwin::sliders) {
        SCOPED_TRACE(s.slider);
        inside(&(defaults.*s.field), std::min(s.minimum, s.lowest), std::max(s.maximum, s.highest));
    }
    for (int fastdrop : {app_levelsetup::fastdropspeed, state_titlescreen::practicefastdrop})
        inside(&defaults.fastdropspeed, fastdrop, fastdrop);
    // The defaults themselves.
    EXPECT_EQ(defaults.findoutside().getlength(), 0) << defaults.findoutside().c_str();
}

} // namespace
