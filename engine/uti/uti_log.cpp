#include "engine/uti/uti_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "platform/core/file_open.h"
#include "platform/fs/path.h"

namespace {

// A hook that logs is served from the next line buffer, so the line it was handed stays
// intact; beyond this depth (a hook that logs every line it gets) lines are dropped.
constexpr int maxdepth = 4;

// Everything below is guarded by the log lock.
char g_lines[maxdepth][uti_loglinemax + 1];
int g_depth = 0;
char* g_buffer = nullptr;
int g_fill = 0;
uti_loghookfunc g_hook = nullptr;
bool g_hookset = false;
bool g_filelogging = false;
std::string* g_path = nullptr; // the log file's native path, resolved when logging turns on
thread_local uti_loghold* t_hold = nullptr;

// "C:\" is the folder named by MARBLETIDE_DRIVE_C; an existing "opal.log" in another letter
// case is the same file, as on the drive the name comes from.
std::string logpath() { return plat::resolve_path("C:\\OPAL.LOG"); }

void resolve_path_locked() {
    if (!g_path) g_path = new std::string;
    *g_path = logpath();
}

// Opened for each line, so that readers see every line at once and a crash loses none; one
// write per line, without a stream's buffer to set up each time.
void appendfile(const char* path, const char* text) {
    // Only into a file: a pipe of that name would hold the program until someone reads it.
    const int fd = plat::open_regular(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return;
    for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text += n;
        left -= size_t(n);
    }
    ::close(fd);
}

void deliver_locked(const char* line) {
    size_t len = std::strlen(line);
    if (g_hookset) {
        try {
            g_hook(line);
        } catch (...) {
        }
    } else if (g_buffer) {
        if (static_cast<size_t>(g_fill) + len >= static_cast<size_t>(uti_logbuffersize)) {
            std::memset(g_buffer, 0, uti_logbuffersize);
            g_fill = 0;
        }
        std::memcpy(g_buffer + g_fill, line, len);
        g_fill += static_cast<int>(len);
        g_buffer[g_fill] = 0;
    }
    // The path was resolved when file logging was turned on: no allocation per line.
    if (g_filelogging) appendfile(g_path->c_str(), line);
}

} // namespace

plat::Lock& uti_getloglock() {
    // Never destroyed: static destructors log too.
    static plat::Lock* lock = new plat::Lock;
    return *lock;
}

void uti_log(int level, const char* format, ...) {
    (void)level;
    if (!format) return;
    try {
        std::lock_guard<plat::Lock> lock(uti_getloglock());
        if (g_depth >= maxdepth) return;
        char* line = g_lines[g_depth];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(line, uti_loglinemax + 1, format, args);
        va_end(args);
        if (n < 0) return;
        if (t_hold) {
            t_hold->m_lines.emplace_back(line);
            return;
        }
        ++g_depth;
        struct leave {
            ~leave() { --g_depth; }
        } leave;
        deliver_locked(line);
    } catch (...) {
    }
}

uti_loghold::uti_loghold() : m_outer(t_hold) { t_hold = this; }

uti_loghold::~uti_loghold() {
    release();
    t_hold = m_outer;
}

std::vector<std::string> uti_loghold::take() { return std::exchange(m_lines, {}); }

void uti_loghold::release() {
    uti_loghold* self = t_hold;
    t_hold = m_outer;
    for (const std::string& line : take()) uti_log(0, "%s", line.c_str());
    t_hold = self;
}

void uti_logmendingonce(const char* file, const char* heading, std::vector<std::string> lines) {
    static std::mutex lock;
    static std::map<std::string, std::vector<std::string>> logged;
    const std::string native = plat::resolve_path(file ? file : "");
    std::lock_guard<std::mutex> hold(lock);
    if (lines.empty()) {
        logged.erase(native);
        return;
    }
    auto at = logged.find(native);
    if (at != logged.end() && at->second == lines) return;
    if (heading) uti_log(3, "%s", heading);
    for (const std::string& line : lines) uti_log(3, "%s", line.c_str());
    logged[native] = std::move(lines);
}

bool uti_logmendingonce(const char* file, const char* heading, const std::function<bool()>& read) {
    std::vector<std::string> mended;
    bool ok = false;
    {
        uti_loghold held;
        ok = read();
        if (ok) mended = held.take();
    }
    if (ok) uti_logmendingonce(file, heading, std::move(mended));
    return ok;
}

void uti_loginitbuffer() {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    if (!g_buffer) g_buffer = new (std::nothrow) char[uti_logbuffersize];
    if (g_buffer) std::memset(g_buffer, 0, uti_logbuffersize);
    g_fill = 0;
}

void uti_logfreebuffer() {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    delete[] g_buffer;
    g_buffer = nullptr;
    g_fill = 0;
}

bool uti_getlogbuffer(std::string& out) {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    if (!g_buffer) {
        out.clear();
        return false;
    }
    out.assign(g_buffer, std::strlen(g_buffer));
    return true;
}

void uti_setloghook(uti_loghookfunc hook) {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    g_hook = hook;
    g_hookset = hook != nullptr;
}

void uti_logtofile(const char* text) {
    if (!text) return;
    try {
        std::string path = logpath();
        std::lock_guard<plat::Lock> lock(uti_getloglock());
        appendfile(path.c_str(), text);
    } catch (...) {
    }
}

void uti_setfilelogging(bool on) {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    if (on) resolve_path_locked();
    g_filelogging = on;
}

std::string uti_getlogfilepath() { return logpath(); }

bool uti_getfilelogging() {
    std::lock_guard<plat::Lock> lock(uti_getloglock());
    return g_filelogging;
}
