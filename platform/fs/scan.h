#pragma once
#include <string>
#include <vector>

namespace plat {

// True when the name fits the pattern: "*" stands for any run of characters (also none), "?"
// for exactly one; letters match in any case.
bool wildcard_match(const std::string& pattern, const std::string& name);

// The regular files of a folder whose names fit the pattern's last component, which may name
// a folder before it ("*.mp3", "P?????.PLR", "C:\saves\*.plr"). Names only, sorted without
// regard to letter case, compared as upper case ("A_B" after "AAB"); names equal but for case
// in byte order. A missing folder gives none.
std::vector<std::string> scan_directory(const std::string& windows_pattern);

} // namespace plat
