#include "platform/core/localdate.h"

#include <ctime>
#include <mutex>

namespace plat {

namespace {
std::mutex g_mutex;
std::string g_fixed;
} // namespace

std::string local_date() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_fixed.empty()) return g_fixed;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    char text[16] = {};
    if (!localtime_r(&now, &tm) || std::strftime(text, sizeof text, "%m/%d/%y", &tm) == 0) return "01/01/00";
    return text;
}

void set_local_date(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = text;
}

} // namespace plat
