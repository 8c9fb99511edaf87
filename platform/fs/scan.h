#pragma once
#include <string>
#include <vector>

namespace plat {

// True when the name fits the pattern: "*" stands for any run of characters (also none), "?"
// for exactly one; letters match in any case.
bool wildcard_match(const std::string& pattern, const std::string& name);

// What a scan lists: the regular files, or every name of the folder that fits, whatever it is
// (also a folder, a pipe, a device or a link that leads nowhere), for lists that name what
// cannot be read.
enum class ScanFor { files, names };

// The regular files of a folder whose names fit the pattern's last component, which may name
// a folder before it ("*.mp3", "P?????.PLR", "C:\saves\*.plr"). Names only, sorted without
// regard to letter case, compared as upper case ("A_B" after "AAB"); names equal but for case
// in byte order. A missing folder gives none.
std::vector<std::string> scan_directory(const std::string& windows_pattern, ScanFor what = ScanFor::files);

} // namespace plat
