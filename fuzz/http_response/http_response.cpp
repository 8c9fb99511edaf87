// Feeds each input as the whole response of a server on 127.0.0.1 to an HTTP stream, then
// reads the body. Redirects are disarmed so that nothing but this server is ever contacted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "music/alHttpStream.h"

namespace {

int g_listen = -1;
// serve() polls the read end and the fuzz entry writes the other; one byte ends one serve() call.
int g_wake[2] = {-1, -1};
std::string g_url;

uint32_t noresolve(const char*) { return 0; }

bool init() {
    g_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(g_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(g_listen, 8) != 0) return false;
    socklen_t len = sizeof sa;
    getsockname(g_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    g_url = "127.0.0.1:" + std::to_string(ntohs(sa.sin_port)) + "/track.mp3";
    alSocketStream::setresolver(&noresolve);
    return pipe(g_wake) == 0;
}

void serve(const std::string& reply) {
    for (;;) {
        pollfd p[2] = {{g_listen, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0) continue;
        if (p[1].revents) {
            char b;
            if (::read(g_wake[0], &b, 1) == 1) return;
        }
        if (!p[0].revents) continue;
        int fd = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        char buf[256];
        while (request.find("\n\n") == std::string::npos) {
            pollfd q{fd, POLLIN, 0};
            // A client silent for 200 ms gets the reply anyway, so an unfinished request cannot
            // hold the server up.
            if (::poll(&q, 1, 200) <= 0) break;
            ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0) break;
            request.append(buf, size_t(r));
        }
        size_t sent = 0;
        while (sent < reply.size()) {
            // A client may close before the whole reply is out; MSG_NOSIGNAL turns that into an
            // error return instead of a SIGPIPE that would end the process.
            ssize_t r = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (r <= 0) break;
            sent += size_t(r);
        }
        ::close(fd);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = init();
    if (!ready) return 0;
    std::string reply(reinterpret_cast<const char*>(data), size);
    // Only the first letter changes, giving "Xocation:", so the reply keeps its length and the
    // next search from the same spot moves on.
    for (size_t at = 0; (at = reply.find("Location:", at)) != std::string::npos;) reply[at] = 'X';
    // The thread reads reply by reference, so it must be joined before this function returns.
    std::thread server([&] { serve(reply); });
    {
        alHttpStream h;
        h.control(52, nullptr, 500);
        if (h.open(g_url.c_str(), nullptr, 0, 0) == 0) {
            char buf[1024];
            // The limit of 1048576 bytes is tested before each read, so the last read may run past
            // it.
            int64_t total = 0;
            while (h.control(2, nullptr, 0) == 0 && total < (int64_t(1) << 20)) total += h.read(buf, sizeof buf);
            h.control(0, nullptr, 0);
            h.control(4, nullptr, 0);
        }
    }
    // serve() polls without a timeout, so join() would never return if this byte were not written.
    while (::write(g_wake[1], "x", 1) != 1) {
    }
    server.join();
    return 0;
}
