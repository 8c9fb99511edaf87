#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"

// A line of text shown over a grid for a while, then faded out and removed. The grid keeps
// the lines' lives; where and how they are drawn is the drawing passes' business.
class game_messageline {
public:
    // Lines a grid adds live this long unless it holds them alive.
    static constexpr int defaultlife = 5000;
    // Frames a dead line is still erased before it goes.
    static constexpr int fadeframes = 4;

    explicit game_messageline(const uti_string& text, int life = defaultlife) : id(newid()), text(text), life(life) {}

    // Never 0, and new for each line (a 32-bit count): whoever keeps a line it does not own keeps
    // its id and asks the owner for it, since a new line may take a deleted one's address.
    const uint32_t id;
    int32_t fadecount = 0;
    uti_string text;
    int32_t x = 0, y = 0; // screen position of the text's top-left, set by the layout
    int32_t width = 0;
    int32_t life; // ms; drawn while above 0

    bool isalive() const { return life > 0; }
    // One frame (at least 1 ms counts). False once the line has faded out and must be removed.
    bool update(int frametime);

private:
    static uint32_t newid();
};
