#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"
#include "frontend/game_advworldrecord.h"

class fio_reader;
class fio_writer;

// One adventure's progress: the powerups owned, the funds, the world being played and, per
// world, its record. The current world record is derived from the current world whenever it is
// asked for, so that copies of a record never point into one another.
class game_advsavegame {
public:
    static constexpr int worldcount = 16; // stored; the adventure uses the first six
    static constexpr int adventureworlds = 6;
    static constexpr int powerupkinds = 64; // indexed by powerup kind - 100
    // Stored bytes besides the characters of the name and the description.
    static constexpr int fixedsize = 4 + 4 + powerupkinds * 4 + 4 + 4 + worldcount * game_advworldrecord::storedsize;

    // A fresh adventure: fresh world records, then reset.
    game_advsavegame();

    uti_string name;           // the date of the reset, "MM/DD/YY"
    uti_string description;    // set by the save-game dialog
    int32_t currentworld = -1; // -1 none
    int32_t powerups[powerupkinds] = {};
    game_advworldrecord worlds[worldcount];

    // Name := today, description empty, funds 0, no current world, no powerups. The world
    // records are not touched.
    void reset();
    // 0; -1 when the record ends early (the fields after the end keep their values). A value
    // read outside its limits (game_advlimits) is brought inside, logged, and said by getmended.
    int load(fio_reader& reader);
    int loadfromfile(int handle);
    // 0, or -1 when the writer failed. Only values inside the limits are written: one outside
    // is written brought inside (and logged), the record itself is left as it is.
    int save(fio_writer& writer) const;
    int savetofile(int handle) const;
    void setname(const uti_string& text) { name = text; }
    void setdescription(const uti_string& text) { description = text; }
    void copyfrom(const game_advsavegame& other);
    // The money to spend in shops, always inside its limits (0 to the score's bound): every
    // change passes the two below.
    int32_t getfunds() const { return m_funds; }
    // The funds := value brought inside (logged when it was outside); what they hold now.
    int32_t setfunds(int64_t value);
    // Adds the amount (takes it when negative) when the funds stay inside: true; false leaves
    // them as they are, so that a purchase they cannot pay or a sale past the bound is refused.
    bool addfunds(int64_t amount);
    // Completed worlds among the first six (0 to 6).
    int countdoneworlds() const;
    // Every field brought inside its limits, each change logged for who; the number changed.
    int bringinside(const char* who);
    // What the last load brought inside, for people ("its funds of -1 became 0, ..."); empty
    // when it read whole and sound. Not stored, not copied by copyfrom.
    const uti_string& getmended() const { return m_mended; }
    // The record of the current world; null when the current world lies outside 0 to 15.
    game_advworldrecord* getcurrentworldrecord();
    const game_advworldrecord* getcurrentworldrecord() const;

private:
    int write(fio_writer& writer) const;

    int32_t m_funds = 0;
    uti_string m_mended;
};
