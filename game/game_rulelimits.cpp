#include "game/game_rulelimits.h"
#include "game/game_ballarray.h"
#include "game/game_ballkind.h"
#include "game/game_player.h"
#include "game/game_rules.h"

namespace {

using form = game_ruleform;

constexpr int32_t most = game_player::maxscore;
// The speeds are bound by what a player sees, on the commonest display: 60 frames a second,
// frames the timer counts as 16 or 17 ms. (A piece moves as far in a second at any frame rate.)
constexpr int32_t displayframe = 17; // ms, the longer frame of a 60 Hz display
// No level falls slower than a piece creeps while Pause holds it: a player sees Pause hold a
// piece, never hurry it.
constexpr int32_t slowestfall = game_player::creepspeed; // 1/1000 cell per second
// Well above what our rules and levels use (6500): 20 rows a second, a third of a row in a 60 Hz
// frame, so that a piece falling this fast is drawn on every row it passes.
constexpr int32_t fastestfall = 20000; // 1/1000 cell per second
// Held down, the drop alone moves a piece less than a row in a 60 Hz frame (58 x 17 = 986
// thousandths), so that a player sees it on every row it passes (the fall adds its own share);
// well above what our rules use (25). The drop is never 0: a piece held down comes down.
constexpr int32_t fastestdrop = (1000 - 1) / displayframe; // 1/1000 cell per millisecond
// A player's piece is 3 x 3 about its middle column and row: a grid narrower or lower than it
// ends its game on the first piece that does not fit.
constexpr int32_t smallestside = 3;
// Pieces, for the level thresholds and the piece limit; seconds for a day's game.
constexpr int32_t mostpieces = 1000000;
constexpr int32_t longestgame = 86400;

template <auto field>
std::span<int32_t> one(game_rules& r) {
    return std::span<int32_t>(&(r.*field), 1);
}
template <auto field>
std::span<int32_t> table(game_rules& r) {
    return std::span<int32_t>(r.*field);
}

// One list of the fields: what the authoring tool reads, what every reader holds values to.
const game_rulelimit limits[] = {
    {"single-ball share", "singleball", form::one, 1, nullptr, 0, 0, 100, &one<&game_rules::singleballpercent>},
    {"fill", "fill", form::one, 1, nullptr, 0, 0, 100, &one<&game_rules::fillpercent>},
    {"colour count", "colours", form::one, 1, nullptr, 0, 1, game_maxcolours, &one<&game_rules::colours>},
    {"fall speed", "fallspeeds", form::all, 1, "level", 0, slowestfall, fastestfall, &table<&game_rules::fallspeeds>},
    {"threshold", "thresholds", form::all, 1, "level", 0, 0, mostpieces, &table<&game_rules::levelthresholds>},
    {"fast-drop speed", "fastdrop", form::one, 1, nullptr, 0, 1, fastestdrop, &one<&game_rules::fastdropspeed>},
    {"piece limit", "piecelimit", form::one, 1, nullptr, 0, 0, mostpieces, &one<&game_rules::piecelimit>},
    // The rules window sets up to 60 columns; a grid plays at most maxcolumns of them.
    {"width", "width", form::one, 1, nullptr, 0, smallestside, 60, &one<&game_rules::width>},
    {"height", "height", form::one, 1, nullptr, 0, smallestside, game_ballarray::maxrows, &one<&game_rules::height>},
    // A price, or -1: not for sale. "price KIND BASE LOWER UPPER STEP"
    {"lower price bound", "price", form::each, 2, "kind", 100, -1, most, &table<&game_rules::lowerpricebounds>},
    {"upper price bound", "price", form::each, 3, "kind", 100, -1, most, &table<&game_rules::upperpricebounds>},
    {"base price", "price", form::each, 1, "kind", 100, -1, most, &table<&game_rules::baseprices>},
    {"price step", "price", form::each, 4, "kind", 100, 0, most, &table<&game_rules::pricesteps>},
    {"inventory flag", "inventory", form::one, 1, nullptr, 0, 0, 1, &one<&game_rules::inventoryflag>},
    {"price-step flag", "pricestep", form::one, 1, nullptr, 0, 0, 1, &one<&game_rules::pricestepflag>},
    {"score limit", "scorelimit", form::one, 1, nullptr, 0, 0, most, &one<&game_rules::scorelimit>},
    {"start speed", "startspeed", form::one, 1, nullptr, 0, 0, game_rules::speedlevels - 1,
     &one<&game_rules::startspeedlevel>},
    // An adventure's level begins on its funds.
    {"start score", "startscore", form::one, 1, nullptr, 0, -most, most, &one<&game_rules::startscore>},
    {"time limit", "timelimit", form::one, 1, nullptr, 0, 0, longestgame, &one<&game_rules::timelimit>},
};

} // namespace

uti_string game_rulelimit::label(size_t index) const {
    uti_string s;
    if (entry)
        s.format("%s %d %s", entry, first + static_cast<int>(index), name);
    else
        s = name;
    return s;
}

std::span<const game_rulelimit> game_rulelimits() { return limits; }

const game_rulelimit* game_rulelimitof(game_rules& rules, const int32_t* value) {
    for (const game_rulelimit& l : limits)
        for (const int32_t& v : l.values(rules))
            if (&v == value) return &l;
    return nullptr;
}
