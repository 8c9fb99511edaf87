/*
 * Picks the transport for a run: the backend sets the default, and an environment variable can
 * override it.
 */
#include "platform/net/transport.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/process.h"
#include "platform/net/hub_transport.h"
#include "platform/net/socket_transport.h"

namespace plat::net {

std::unique_ptr<Transport> create_transport() {
    bool hub = backend() == Backend::headless;
    // Any other value, even one that differs only in case, leaves the backend's choice standing.
    if (const char* v = std::getenv("MARBLETIDE_NET")) {
        if (std::strcmp(v, "hub") == 0) hub = true;
        if (std::strcmp(v, "socket") == 0) hub = false;
    }
    if (hub) return std::make_unique<HubTransport>(Hub::process_hub());
    return std::make_unique<SocketTransport>();
}

} // namespace plat::net
