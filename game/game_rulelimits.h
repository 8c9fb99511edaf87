#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include "engine/uti/uti_string.h"

class game_rules;

// What each number of a rules record may hold: exactly the values that our rules files and
// levels, the authoring tool and the rules window make, and nothing else. A rules file holding
// any other is damaged, the authoring tool refuses one in its sources, and rules that come from
// another computer are brought inside before a grid plays them. The rules window's sliders keep
// narrower ranges of their own, for what a person sets; they lie inside these.
struct game_rulelimit {
    const char* name;  // for people: "fast-drop speed"
    const char* entry; // for a table of values, what one entry is for ("level", "kind"); else null
    int first;         // the number of the table's first entry (level 0, kind 100)
    int32_t minimum, maximum;
    std::span<int32_t> (*values)(game_rules& rules);

    // The name, with the entry's number in front for a table: "level 3 fall speed".
    uti_string label(size_t index) const;
};

// The limits of every field, in the order of the stored record.
std::span<const game_rulelimit> game_rulelimits();
// The limits of the field holding the value (a field or an entry of a table of the rules); null
// for anything else.
const game_rulelimit* game_rulelimitof(game_rules& rules, const int32_t* value);
