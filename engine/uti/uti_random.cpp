/*
 * Brings the runtime generator's value into range by taking a remainder.
 */
#include "engine/uti/uti_random.h"

#include "platform/core/rtrandom.h"

int uti_random(int n) {
    if (n <= 0) return 0;
    return plat::rt_rand() % n;
}
