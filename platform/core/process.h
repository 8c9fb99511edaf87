#pragma once
#include <functional>
#include <string>

namespace plat {

// The command line as one text, arguments joined by single blanks (switches such as "/DEBUG"
// are matched anywhere in it, case-insensitively).
void set_command_line(int argc, char** argv);
void set_command_line(const std::string& line);
const std::string& command_line();
// True when the command line contains the switch, in any letter case.
bool command_line_has(const char* sw);

// Ends the process with a code. Tests install a hook (which typically throws) to catch it.
[[noreturn]] void exit_process(int code);
using ExitHook = std::function<void(int code)>;
void set_exit_hook(ExitHook hook);

// Which backend the platform layer uses: MARBLETIDE_PLATFORM=headless|sdl (default sdl).
enum class Backend { headless, sdl };
Backend backend();
void set_backend(Backend b);
// Whether this build has the backend: the SDL one only when SDL2's development files were there
// at the configure (a headless-only build has the headless one alone).
bool backend_built(Backend b);
// Why the program cannot run on the backend it is asked for, for people, with what to do; empty
// when it can. Without this, a build without SDL2 would run headless where a window was asked
// for, showing nothing and saying nothing.
std::string backend_refusal();

} // namespace plat
