#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace mkaudio {

// Whether an executable of that name is found on PATH.
bool on_path(const std::string& program);

// A program run without a shell, so no argument is ever taken apart or expanded. Its
// standard input is a pipe this side writes (or nothing), its standard output is discarded
// and its standard error is kept for the error message.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // argv[0] is looked up on PATH. False when it does not start.
    bool start(const std::vector<std::string>& argv, bool feed_input);
    // Writes all bytes to its standard input; false when it stopped reading.
    bool write(const void* bytes, size_t size);
    // Ends its input, waits for it and returns its exit status (-1 when it did not exit).
    int wait();
    // What it printed on its standard error, or why it could not be run.
    const std::string& errors() const { return errors_; }

private:
    void drain(bool block);

    pid_t pid_ = -1;
    int in_ = -1;
    int err_ = -1;
    std::string errors_;
};

} // namespace mkaudio
