// One computer of a network game as a process of its own, over the socket transport on
// 127.0.0.1, for the two-process suite and the traffic bench. Headless: no window, no sound.
//
//   game_netpeer host|join|intruder --dir DIR --app HEX32 [--scenario play|bomb|traffic]
//                [--seed N] [--port N] [--hold FRAME] [--frames N] [--nodigest]
//
// The host picks a free search port and prints "ready <port>"; the others are given it. Every
// computer prints "me <id>", "peer <id>", "frame <n>" now and then, and at its end a summary
// ("summary", "grid", "player", "log" lines) before it exits 0. "fail <what>" and a non-zero
// exit say what went wrong.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "game/netloop/netloop_wire.h"
#include "game/netloop/netpeer.h"
#include "platform/net/socket_transport.h"

namespace netloop {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int fail(const std::string& what, int code) {
    say("fail " + what);
    return code;
}

plat::net::SocketConfig socketconfig(uint16_t port) {
    plat::net::SocketConfig c;
    c.loopback_address = 0x7F000001;
    c.tcpip_address = 0x7F000001;
    c.port_base = port;
    c.port_count = 1;
    c.search_cap_ms = 300;
    c.join_timeout_ms = 10000;
    return c;
}

uint16_t freeport() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000001);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

bool findable(uint16_t port, const plat::Guid& application) {
    plat::net::SocketTransport t(socketconfig(port));
    std::vector<uint8_t> connection;
    t.enum_connections(application, [&](const plat::net::Provider& p) {
        connection = p.connection;
        return false;
    });
    if (t.initialize_connection(connection) != plat::net::ok) return false;
    bool found = false;
    t.enum_sessions(application, 1000, false, [&](const plat::net::SessionDesc* s, bool timedout) {
        found = !timedout && s && s->application == application;
        return !found;
    });
    return found;
}

} // namespace netloop

namespace {

bool parsehex(const char* hex, plat::Guid& g) {
    if (std::strlen(hex) != 32) return false;
    uint8_t b[16];
    for (int i = 0; i < 16; ++i) {
        const char two[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = nullptr;
        b[i] = uint8_t(std::strtoul(two, &end, 16));
        if (*end) return false;
    }
    g = plat::Guid::from_bytes(b);
    return true;
}

bool parse(int argc, char** argv, netloop::options& o) {
    if (argc < 2) return false;
    const std::string r = argv[1];
    o.role = r == "host" ? netloop::role_host
                         : (r == "join" ? netloop::role_join : (r == "intruder" ? netloop::role_intruder : -1));
    bool app = false;
    for (int i = 2; i < argc; ++i) {
        const std::string k = argv[i];
        if (k == "--nodigest") {
            o.digests = false;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (k == "--dir")
            o.dir = v;
        else if (k == "--app")
            app = parsehex(v, o.application);
        else if (k == "--scenario")
            o.scenario = v;
        else if (k == "--seed")
            o.seed = uint32_t(std::strtoul(v, nullptr, 10));
        else if (k == "--port")
            o.port = uint16_t(std::strtoul(v, nullptr, 10));
        else if (k == "--hold")
            o.hold = std::atoi(v);
        else if (k == "--frames")
            o.frames = std::atoi(v);
        else
            return false;
    }
    return o.role >= 0 && app && !o.dir.empty() && !netloop::scenario(o.scenario).empty() &&
           (o.role == netloop::role_host || o.port != 0);
}

} // namespace

int main(int argc, char** argv) {
    netloop::options o;
    if (!parse(argc, argv, o)) return netloop::fail("usage", 64);
    return o.role == netloop::role_intruder ? netloop::playintruder(o) : netloop::playcomputer(o);
}
