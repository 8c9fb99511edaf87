#include <cctype>
#include <cstdio>
#include <string>

#include "engine/uti/uti_log.h"
#include "platform/core/log.h"
#include "platform/core/process.h"

// The entry point as far as the engine exists: command line, debug switch, the first
// milestones. The frame with its window and main loop takes over from here once a display exists.
int main(int argc, char** argv) {
    plat::set_command_line(argc, argv);
    uti_loginitbuffer();
    // Switches are matched anywhere in the upper-cased text.
    std::string upper = plat::command_line();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    if (upper.find("/DEBUG") != std::string::npos) {
        uti_setfilelogging(true);
        uti_log(6, "\n=====================================================");
        uti_log(6, "\nBing!");
        uti_log(6, "\nWinMain(): Debug mode ON!");
    } else {
        uti_setfilelogging(false);
    }
    // The platform layer sits below the engine; its lines join the one log.
    plat::set_log_function([](const char* line) { uti_log(6, "%s", line); });

    uti_log(6, "\nWinMain(): no display is available yet, exiting.");
    // Without a console the start-up log is shown on the terminal.
    std::string log;
    if (uti_getlogbuffer(log)) std::fprintf(stderr, "%s\n", log.c_str());
    uti_logfreebuffer();
    std::printf("marbletide: no display is available yet\n");
    return 0;
}
