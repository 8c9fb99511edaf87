#pragma once
// A computer that plays a level through a real player's keys, as a person would: for each new
// piece it weighs every turn and column by playing the piece out on a model of the board
// (drops, groups, black balls, the exits), steers there with the arrow and rotate keys while
// the piece falls, and holds the drop key once it is above its column.
#include <vector>

class game_player;

namespace worlds_test {

// The keys of one frame.
struct keys {
    bool left = false, right = false, rotate = false, down = false;
};

class computer_player {
public:
    explicit computer_player(game_player& player) : player_(player) {}

    // The keys for the coming frame.
    keys think();

    int pieces() const { return pieces_; }

    // A piece's cells row by row; the plan for it is a turn of them and a column.
    struct shape {
        int columns = 0, rows = 0;
        std::vector<int> kinds; // column + row x columns
        bool operator==(const shape&) const = default;
    };
    struct plan {
        shape target;
        int column = 0; // the piece's x in columns
        double value = 0;
    };

private:
    game_player& player_;
    int laststate_ = -1;
    bool planned_ = false;
    plan plan_;
    int frames_ = 0; // since the piece appeared
    int pieces_ = 0;
};

} // namespace worlds_test
