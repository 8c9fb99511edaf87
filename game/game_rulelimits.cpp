#include "game/game_rulelimits.h"
#include "game/game_ballarray.h"
#include "game/game_ballkind.h"
#include "game/game_player.h"
#include "game/game_rules.h"

namespace {

constexpr int32_t most = game_player::maxscore;
// Well above what our rules and levels use (6500 and 25), and low enough that one frame at 60
// frames a second moves a piece less than two rows with both at their top: it never passes
// over a ball. Neither is negative and the drop is never 0: a piece held down comes down.
constexpr int32_t fastestfall = 20000; // 1/1000 cell per second
constexpr int32_t fastestdrop = 50;    // 1/1000 cell per millisecond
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

const game_rulelimit limits[] = {
    {"single-ball share", nullptr, 0, 0, 100, &one<&game_rules::singleballpercent>},
    {"fill", nullptr, 0, 0, 100, &one<&game_rules::fillpercent>},
    {"colour count", nullptr, 0, 1, game_maxcolours, &one<&game_rules::colours>},
    {"fall speed", "level", 0, 0, fastestfall, &table<&game_rules::fallspeeds>},
    {"threshold", "level", 0, 0, mostpieces, &table<&game_rules::levelthresholds>},
    {"fast-drop speed", nullptr, 0, 1, fastestdrop, &one<&game_rules::fastdropspeed>},
    {"piece limit", nullptr, 0, 0, mostpieces, &one<&game_rules::piecelimit>},
    // The rules window sets up to 60 columns; a grid plays at most maxcolumns of them.
    {"width", nullptr, 0, 1, 60, &one<&game_rules::width>},
    {"height", nullptr, 0, 1, game_ballarray::maxrows, &one<&game_rules::height>},
    // A price, or -1: not for sale.
    {"lower price bound", "kind", 100, -1, most, &table<&game_rules::lowerpricebounds>},
    {"upper price bound", "kind", 100, -1, most, &table<&game_rules::upperpricebounds>},
    {"base price", "kind", 100, -1, most, &table<&game_rules::baseprices>},
    {"price step", "kind", 100, 0, most, &table<&game_rules::pricesteps>},
    {"inventory flag", nullptr, 0, 0, 1, &one<&game_rules::inventoryflag>},
    {"price-step flag", nullptr, 0, 0, 1, &one<&game_rules::pricestepflag>},
    {"score limit", nullptr, 0, 0, most, &one<&game_rules::scorelimit>},
    {"start speed", nullptr, 0, 0, game_rules::speedlevels - 1, &one<&game_rules::startspeedlevel>},
    // An adventure's level begins on its funds.
    {"start score", nullptr, 0, -most, most, &one<&game_rules::startscore>},
    {"time limit", nullptr, 0, 0, longestgame, &one<&game_rules::timelimit>},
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
