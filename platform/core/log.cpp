/*
 * Formats a line, on the stack when it fits and on the heap otherwise, and passes it to the
 * installed function or to default_log.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

namespace {

std::atomic<LogFunction> g_log{nullptr};

void default_log(const char* line) {
    // Read once, at the first line that gets here; an empty value counts as unset.
    static const bool enabled = [] {
        const char* e = std::getenv("MARBLETIDE_PLATFORM_LOG");
        return e && *e;
    }();
    if (!enabled) return;
    // The engine's lines start with a line feed; stderr wants one at the end instead.
    if (*line == '\n') ++line;
    std::fprintf(stderr, "%s\n", line);
}

} // namespace

void set_log_function(LogFunction fn) { g_log.store(fn, std::memory_order_release); }

void log_line(const char* fmt, ...) {
    if (!fmt) return;
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    std::string big;
    const char* line = small;
    // n leaves out the terminator, so 511 characters fit and 512 need a second pass.
    if (size_t(n) >= sizeof small) {
        big.resize(size_t(n) + 1);
        va_start(ap, fmt);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        va_end(ap);
        line = big.c_str();
    }
    // Loaded once, so a change between the test and the call cannot matter.
    LogFunction fn = g_log.load(std::memory_order_acquire);
    (fn ? fn : default_log)(line);
}

} // namespace plat
