#include "engine/uti/uti_random.h"

#include <cstdlib>

int uti_random(int n) {
    if (n <= 0)
        return 0;
    // TODO: draw from plat::rt_rand() once the seeded runtime generator is in platform/core.
    return std::rand() % n;
}
