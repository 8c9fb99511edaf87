#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"
#include "game/game_endcause.h"

class fio_reader;
class fio_writer;
class game_rules;

// One player's record of one game: when and how long it was played, score and rank, counters
// and a summary of the rules. Kept by every player while playing, appended to the player file
// at the end, shown by the summary window and sent in the closure statistics.
class game_gameresult {
public:
    static constexpr int tablesize = 64;
    // Stored bytes besides the characters of the date, game name and game comment.
    static constexpr int fixedsize = 3 * 4 + 21 * 4 + tablesize * 4;

    game_gameresult();

    uti_string gamename;     // nothing in the game writes it
    uti_string gamecomment;  // nothing in the game writes it
    uti_string date;         // "MM/DD/YY", the day of the reset
    uti_string scenarioname; // the rules' name; neither stored nor copied
    int32_t gametype;
    int32_t score;
    int32_t startingscore;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    int32_t rank; // 1-based place among all players
    int32_t totalplayers;
    int32_t benevolentused;
    int32_t malevolentused;
    int32_t otherused;
    int32_t pointsspent; // nothing in the game adds to it
    int32_t piecesdropped;
    int32_t totalairtime; // seconds, summed over pieces
    int32_t ballsplaced;
    int32_t highestlevel;
    int32_t startinglevel;
    int32_t startingrowsfilled;
    int32_t width;
    int32_t height;
    int32_t colours;
    int32_t table[tablesize]; // nothing in the game writes it
    int32_t endcause;         // a game_endcause, set when the game ends; neither stored nor sent

    // Date := today; both names empty; every number and the table 0 (no end cause). The
    // scenario name stays.
    void reset();
    // 0, or -1 when the writer reported a failure.
    int save(fio_writer& writer) const;
    // 0. A record that ends early keeps its previous values in the fields not read, and the
    // load returns -1.
    int load(fio_reader& reader);
    // Every stored field and the end cause; the scenario name stays as it was.
    void copy(const game_gameresult& other);
    // The most uses of powerups of one alignment a record may hold: more than one every frame
    // of a fortnight's play at 70 frames a second, and the three together fit an int32.
    static constexpr int32_t mostpowerupsused = 99999999;
    // Brings a record that came from outside (another computer, a player file) inside what a
    // game records: each powerup counter within 0 to mostpowerupsused, each change logged as
    // who's. The number of values changed.
    int bringinside(const char* who);
    // The three powerup counters added up, wide: a record no reader brought inside (a game's
    // own) still adds up.
    int64_t powerupsused() const;
    void setrules(const game_rules& rules);
    // "%d hrs, %d mins, %d secs".
    uti_string formatplaytime() const;
};

// Sets every count of a 64-entry table (inventories, powerup counts) to 0.
void game_clearinventory(int32_t* table);
// Copies a 64-entry table (inventories, powerup counts).
void game_copyinventory(int32_t* destination, const int32_t* source);
// A 64-entry table as one block of 256 bytes, int32 little-endian each. 0; -1 when the writer
// failed or the block could not be read whole (the table is then unchanged). A stream that
// reads and writes must be passed as the one or the other: the table's constness alone picks.
int game_serializetable64(fio_writer& writer, const int32_t* table);
int game_serializetable64(fio_reader& reader, int32_t* table);
