#pragma once

class game_player;

// A window powerups are dragged from. The drag's first payload word is the powerup's kind; the
// player who drags is the source's.
class game_powerupdragsource {
public:
    static constexpr int kindword = 0;

    virtual ~game_powerupdragsource() = default;
    // The player who buys what is dragged; null when nobody may drag from here.
    virtual game_player* getdragplayer() const = 0;
};
