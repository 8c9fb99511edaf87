#pragma once

// What the team list needs of a game's score and statistics windows, which the first team
// builds: the ranking shown anew after every change of rank, and one more ball or powerup of a
// kind that entered play. The windows implement it; the default shows nothing.
class game_scoreboard {
public:
    virtual ~game_scoreboard() = default;

    virtual void refreshscores() {}
    virtual void addstat(int) {}
};
