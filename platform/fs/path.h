#pragma once
#include <string>

namespace plat {

// Maps a name as the program writes it (Windows style) onto a Linux path, without touching the
// disk: "\" separates folders; "C:\NAME" (or "\NAME") lands in the folder named by
// MARBLETIDE_DRIVE_C (default: the working directory); other relative names stay relative to
// the working directory; a name that starts with "/" is already a Linux path. Another drive
// letter has no place here and gives "" (which no open accepts).
std::string native_path(const std::string& windows_path);

// native_path, then every component that exists on disk in another letter case is replaced by
// its spelling on disk ("p00001.plr" finds "P00001.PLR"). An exact match always wins; among
// several case variants the first in byte order is taken. Components that do not exist are
// kept as written, so the result also names a file about to be created.
std::string resolve_path(const std::string& windows_path);

// The same lookup for a path that is already native.
std::string resolve_native_path(const std::string& native);

} // namespace plat
