/*
 * Opens, measures, removes and replaces files by the program's own names. Names go through
 * resolve_path first, so a file present in another letter case is the one acted on. An empty path
 * from it means the name maps nowhere, and the calls then fail instead of touching the disk.
 */
#include "platform/fs/file.h"

#include "platform/core/file_open.h"
#include "platform/fs/path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

int open_file(const std::string& windows_path, OpenMode mode, std::string* why) {
    std::string path = resolve_path(windows_path);
    int flags = 0;
    switch (mode) {
    case OpenMode::read: flags = O_RDONLY; break;
    case OpenMode::read_write: flags = O_RDWR; break;
    case OpenMode::create: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::append: flags = O_RDWR | O_CREAT | O_APPEND; break;
    // resolve_path has already put in the spelling found on disk, so O_EXCL also refuses a file
    // that exists in another letter case.
    case OpenMode::create_exclusive: flags = O_RDWR | O_CREAT | O_EXCL; break;
    }
    return open_regular(path, flags, why);
}

bool file_exists(const std::string& windows_path) {
    std::string path = resolve_path(windows_path);
    struct stat st {};
    // A link that leads nowhere (or round in a loop) has the name too.
    return !path.empty() && (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0);
}

int64_t file_size(const std::string& windows_path) {
    std::string path = resolve_path(windows_path);
    struct stat st {};
    // stat follows links, so a link to a regular file gives its target's size, while a folder
    // gives -1.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool remove_file(const std::string& windows_path, std::string* why) {
    std::string path = resolve_path(windows_path);
    const bool removed = !path.empty() && ::unlink(path.c_str()) == 0;
    // With an empty path unlink never ran and errno would be left over from some earlier call, so
    // ENOENT is used instead.
    if (why) *why = removed ? std::string() : file_problem(path.empty() ? ENOENT : errno);
    return removed;
}

bool save_file_atomically(const std::string& windows_path, const void* data, size_t size, std::string* why) {
    std::string path = resolve_path(windows_path);
    if (path.empty()) {
        if (why) *why = file_problem(ENOENT);
        return false;
    }
    return write_file_atomically(path, data, size, why);
}

bool save_file_atomically(const std::string& windows_path, const std::vector<uint8_t>& bytes) {
    return save_file_atomically(windows_path, bytes.data(), bytes.size());
}

AtomicFile open_replacement(const std::string& windows_path) {
    AtomicFile f;
    std::string path = resolve_path(windows_path);
    if (!path.empty()) f.open(path);
    return f;
}

} // namespace plat
