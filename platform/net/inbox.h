#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/net/transport.h"

namespace plat::net {

// The messages queued for one machine, oldest first, and the wake-up of its reader. Until the
// machine has a player nobody is woken; arming the wake-up with messages waiting wakes at once,
// so nothing sits unseen until the next arrival.
class Inbox {
public:
    // system: made by the transport (the layouts of system_messages.h), not sent by a player.
    void push(PlayerId from, PlayerId to, std::vector<uint8_t> bytes, bool system);
    // The semantics of Transport::receive.
    int receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system);
    void arm(Wake wake);
    // Drops every message and the wake-up.
    void clear();
    size_t count() const;

private:
    struct Entry {
        PlayerId from;
        PlayerId to;
        std::vector<uint8_t> bytes;
        bool system;
    };
    mutable std::mutex mutex_;
    std::deque<Entry> queue_;
    Wake wake_;
};

} // namespace plat::net
