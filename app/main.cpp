#include "platform/core/process.h"

#include <cstdio>

int main(int argc, char** argv) {
    plat::set_command_line(argc, argv);
    std::printf("marbletide: no display is available yet\n");
    return 0;
}
