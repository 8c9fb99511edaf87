/*
 * Reads the date and time from the system unless a process-wide override is set; one mutex guards
 * both overrides, which are independent of each other.
 */
#include "platform/core/localdate.h"

#include <ctime>
#include <mutex>

namespace plat {

namespace {
std::mutex g_mutex;
std::string g_fixed;
// Negative means no override, so 0 can be fixed as a time.
int64_t g_seconds = -1;
} // namespace

std::string local_date() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_fixed.empty()) return g_fixed;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    char text[16] = {};
    // The constant text stands in when the time cannot be converted.
    if (!localtime_r(&now, &tm) || std::strftime(text, sizeof text, "%m/%d/%y", &tm) == 0) return "01/01/00";
    return text;
}

void set_local_date(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = text;
}

int64_t time_seconds() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_seconds >= 0) return g_seconds;
    }
    return int64_t(std::time(nullptr));
}

void set_time_seconds(int64_t seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seconds = seconds < 0 ? -1 : seconds;
}

} // namespace plat
