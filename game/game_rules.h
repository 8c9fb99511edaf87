#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"
#include "game/game_rule_pieceorder.h"

class fio_reader;
class fio_writer;

// The complete rule set of a grid, stored as a ".rul" record (also inside player files and
// team-configuration messages), with the table of random numbers from which the grid's choices
// of play are drawn. The table is filled locally and copied with the rules, never stored or sent.
class game_rules {
public:
    static constexpr int speedlevels = 10;
    static constexpr int pricekinds = 64; // indexed by powerup kind - 100
    static constexpr int randomsize = 1000;

    game_rules();
    game_rules(const game_rules&) = delete;
    game_rules& operator=(const game_rules&) = delete;

    game_rule_pieceorder playerorder; // where the players' pieces come from
    game_rule_pieceorder droporder;   // where the drop pieces come from
    uti_string name;
    uti_string secondtext; // stored, sent and copied; not interpreted
    int32_t startspeedlevel;
    int32_t fillpercent;
    int32_t singleballpercent;
    int32_t fallspeeds[speedlevels];      // 1/1000 cell per second
    int32_t levelthresholds[speedlevels]; // pieces placed to reach each level
    int32_t fastdropspeed;                // 1/1000 cell per ms
    int32_t colours;
    int32_t width;
    int32_t height;
    int32_t startscore;
    int32_t piecelimit; // 0 = none
    int32_t timelimit;  // seconds; 0 = none
    int32_t scorelimit; // 0 = none
    int32_t inventoryflag;
    int32_t pricestepflag;
    int32_t baseprices[pricekinds];
    int32_t lowerpricebounds[pricekinds];
    int32_t upperpricebounds[pricekinds];
    int32_t pricesteps[pricekinds];
    int32_t randomtable[randomsize];
    int32_t randomindex;

    // Every stored field to its default; the piece orders emptied and bound to this object and
    // the player order given one random-piece operand. Keeps the random table and both texts.
    void setdefaults();
    int save(fio_writer& writer) const;
    int savetofile(int handle) const;
    // 0; a record that ends early leaves the later fields as they were. -1 when reading fails
    // (the rules are then reset to the defaults).
    int load(fio_reader& reader);
    int loadfromfile(int handle);
    // A rules file (named for the log): the record and nothing after it. False, with why (for
    // people), when it cannot be read: the record ends early or in a piece order that does not
    // read, or bytes follow it; the rules are then the defaults, without a name. A record that
    // reads is brought inside its limits (game_rulelimits.h) as a player file's rules are, each
    // value changed logged with the file's name.
    bool loadfile(fio_reader& reader, uti_string& why, const uti_string& file);
    // The first value outside its limits, for people ("its width of 0 is outside 1 to 60");
    // empty when every value lies inside.
    uti_string findoutside();
    // Every value outside its limits becomes the nearer limit, each logged as by who, naming
    // the field; the values inside stay as they are. How many were changed.
    int bringinside(const char* who);
    // Every field, the random table and its index included; the piece orders stay bound here.
    void copy(const game_rules& other);
    uti_string describe() const;
    uti_string getname() const { return name; }
    int randomize();
    // The next entry of the random table modulo n; 0 without a draw when n is not positive.
    int random(int n);

    // The stored values brought into what the game can use; the stored values themselves stay
    // as they came, so that a record is written back unchanged.
    int getcolours() const;         // 1..7
    int getwidth() const;           // 1..32
    int getheight() const;          // 1..64
    int getstartspeedlevel() const; // 0..9
    int getfillpercent() const;     // 0..100
    int getfallspeed(int level) const;
    int getlevelthreshold(int level) const;

private:
    // The record's fields; isshort: it ended early; orders: both piece orders read whole.
    void read(fio_reader& reader, bool& isshort, bool& orders);
};
