/*
 * Holds the permitted range of the numbers in a saved adventure and brings stray values back into
 * it. game_advmender::check asks the limit for the value to use, counts the change by field and
 * logs the first few. finish and tell read those counts, so both belong after the last check.
 */
#include "frontend/game_advlimits.h"
#include <algorithm>
#include "engine/uti/uti_log.h"
#include "frontend/map_worldmap.h"
#include "game/game_player.h"

namespace {

// The six planets of an adventure; world records 6 to 15 are carried along unused.
constexpr int32_t lastworld = 5;

// Fields index this table directly, so its order must be that of game_advlimit::field; the
// assertion below catches a wrong number of entries but not a wrong order.
const game_advlimit limits[] = {
    // Funds become a level's starting score, and that score becomes the funds again.
    {"funds", "funds", 0, game_player::maxscore, game_advlimit::nearest},
    {"current world", "current worlds", -1, lastworld, game_advlimit::none},
    {"powerup count", "powerup counts", 0, game_mostpowerups, game_advlimit::nearest},
    {"world-completed mark", "world-completed marks", 0, 1, game_advlimit::set},
    {"node mark", "node marks", 0, 1, game_advlimit::set},
    {"current node", "current nodes", -1, map_worldmap::maxnodes - 1, game_advlimit::none},
};
static_assert(std::size(limits) == game_advlimit::fields);

} // namespace

// The result lies within the limits itself, so a second check of the same value changes nothing.
// For example, a powerup count of 1200 becomes 999, a current world of 9 becomes -1 and a node
// mark of 7 becomes 1.
int32_t game_advlimit::inside(int32_t value) const {
    if (value >= minimum && value <= maximum) return value;
    switch (becomes) {
    case none: return -1;
    case set: return 1;
    case nearest: break;
    }
    return std::clamp(value, minimum, maximum);
}

std::span<const game_advlimit> game_advlimits() { return limits; }

const game_advlimit& game_advlimitof(game_advlimit::field field) { return limits[field]; }

bool game_advmender::check(game_advlimit::field field, int32_t& value, int world, int entry) {
    const game_advlimit& l = limits[field];
    const int32_t inside = l.inside(value);
    if (inside == value) return false;
    tally& t = m_tally[field];
    // Only the first change is remembered, which is enough because tell quotes values only for a
    // field that changed once.
    if (t.count == 0) t.was = value, t.now = inside;
    // The count goes on after the log falls silent: of 64 changed powerup counts four are logged
    // here, and finish reports the other 60.
    if (++t.count <= logged) {
        uti_string label;
        // Powerup kinds are numbered from 100, so slot 0 is logged as kind 100.
        if (field == game_advlimit::powerups)
            label.format("kind %d %s", entry + 100, l.name);
        else if (field == game_advlimit::mark)
            label.format("world record %d node %d mark", world, entry);
        else if (world >= 0)
            label.format("world record %d %s", world, l.name);
        else
            label = l.name;
        // The log line needs the old value, so it has to come before the assignment below.
        uti_log(3, "\n%s: the saved adventure \"%s\": its %s of %d is outside %d to %d; %d is used.", m_who,
                m_which.c_str(), label.c_str(), value, l.minimum, l.maximum, inside);
    }
    value = inside;
    return true;
}

// The counts are not reset, so a second call would log the same totals again.
int game_advmender::finish() {
    int changed = 0;
    for (int f = 0; f < game_advlimit::fields; ++f) {
        const tally& t = m_tally[f];
        const game_advlimit& l = limits[f];
        changed += t.count;
        if (t.count > logged)
            uti_log(3, "\n%s: the saved adventure \"%s\": %d more %s were outside %d to %d and were brought inside.",
                    m_who, m_which.c_str(), t.count - logged, l.plural, l.minimum, l.maximum);
    }
    return changed;
}

uti_string game_advmender::tell() const {
    uti_string text;
    for (int f = 0; f < game_advlimit::fields; ++f) {
        const tally& t = m_tally[f];
        const game_advlimit& l = limits[f];
        if (t.count == 0) continue;
        uti_string part;
        if (t.count == 1 && l.becomes == game_advlimit::none)
            part.format("its %s of %d became none", l.name, t.was);
        else if (t.count == 1)
            part.format("its %s of %d became %d", l.name, t.was, t.now);
        else if (l.becomes == game_advlimit::nearest)
            part.format("%d %s were brought within %d to %d", t.count, l.plural, l.minimum, l.maximum);
        else if (l.becomes == game_advlimit::none)
            part.format("%d %s became none", t.count, l.plural);
        else
            part.format("%d %s became 1", t.count, l.plural);
        // The comma goes in only when a part is already there, so the text neither starts nor ends
        // with one.
        if (text.getlength() > 0) text.appendsz(", ");
        text.append(part);
    }
    return text;
}
