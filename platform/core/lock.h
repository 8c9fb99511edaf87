#pragma once
#include <mutex>

namespace plat {

// A re-entrant lock: the thread that holds it may take it again (the music library's exports
// call one another, and the log is entered again from its own hook).
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() { m_.lock(); }
    bool try_lock() { return m_.try_lock(); }
    void unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};

// Holds a Lock for the lifetime of a scope.
class ScopedLock {
public:
    explicit ScopedLock(Lock& l) : l_(l) { l_.lock(); }
    ~ScopedLock() { l_.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& l_;
};

} // namespace plat
