// A session's host as a process of its own, for the socket transport suite: a test can stop it,
// and then it reads nothing more, and kill it, and then it dies with no farewell, as a host does
// when its computer fails.
//
//   socket_host <loopback address as a number> <largest message> <the test's process id>
//               <session flags>
//
// Reads the session's application from its standard input (the 16 bytes of its stored form),
// hosts a session of it with those flags and prints "hosting" once it is open;
// leaves when its standard input ends, and dies with the test. What the kernel holds for it of
// what its members send is kept small, so that a test knows how little of that reaches it once
// stopped.
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/guid.h"
#include "platform/net/socket_transport.h"

using namespace plat::net;

namespace {

// The size asked for the receive buffer of every connection the listener takes in (the kernel
// doubles it).
constexpr int receive_buffer = 64 * 1024;

// Connections taken in by a listener have its receive buffer; the transport's listener is found
// among this process's sockets by its port.
bool shrink_listener(uint16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t len = sizeof listening;
        sockaddr_storage sa{};
        socklen_t sa_len = sizeof sa;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &sa_len) != 0 || sa.ss_family != AF_INET ||
            ntohs(reinterpret_cast<sockaddr_in&>(sa).sin_port) != port)
            continue;
        return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer) == 0;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    uint8_t app[plat::Guid::size];
    if (argc != 5 || ::getppid() != pid_t(std::atoll(argv[3])) || ::read(0, app, sizeof app) != ssize_t(sizeof app))
        return 2;
    SocketConfig c;
    c.loopback_address = c.tcpip_address = uint32_t(std::strtoul(argv[1], nullptr, 10));
    c.port_count = 4;
    c.max_message = uint32_t(std::strtoul(argv[2], nullptr, 10));
    SocketTransport t(c);
    std::vector<uint8_t> loopback;
    t.enum_connections(plat::Guid{}, [&](const Provider& p) {
        loopback = p.connection;
        return false;
    });
    SessionDesc d;
    d.application = plat::Guid::from_bytes(app);
    d.name = "socket_host";
    d.flags = uint32_t(std::strtoul(argv[4], nullptr, 10));
    if (t.initialize_connection(loopback) != ok || t.open(d, OpenMode::create) != ok ||
        !shrink_listener(t.listen_port())) {
        std::puts("failed");
        return 1;
    }
    std::puts("hosting");
    std::fflush(stdout);
    char ch;
    while (::read(0, &ch, 1) > 0) {
    }
    t.close();
    return 0;
}
