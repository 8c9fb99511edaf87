#pragma once
#include <cstdint>

// The price of one powerup kind on a grid. Prices stay at their base during a game.
class game_powerupprice {
public:
    int32_t baseprice = 0;
    int32_t lowerbound = 0;
    int32_t upperbound = 0;
    int32_t currentprice = 0;
    int32_t flag = 0;
    int32_t step = 0;

    int set(int lower, int upper, int base, int step);
};
