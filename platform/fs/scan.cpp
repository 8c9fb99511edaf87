/*
 * Lists the names in one folder that fit a wildcard pattern. scan_directory splits the pattern at
 * its last slash, corrects the folder's letter case from the disk, filters the entries through
 * wildcard_match and sorts what is left. Wildcards work only in the last component; in the folder
 * part they are ordinary characters.
 */
#include "platform/fs/scan.h"

#include "platform/fs/path.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace plat {

namespace {

char scanfold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Folding to upper case, the order in which a case-insensitive file system keeps a folder
// ("A_B" after "AAB"); names equal but for case fall back to byte order.
bool less_nocase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that bytes above 127 sort after the ASCII letters even where
        // char is signed.
        unsigned char x = static_cast<unsigned char>(upper(a[i])), y = static_cast<unsigned char>(upper(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

} // namespace

bool wildcard_match(const std::string& pattern, const std::string& name) {
    // Greedy with one backtrack point: linear in practice, never exponential.
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || scanfold(pattern[p]) == scanfold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // The last star takes in one more character and matching restarts behind it. For "*ab"
            // and "aab", 'b' fails against the second 'a', so n goes back to 1 and "ab" then fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> scan_directory(const std::string& windows_pattern, ScanFor what) {
    std::vector<std::string> names;
    std::string native = native_path(windows_pattern);
    if (native.empty()) return names;
    size_t slash = native.find_last_of('/');
    // A slash at position 0 is the root itself and is kept; cutting before it would leave an empty
    // folder name.
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
    std::string leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    if (leaf.empty()) return names;
    folder = resolve_native_path(folder);

    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !wildcard_match(leaf, name)) continue;
        bool regular = what == ScanFor::names || e->d_type == DT_REG;
        // Some file systems leave the type unknown, and a link has to be followed: stat accepts it
        // when its target is a regular file.
        if (!regular && (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)) {
            struct stat st {};
            regular = ::stat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), less_nocase);
    return names;
}

} // namespace plat
