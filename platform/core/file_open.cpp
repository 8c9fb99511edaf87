#include "platform/core/file_open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// What stands under the name when it is no regular file; null when it is one.
const char* notafile(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a pipe, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is not a file";
}

int refuse(std::string* why, int error, const char* text) {
    if (why) *why = text ? text : file_problem(error);
    errno = error;
    return -1;
}

} // namespace

std::string file_problem(int error) {
    switch (error) {
    case ENOENT: return "it does not exist";
    case EISDIR: return "it is a folder, not a file";
    case ELOOP: return "it is a link that leads round in a loop";
    case EACCES:
    case EPERM: return "permission is denied";
    case ENOTDIR: return "a folder on its way is not a folder";
    case ENAMETOOLONG: return "its name is too long";
    case EROFS: return "the disk is read-only";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "it would grow larger than the disk takes";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EIO: return "the disk could not read or write it";
    case ETXTBSY:
    case EBUSY: return "it is in use";
    case ENXIO:
    case ENODEV: return "it is not a file";
    default: break;
    }
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

bool may_write(const std::string& path, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    const char* problem = nullptr;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        problem = "it is read-only";
    } else if (st.st_uid != ::geteuid() && ::geteuid() != 0) {
        // What the program writes replaces the file with one of this user's, which only root
        // can give to its owner.
        problem = "it belongs to another user";
    } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS)
            problem = "the disk is read-only";
        else if (errno == EACCES || errno == EPERM)
            problem = st.st_uid != ::geteuid() ? "it belongs to another user" : "it is read-only for this user";
        else
            return true; // nothing the write would not find out itself
    }
    if (!problem) return true;
    if (why) *why = problem;
    return false;
}

int open_regular(const std::string& path, int flags, std::string* why) {
    if (path.empty()) return refuse(why, ENOENT, nullptr);
    // Looked at first, without opening: opening a pipe waits for a writer, a device may act.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (const char* what = notafile(st.st_mode)) return refuse(why, S_ISDIR(st.st_mode) ? EISDIR : ENXIO, what);
        // Nobody may read it: not even root, whom the system lets read anything. Its owner made it so.
        if ((flags & O_ACCMODE) != O_WRONLY && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
            return refuse(why, EACCES, nullptr);
    } else if (errno == ELOOP) {
        return refuse(why, ELOOP, file_problem(ELOOP).c_str());
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        return refuse(why, errno, nullptr);
    }
    int fd;
    do {
        // Without waiting, should something else have taken the name meanwhile.
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return refuse(why, errno, nullptr);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(why, error, nullptr);
    }
    if (const char* what = notafile(st.st_mode)) {
        ::close(fd);
        return refuse(why, S_ISDIR(st.st_mode) ? EISDIR : ENXIO, what);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (why) why->clear();
    return fd;
}

int open_output(const std::string& path, int flags, std::string* why) {
    if (path.empty()) return refuse(why, ENOENT, nullptr);
    // A pipe opened to read as well has this process for its reader, which never reads.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) flags = (flags & ~O_ACCMODE) | O_WRONLY;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return refuse(why, errno, errno == ENXIO ? "it is a pipe that nothing reads" : nullptr);
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (why) why->clear();
    return fd;
}

} // namespace plat
