#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include "engine/uti/uti_string.h"

class game_rules;

// How the authoring tool's text sets a field (data/rules/*.rules):
//   one:  "KEYWORD VALUE"
//   all:  "KEYWORD VALUE ..." with one value for each entry of the table, the first entry first
//   each: "KEYWORD ENTRY VALUE ..." for one entry (its number), with one value for each field of
//         that keyword, each at its place
enum class game_ruleform { one, all, each };

// What each number of a rules record may hold: every value a game can be played with, and the
// values that our rules files and levels, the authoring tool and the rules window make. The
// authoring tool refuses any other in its sources; rules files, player files, rules from
// another computer and whatever rules a grid is set up from are brought inside, each value
// changed logged. The rules window's sliders keep narrower ranges of their own, for what a
// person sets; they lie inside these.
struct game_rulelimit {
    const char* name;    // for people: "fast-drop speed"
    const char* keyword; // the authoring tool's statement that sets it: "fastdrop"
    game_ruleform form;
    int place;         // for the form each: where its value stands after the entry (from 1)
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
