/*
 * Keeps the command line as one string for the switch search, and ends the process through an
 * optional hook that is guarded by a mutex, which the command line is not.
 */
#include "platform/core/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace plat {

namespace {
std::string g_cmdline;
ExitHook g_exit_hook;
std::mutex g_exit_mutex;
} // namespace

void set_command_line(int argc, char** argv) {
    std::string s;
    for (int i = 1; i < argc; ++i) {
        if (!s.empty()) s += ' ';
        s += argv[i];
    }
    g_cmdline = s;
}

void set_command_line(const std::string& line) { g_cmdline = line; }

const std::string& command_line() { return g_cmdline; }

bool command_line_has(const char* sw) {
    if (!sw || !*sw) return false;
    size_t n = std::strlen(sw);
    for (size_t i = 0; i + n <= g_cmdline.size(); ++i)
        if (strncasecmp(g_cmdline.c_str() + i, sw, n) == 0) return true;
    return false;
}

void exit_process(int code) {
    // The hook is copied so that the lock is released before it runs: a hook that calls
    // set_exit_hook would otherwise wait on this same mutex.
    ExitHook hook;
    {
        std::lock_guard<std::mutex> lock(g_exit_mutex);
        hook = g_exit_hook;
    }
    if (hook) hook(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

void set_exit_hook(ExitHook hook) {
    std::lock_guard<std::mutex> lock(g_exit_mutex);
    g_exit_hook = std::move(hook);
}

} // namespace plat
