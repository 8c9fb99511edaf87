/*
 * Turns Windows-style names into Linux paths in two stages. native_path works on the text, reading
 * only an environment variable for drive C, and resolve_native_path then walks the result from
 * left to right against the disk, correcting the letter case one component at a time. An empty
 * string means there is no path and passes through both stages unchanged.
 */
#include "platform/fs/path.h"

#include "platform/core/log.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace plat {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_nocase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || fold(a[i]) != fold(b[i])) return false;
    return b[i] == '\0';
}

// Joins components with single "/" (repeated separators collapse).
std::string join_components(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\\') c = '/';
        // The backslash was converted just above, so a mixed run such as "\/" collapses too.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

std::string strip_leading_separators(const std::string& s, size_t from) {
    while (from < s.size() && (s[from] == '\\' || s[from] == '/')) ++from;
    return s.substr(from);
}

std::string drive_c(const std::string& rest) {
    const char* base = std::getenv("MARBLETIDE_DRIVE_C");
    std::string tail = join_components(rest);
    if (!base || !*base) return tail.empty() ? "." : tail;
    std::string b = base;
    if (tail.empty()) return b;
    if (b.back() != '/') b += '/';
    return b + tail;
}

// lstat does not follow links, so a link that leads nowhere still counts as an existing name.
bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

} // namespace

std::string native_path(const std::string& w) {
    if (w.empty()) return "";
    if (w[0] == '/') return join_components(w);
    if (w.size() >= 2 && w[1] == ':' && ((w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z'))) {
        if (fold(w[0]) != 'c') {
            log_line("\nplat::native_path: no drive %c: here (\"%s\")", w[0], w.c_str());
            return "";
        }
        // There need not be a separator to strip: "C:NAME" becomes "NAME" and lands in the same
        // folder as "C:\NAME".
        return drive_c(strip_leading_separators(w, 2));
    }
    if (w[0] == '\\') return drive_c(strip_leading_separators(w, 0));
    return join_components(w);
}

std::string resolve_native_path(const std::string& native) {
    if (native.empty() || exists(native)) return native;

    // Split into components; an absolute path keeps its root.
    std::vector<std::string> parts;
    size_t pos = 0;
    const bool absolute = native[0] == '/';
    while (pos <= native.size()) {
        size_t slash = native.find('/', pos);
        if (slash == std::string::npos) slash = native.size();
        // Skips empty pieces, such as the one before the leading slash of an absolute path.
        if (slash > pos) parts.push_back(native.substr(pos, slash - pos));
        pos = slash + 1;
    }
    const bool trailing_slash = native.back() == '/';

    std::string out = absolute ? "/" : "";
    // Turns false at the first component without a match; the rest are then copied as written,
    // without disk lookups.
    bool looking = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (looking && !exists(out + part)) {
            // Not there as written: look for the same name in another letter case.
            std::string best;
            if (DIR* d = ::opendir(out.empty() ? "." : out.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    // Keeping the smallest name makes the choice independent of the order readdir
                    // returns: for "a.txt", "A.TXT" beats "A.txt" because 'T' (84) comes before
                    // 't' (116).
                    if (equal_nocase(part, e->d_name) && (best.empty() || best > e->d_name)) best = e->d_name;
                }
                ::closedir(d);
            }
            if (best.empty())
                looking = false; // nothing below a missing folder can exist
            else
                part = best;
        }
        out += part;
        if (i + 1 < parts.size() || trailing_slash) out += '/';
    }
    return out;
}

std::string resolve_path(const std::string& windows_path) { return resolve_native_path(native_path(windows_path)); }

} // namespace plat
