#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "engine/kjm/kjm_controlset.h"
#include "engine/uti/uti_string.h"
#include "game/game_rules.h"

class fio_reader;
class fio_writer;

// The profile block of a player file: names and texts, the skin, the rules the player set up
// and the player's control sets with the one selected.
class game_playerprofile {
public:
    // More sets, or more bindings in one set, than any player makes; a file claiming more is
    // damaged.
    static constexpr int maxcontrolsets = 1024;
    static constexpr int maxbindings = 1024;

    game_playerprofile();
    game_playerprofile(const game_playerprofile&) = delete;
    game_playerprofile& operator=(const game_playerprofile&) = delete;

    int32_t selectedcontrolset = 0; // as stored; see getselectedcontrolset
    uti_string name;
    uti_string comment;
    uti_string deathsaying;
    uti_string teamname;
    uti_string skinfile;
    game_rules rules;
    std::vector<std::unique_ptr<kjm_controlset>> controlsets;

    void setdefaults();
    // Appends the keyboard set "Keyboard controls" with the seven default bindings; the set
    // becomes the selected one when it is the only one. Returns the new set.
    kjm_controlset* adddefaultcontrolset();
    // Deletes the set at the index. The selection stays on the set it named (set 0 when that
    // was the one removed) and always within the list. 0; -1 for an index outside the list.
    int removecontrolset(int index);
    void clearcontrolsets();

    int getcontrolsetcount() const { return static_cast<int>(controlsets.size()); }
    // Null for an index outside the list.
    kjm_controlset* getcontrolset(int index) const;
    // The selected set; set 0 when the stored index lies outside the list; null without sets.
    kjm_controlset* getselectedcontrolset() const;

    // The stored block at the reader's position: comment, death saying, name, skin file, team
    // name, the control sets count first, the rules, the selected index. 0; -1 when the block
    // is damaged or ends early (the profile is then partly read). Rules values outside their
    // limits are brought inside, each logged.
    int load(fio_reader& reader);
    int load(int handle);
    // 0, or -1 when the writer failed.
    int save(fio_writer& writer) const;
    int save(int handle) const;
};
