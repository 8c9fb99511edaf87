#pragma once
#include <string>

class apx_application;

// The program's entry sequence over its application object: the command line and its
// switches, preinit, the window, the toolbox, init, "togglefps", then the main loop until the
// program quits, and the managers stopped again. Returns the exit code: 0 after a normal quit;
// apx_nodisplay or apx_nogame when the toolbox could not start; apx_exit_startfailed (1) when
// the start-up failed in any other way.
int apx_winmain(apx_application& app, void* instance, const std::string& commandline, int showcommand);

// All of main: keeps the command line, runs the script named by MARBLETIDE_SCRIPT (headless
// only) around apx_winmain, and returns the exit code (a script's own codes are in
// apx_scriptdriver.h).
int apx_main(apx_application& app, int argc, char** argv);
