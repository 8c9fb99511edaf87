#include "platform/core/atomic_file.h"

#include "platform/core/file_open.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat {

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

AtomicFile::~AtomicFile() { abort(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), failed_(other.failed_), error_(other.error_),
      target_(std::move(other.target_)), temp_(std::move(other.temp_)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        abort();
        fd_ = std::exchange(other.fd_, -1);
        failed_ = other.failed_;
        error_ = other.error_;
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
    }
    return *this;
}

int AtomicFile::open(const std::string& target) {
    abort();
    error_ = 0;
    if (target.empty() || target.back() == '/') {
        log_line("\nplat::AtomicFile::open: not a file name: \"%s\"", target.c_str());
        error_ = EISDIR;
        return -1;
    }
    // Hidden, and ending in ".tmp", so no scan for the program's own file types lists it.
    const std::string stem = folder_of(target) + "/." + leaf_of(target) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", unsigned(create_guid().Data1));
        std::string temp = stem + tag + ".tmp";
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            failed_ = false;
            target_ = target;
            temp_ = std::move(temp);
            return fd_;
        }
        if (errno != EEXIST) {
            error_ = errno;
            log_line("\nplat::AtomicFile::open: cannot create \"%s\": %s", temp.c_str(), std::strerror(errno));
            return -1;
        }
    }
    log_line("\nplat::AtomicFile::open: no free temporary name for \"%s\"", target.c_str());
    error_ = EEXIST;
    return -1;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            log_line("\nplat::AtomicFile::write: writing \"%s\" failed: %s", temp_.c_str(),
                     n < 0 ? std::strerror(errno) : "nothing written");
            failed_ = true;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0) return false;
    if (failed_) {
        abort();
        return false;
    }
    // The new file takes the owner, the group and the permissions of the one it replaces (root
    // writing a user's file does not take it from the user). Where this user may not give it
    // to that owner, nothing is replaced: the file would become this user's, and its owner
    // would be shut out of it. This user's own file whose group this user may not give keeps
    // the group the new file has: it stays this user's.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        struct stat made {};
        if (::fstat(fd_, &made) != 0) made.st_uid = ::geteuid(), made.st_gid = ::getegid();
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(fd_, st.st_uid, st.st_gid) != 0 &&
            made.st_uid != st.st_uid) {
            error_ = errno;
            log_line("\nplat::AtomicFile::commit: \"%s\" is not replaced: its owner (user %u) cannot be kept",
                     target_.c_str(), unsigned(st.st_uid));
            abort();
            return false;
        }
        ::fchmod(fd_, st.st_mode & 07777);
    }

    const char* step = nullptr;
    if (::fsync(fd_) != 0) {
        step = "flushing";
    } else {
        int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            step = "closing";
        else if (::rename(temp_.c_str(), target_.c_str()) != 0)
            step = "renaming";
    }
    if (step) {
        error_ = errno;
        log_line("\nplat::AtomicFile::commit: %s \"%s\" failed: %s; \"%s\" is unchanged", step, temp_.c_str(),
                 std::strerror(errno), target_.c_str());
        abort();
        return false;
    }
    temp_.clear();
    // Make the rename itself durable.
    int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    failed_ = false;
}

bool write_file_atomically(const std::string& target, const void* data, size_t size, std::string* why) {
    AtomicFile f;
    const bool ok = f.open(target) >= 0 && f.write(data, size) && f.commit();
    if (why) *why = ok ? std::string() : file_problem(f.error());
    return ok;
}

} // namespace plat
