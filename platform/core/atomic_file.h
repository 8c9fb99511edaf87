#pragma once
#include <cstddef>
#include <string>

namespace plat {

// Replaces a file so that a crash or a full disk never leaves it half-written: the new bytes
// go to a temporary file in the target's folder, which is flushed to disk and renamed over the
// target only by commit(). Until then, and whenever anything fails, the old file is untouched,
// and the temporary file is removed by abort(), a failed commit() or the destructor.
//
// Paths here are native (platform/fs maps the program's own names onto them).
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside target (abandoning one that was open). Returns its
    // descriptor, open for reading and writing, or -1.
    int open(const std::string& target);
    bool is_open() const { return fd_ >= 0; }
    // For callers that write through the descriptor themselves; when one of their writes
    // fails they must abort() instead of committing.
    int fd() const { return fd_; }

    // Writes all bytes; false (and nothing is committed later) when the disk refuses them.
    bool write(const void* data, size_t size);
    // Flushes, renames into place and flushes the folder; the new file keeps the owner, the
    // group (where this user may give it) and the permissions of the file it replaces. False on
    // any failure, and when this user may not give the new file to that owner (only root may
    // give a file to another user): the file is then left as it is.
    bool commit();
    void abort();

    const std::string& target() const { return target_; }
    // The errno of the step that failed last (0 when none did).
    int error() const { return error_; }
    const std::string& temp_path() const { return temp_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::string target_;
    std::string temp_;
};

// The whole file in one step. False when it could not be replaced (the old file is kept), with
// why for people when asked ("the disk is full").
bool write_file_atomically(const std::string& target, const void* data, size_t size, std::string* why = nullptr);

} // namespace plat
