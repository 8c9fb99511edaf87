#pragma once
#include "platform/core/atomic_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// File access by the program's own (Windows-style) names; see path.h for the mapping and the
// case-insensitive lookup every call makes.
enum class OpenMode {
    read,             // an existing file, read only
    read_write,       // an existing file, read and write
    create,           // read and write; created when missing, emptied when present
    append,           // read, and writes at the end; created when missing
    create_exclusive, // read and write; fails when the file exists (in any letter case)
};

// A POSIX descriptor (close-on-exec) or -1 with errno set and, when asked, why for people.
// Only a regular file opens (plat::open_regular): a folder fails with EISDIR, and a pipe, a
// device or a link that loops fails at once instead of waiting. Created files get mode 0666
// less the umask.
int open_file(const std::string& windows_path, OpenMode mode, std::string* why = nullptr);

// True when anything (file, folder, link) has this name, in any letter case.
bool file_exists(const std::string& windows_path);
// The size of a regular file, -1 when there is none.
int64_t file_size(const std::string& windows_path);
// Removes a file (not a folder). False when nothing was removed, with why for people when
// asked ("it does not exist", "permission is denied").
bool remove_file(const std::string& windows_path, std::string* why = nullptr);

// Replaces the file with these bytes, atomically: on any failure the old file is untouched and
// no temporary file is left. A file present in another letter case is the one replaced.
bool save_file_atomically(const std::string& windows_path, const void* data, size_t size, std::string* why = nullptr);
bool save_file_atomically(const std::string& windows_path, const std::vector<uint8_t>& bytes);

// The same for callers that write through a descriptor: open() the returned object's
// replacement (its fd()), write, then commit(). Not open when the temporary file could not be
// created.
AtomicFile open_replacement(const std::string& windows_path);

} // namespace plat
