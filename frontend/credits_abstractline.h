#pragma once

// One line of the credits roll.
class credits_abstractline {
public:
    virtual ~credits_abstractline() = default;
    // Draws the line with its top at y, centred between left and right.
    virtual void draw(int left, int y, int right) = 0;
    // The line's height in pixels, its spacing below included.
    virtual int getheight() const = 0;

    // The gap every line leaves below itself.
    static constexpr int spacing = 3;
};
