// The one table of what a rules value may hold, held against everything that makes or reads
// rules: the authoring tool takes each value at either limit and refuses the next one past it,
// the reader of rules files reads a record holding a limit whole and calls one holding a value
// past it damaged, naming the value, rules brought inside change that value alone, and what the
// rules window, a level and a practice game set lies inside.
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

// The statement of the authoring tool's text that sets one value of the rules, the other values
// it sets being the defaults.
struct statement {
    const int32_t* value; // in the defaults the statements are made from
    std::function<std::string(int32_t)> text;
};

std::string list(const std::vector<int32_t>& values) {
    std::string s;
    for (int32_t v : values) s += " " + std::to_string(v);
    return s;
}

std::vector<statement> statements(game_rules& d) {
    std::vector<statement> out;
    const std::pair<const char*, int32_t*> single[] = {
        {"colours", &d.colours},
        {"width", &d.width},
        {"height", &d.height},
        {"fill", &d.fillpercent},
        {"singleball", &d.singleballpercent},
        {"startspeed", &d.startspeedlevel},
        {"startscore", &d.startscore},
        {"fastdrop", &d.fastdropspeed},
        {"piecelimit", &d.piecelimit},
        {"scorelimit", &d.scorelimit},
        {"timelimit", &d.timelimit},
        {"inventory", &d.inventoryflag},
        {"pricestep", &d.pricestepflag},
    };
    for (const auto& one : single) {
        const std::string key = one.first;
        out.push_back({one.second, [key](int32_t v) { return key + " " + std::to_string(v); }});
    }
    for (const auto& tables : {std::pair{"fallspeeds", d.fallspeeds}, std::pair{"thresholds", d.levelthresholds}}) {
        const std::string key = tables.first;
        const int32_t* table = tables.second;
        for (int i = 0; i < game_rules::speedlevels; ++i)
            out.push_back({&table[i], [key, table, i](int32_t v) {
                               std::vector<int32_t> values(table, table + game_rules::speedlevels);
                               values[size_t(i)] = v;
                               return key + list(values);
                           }});
    }
    // price KIND BASE LOWER UPPER STEP
    for (int i = 0; i < game_rules::pricekinds; ++i) {
        const int32_t* parts[] = {&d.baseprices[i], &d.lowerpricebounds[i], &d.upperpricebounds[i], &d.pricesteps[i]};
        for (size_t p = 0; p < 4; ++p)
            out.push_back({parts[p], [parts, p, i](int32_t v) {
                               std::vector<int32_t> values{*parts[0], *parts[1], *parts[2], *parts[3]};
                               values[p] = v;
                               return "price " + std::to_string(100 + i) + list(values);
                           }});
    }
    return out;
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
    // What the reader of rules files says of the record: empty when it reads whole.
    static std::string damage(const bytes& record) {
        uti_byteblob b;
        b.setdata(record.data(), int(record.size()));
        game_rules r;
        uti_string why;
        return r.loadfile(b, why) ? std::string() : std::string(why.c_str());
    }

    mt_test::TempFolder folder{"mt-rules"};
    game_rules defaults;
};

TEST_F(RulesLimits, EveryValueAtItsLimitsIsMadeAndReadAndNoneBeyond) {
    const std::vector<statement> made = statements(defaults);
    for (const game_rulelimit& limit : game_rulelimits()) {
        const size_t count = limit.values(defaults).size();
        // The first and the last entry of a table: the others are made and read alike.
        const std::vector<size_t> indexes = count > 1 ? std::vector<size_t>{0, count - 1} : std::vector<size_t>{0};
        for (size_t index : indexes) {
            const std::string label = limit.label(index).c_str();
            SCOPED_TRACE(label);
            const int32_t* at = &limit.values(defaults)[index];
            auto s = std::find_if(made.begin(), made.end(), [at](const statement& m) { return m.value == at; });
            ASSERT_NE(s, made.end()) << "the authoring tool sets no such value";
            for (int32_t v : {limit.minimum, limit.maximum}) {
                game_rules r;
                ASSERT_TRUE(compile(s->text(v), r)) << s->text(v);
                EXPECT_EQ(limit.values(r)[index], v);
                EXPECT_EQ(damage(saved(r)), "") << v;
            }
            for (int32_t v : {limit.minimum - 1, limit.maximum + 1}) {
                game_rules r;
                EXPECT_FALSE(compile(s->text(v), r)) << s->text(v);
                // A record holding it all the same is damaged; brought inside, it holds the limit
                // in its place and nothing else changes.
                game_rules past;
                limit.values(past)[index] = v;
                EXPECT_EQ(damage(saved(past)), "its " + label + " of " + std::to_string(v) + " is outside " +
                                                   std::to_string(limit.minimum) + " to " +
                                                   std::to_string(limit.maximum));
                EXPECT_EQ(past.bringinside("test"), 1);
                game_rules inside;
                limit.values(inside)[index] = v < limit.minimum ? limit.minimum : limit.maximum;
                EXPECT_EQ(saved(past), saved(inside)) << v;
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
