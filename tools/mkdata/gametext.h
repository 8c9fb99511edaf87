#pragma once
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

class CLevelBallGrid;
class game_rule_pieceorder;
class game_rules;

// The text form of the game's records in data/: one statement a line, "#" lines are comments.
// Layouts are rows of cells from the top, one token a cell separated by spaces:
//   .  empty            1..7  a colour        X exit space   K black ball   W wildcard
//   p  random powerup   b  random good one    m  random bad one
//   ?  random colour    *  random colour or powerup           a number: that kind
// and a token ending in "!" is a fixed ball ("X!").
class GameText {
public:
    // Reads the file; false (reported) when it cannot be read.
    bool open(MkContext& ctx, const std::string& path);

    // The next statement split into words; false at the end.
    bool next(std::vector<std::string>& words);
    // The text after the first word of the statement last read, as written.
    std::string rest() const;
    // Reports a problem at the statement last read.
    void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Integers of words[1..], exactly count of them; reported when not.
    bool ints(const std::vector<std::string>& words, size_t count, std::vector<int>& out);
    // Rows up to a line "end <what>" into the layout (its size is the rows' size); reported and
    // false when rows differ in length, a token is unknown or the size is out of 1..99.
    bool layout(CLevelBallGrid& grid, const char* what);
    // Items up to "end order": "loop MIN MAX", "end loop", "pool MIN MAX", "end pool",
    // "delay MIN MAX", "random", and "piece [NAME]" followed by an optional
    // "drop COLUMN END B A" and a layout closed by "end piece".
    bool order(game_rule_pieceorder& order);

    int errors() const { return errors_; }

private:
    MkContext* ctx_ = nullptr;
    std::string path_;
    std::vector<std::string> lines_;
    size_t index_ = 0; // next line
    size_t line_ = 0;  // 1-based number of the statement last read
    int errors_ = 0;
};

// A level's or a rules file's statements (data/levels/*.level, data/rules/*.rules and the same
// files in a world's folder) into the record; false after a reported problem.
bool read_level(GameText& text, CLevelBallGrid& level);
bool read_rules(GameText& text, game_rules& rules);
