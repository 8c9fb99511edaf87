#pragma once

namespace plat {

// Where the platform layer's own log lines go. The engine installs a function that forwards
// them to its log; until then (or after nullptr) lines go to stderr when the environment
// variable MARBLETIDE_PLATFORM_LOG is set, and nowhere otherwise.
using LogFunction = void (*)(const char* line);
void set_log_function(LogFunction fn);

// Formats a line printf-style (any length, never truncated) and hands it to the log function.
// Lines follow the engine's convention: a leading "\n", then "plat::module: text".
void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace plat
