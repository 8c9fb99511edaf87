/*
 * Holds the sessions that in-process transports share. The public methods take the mutex
 * themselves; find_session and erase_session do not, so their caller must hold it already, and
 * must not call the public ones meanwhile, as the mutex is not recursive.
 */
#include "platform/net/hub.h"

#include <algorithm>

namespace plat::net {

std::shared_ptr<Hub> Hub::process_hub() {
    static std::shared_ptr<Hub> hub = std::make_shared<Hub>();
    return hub;
}

void Hub::set_refuse_joins(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_joins_ = on;
}

void Hub::set_fail_create_player(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    fail_create_player_ = on;
}

size_t Hub::session_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.size();
}

Hub::Session* Hub::find_session(const Guid& instance) {
    for (auto& s : sessions_)
        if (s->desc.instance == instance) return s.get();
    return nullptr;
}

// Destroys the session, so no transport may still point to it afterwards.
void Hub::erase_session(Session* s) {
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [s](const std::unique_ptr<Session>& p) { return p.get() == s; }),
                    sessions_.end());
}

} // namespace plat::net
