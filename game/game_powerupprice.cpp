/*
 * One call fills all six fields, and the current price starts at the base.
 */
#include "game/game_powerupprice.h"

int game_powerupprice::set(int lower, int upper, int base, int stepvalue) {
    baseprice = base;
    currentprice = base;
    lowerbound = lower;
    upperbound = upper;
    flag = 1;
    step = stepvalue;
    return 0;
}
