/*
 * A locked queue between the threads that deliver messages and the one that reads them. push and
 * arm decide under the lock whether to wake the reader, but call the wake-up after releasing it,
 * so that it may call receive directly.
 */
#include "platform/net/inbox.h"

#include <cstring>

namespace plat::net {

void Inbox::push(PlayerId from, PlayerId to, std::vector<uint8_t> bytes, bool system) {
    Wake wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Entry{from, to, std::move(bytes), system});
        wake = wake_;
    }
    if (wake) wake();
}

int Inbox::receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system) {
    if (!size) return err_invalid_params;
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return err_no_messages;
    Entry& e = queue_.front();
    // The message stays queued and its size is reported, so a caller can ask with a null buffer,
    // make room and call again.
    if (!buffer || *size < e.bytes.size()) {
        *size = uint32_t(e.bytes.size());
        return err_buffer_too_small;
    }
    if (!e.bytes.empty()) std::memcpy(buffer, e.bytes.data(), e.bytes.size());
    *size = uint32_t(e.bytes.size());
    if (from) *from = e.from;
    if (to) *to = e.to;
    if (system) *system = e.system;
    queue_.pop_front();
    return ok;
}

void Inbox::arm(Wake wake) {
    bool waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wake_ || !wake) return; // the first player's wake-up serves the machine
        wake_ = wake;
        // Read under the same lock that sets the wake-up: a message is either queued by now and
        // announced below, or its push finds the wake-up set.
        waiting = !queue_.empty();
    }
    if (waiting) wake();
}

void Inbox::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    wake_ = nullptr;
}

size_t Inbox::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

} // namespace plat::net
