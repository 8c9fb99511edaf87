/*
 * Runs a TCP connection over IPv4 as a stream. connect splits the text into host and port, turns
 * the host into a number and passes it to connectto, which sets up the socket under a time limit.
 * Reads and peeks share receive, and like writes they go through wait before touching the socket.
 * Once reading or writing has ended, its flag makes later calls return 0 until the next connection
 * clears it. The instance count and the resolver are shared by all objects.
 */
#include "music/alSocketStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_count{0};
std::atomic<alSocketStream::Resolver> g_resolver{nullptr};

// Returns the first IPv4 address in host byte order; 0 means failure, so an all-zero address
// counts as one.
uint32_t systemresolve(const char* name) {
    if (!name || !*name) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return 0;
    uint32_t addr = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(found);
    return addr;
}

// Four decimal numbers 0 to 255 separated by dots, and nothing else.
bool parsedotted(const std::string& host, uint32_t& out) {
    uint32_t addr = 0;
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= host.size() || host[i] != '.') return false;
            ++i;
        }
        size_t start = i;
        uint32_t v = 0;
        // Stopping at four digits keeps v at 9999 or less while still letting 1234 fail the 255
        // test. Parts 1, 2, 3 and 4 give 0x01020304; out is written only on full success.
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 4)
            v = v * 10 + uint32_t(host[i++] - '0');
        if (i == start || v > 255) return false;
        addr = (addr << 8) | v;
    }
    if (i != host.size()) return false;
    out = addr;
    return true;
}

bool setint(int fd, int level, int name, int value) { return setsockopt(fd, level, name, &value, sizeof value) == 0; }

int64_t getint(int fd, int level, int name) {
    int value = 0;
    socklen_t len = sizeof value;
    if (getsockopt(fd, level, name, &value, &len) != 0) return -1;
    return value;
}

bool wouldblock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

} // namespace

alSocketStream::alSocketStream() { ++g_count; }

alSocketStream::~alSocketStream() {
    close();
    --g_count;
}

int alSocketStream::count() { return g_count.load(); }

void alSocketStream::setresolver(Resolver resolver) { g_resolver.store(resolver); }

// Setting the system clock does not move this time, so limits hold; deadline_ is measured on it
// too.
int64_t alSocketStream::monotonicms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int alSocketStream::connect(const char* address, int defaultport) {
    if (!address) return -1;
    const std::string text(address);
    const size_t colon = text.find(':');
    const size_t slash = text.find('/');
    // npos is the largest size_t, so min picks whichever mark comes first, or the whole text. A
    // colon after the slash belongs to the path: "host:8000/a:b" gives host and 8000.
    const std::string host = text.substr(0, std::min(colon, slash));
    int64_t port = defaultport;
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        port = 0;
        for (size_t i = colon + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            port = port * 10 + (text[i] - '0');
            // Checked per digit so that a long run cannot overflow. "host:" leaves port at 0 and
            // is refused rather than given the default.
            if (port > 65535) return -1;
        }
    }
    if (port <= 0 || port > 65535) return -1;
    uint32_t addr = 0;
    if (!parsedotted(host, addr)) {
        Resolver r = g_resolver.load();
        addr = r ? r(host.c_str()) : systemresolve(host.c_str());
    }
    if (addr == 0) return -1;
    return connectto(addr, int(port));
}

int alSocketStream::connectto(uint32_t host, int port) {
    close();
    if (g_count.load() <= 0 || port <= 0 || port > 65535) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setint(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    setint(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    linger off{};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);

    // Connect without blocking so that the time limit holds, then block as the stream does.
    int nb = 1;
    ioctl(fd, FIONBIO, &nb);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = htonl(host);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    // An interrupted connect carries on in the background, so EINTR is waited out like
    // EINPROGRESS.
    if (!ok && (errno == EINPROGRESS || errno == EINTR)) {
        // wait works on the members, so the descriptor is lent to it and blocking_ is forced on,
        // without which it would return at once. POLLOUT also fires when connecting fails;
        // SO_ERROR tells the two apart.
        fd_ = fd;
        bool oldblocking = blocking_;
        blocking_ = true;
        ok = wait(POLLOUT) && getint(fd, SOL_SOCKET, SO_ERROR) == 0;
        blocking_ = oldblocking;
        fd_ = -1;
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    nb = 0;
    ioctl(fd, FIONBIO, &nb);
    fd_ = fd;
    blocking_ = true;
    readend_ = writeend_ = false;
    alStream::open(FLAG_READ | FLAG_WRITE, 0, 0);
    return 0;
}

// True means the socket call should be made, even if only to collect its error; false means time
// ran out or there is no socket.
bool alSocketStream::wait(short events) {
    if (fd_ < 0) return false;
    if (!blocking_) return true;
    // Fixed before the loop so that signals do not extend the limit. With 5000 ms allowed and
    // deadline_ 1200 ms away, 1200 is used.
    const int64_t until = monotonicms() + timeoutms_;
    for (;;) {
        int64_t now = monotonicms();
        int64_t left = until - now;
        if (deadline_ > 0) left = std::min(left, deadline_ - now);
        if (left <= 0) return false;
        pollfd p{fd_, events, 0};
        int r = ::poll(&p, 1, int(std::min<int64_t>(left, INT_MAX)));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return true; // let the call itself report the error
    }
}

// Returns 0 both at the end and when nothing has arrived in non-blocking mode; readend_ tells
// which.
int alSocketStream::receive(void* buffer, int length, int flags) {
    if (fd_ < 0 || readend_ || length <= 0) return 0;
    if (!wait(POLLIN)) {
        readend_ = true; // a peer silent past the time limit has ended
        return 0;
    }
    ssize_t r;
    do {
        r = ::recv(fd_, buffer, size_t(length), flags);
    } while (r < 0 && errno == EINTR);
    if (r > 0) return int(r);
    // 0 from recv is the peer's orderly close. errno is looked at only after a failure, and
    // would-block leaves the stream open.
    if (r == 0 || !wouldblock(errno)) readend_ = true;
    return 0;
}

int alSocketStream::rawread(void* buffer, int length) { return receive(buffer, length, 0); }

int alSocketStream::rawpeek(void* buffer, int length) { return receive(buffer, length, MSG_PEEK); }

int alSocketStream::rawwrite(const void* buffer, int length) {
    if (fd_ < 0 || writeend_ || length <= 0) return 0;
    const char* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < length) {
        if (!wait(POLLOUT)) {
            writeend_ = true;
            break;
        }
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE, which by default
        // ends the process.
        ssize_t r = ::send(fd_, in + done, size_t(length - done), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            if (!wouldblock(errno)) writeend_ = true;
            break;
        }
        done += int(r);
    }
    return done;
}

int alSocketStream::rawclose() {
    int r = alStream::rawclose();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return r;
}

int64_t alSocketStream::control(int code, void* pointer, int64_t value) {
    switch (code) {
    case CONTROL_AVAILABLE: {
        int pending = 0;
        if (fd_ < 0 || ioctl(fd_, FIONREAD, &pending) != 0) pending = 0;
        return int64_t(pending) + unread();
    }
    case CONTROL_SETBLOCKING: {
        int64_t old = blocking_;
        blocking_ = value != 0;
        int nb = blocking_ ? 0 : 1;
        if (fd_ >= 0) ioctl(fd_, FIONBIO, &nb);
        return old;
    }
    case CONTROL_BLOCKING: return blocking_;
    case CONTROL_SETLINGER:
    case CONTROL_LINGER: {
        if (fd_ < 0) return -1;
        linger l{};
        socklen_t len = sizeof l;
        if (getsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, &len) != 0) return -1;
        int64_t old = l.l_onoff ? int64_t(l.l_linger) * 1000 : -1;
        if (code == CONTROL_SETLINGER) {
            linger set{};
            if (value >= 0) {
                set.l_onoff = 1;
                // The kernel takes whole seconds, so milliseconds are rounded up: 1500 becomes 2
                // and 1 becomes 1. Capping the value first keeps the result within int; a negative
                // value leaves lingering off.
                set.l_linger = int((std::min<int64_t>(value, int64_t(INT_MAX) * 100) + 999) / 1000);
            }
            setsockopt(fd_, SOL_SOCKET, SO_LINGER, &set, sizeof set);
        }
        return old;
    }
    case CONTROL_STOPREADING:
    case CONTROL_STOPWRITING:
    case CONTROL_FLUSHWRITING: {
        if (alStream::control(code, pointer, value) == 0) return 0;
        if (fd_ >= 0) ::shutdown(fd_, code == CONTROL_STOPREADING ? SHUT_RD : SHUT_WR);
        (code == CONTROL_STOPREADING ? readend_ : writeend_) = true;
        return 1;
    }
    case CONTROL_SETRECEIVEBUFFER:
    case CONTROL_SETSENDBUFFER: {
        if (fd_ < 0) return -1;
        int name = code == CONTROL_SETRECEIVEBUFFER ? SO_RCVBUF : SO_SNDBUF;
        int64_t old = getint(fd_, SOL_SOCKET, name);
        // Linux doubles the size it is given, and INT_MAX / 2 is the largest whose double fits an
        // int.
        setint(fd_, SOL_SOCKET, name, int(std::clamp<int64_t>(value, 0, INT_MAX / 2)));
        return old;
    }
    case CONTROL_RECEIVEBUFFER: return fd_ < 0 ? -1 : getint(fd_, SOL_SOCKET, SO_RCVBUF);
    case CONTROL_SENDBUFFER: return fd_ < 0 ? -1 : getint(fd_, SOL_SOCKET, SO_SNDBUF);
    case CONTROL_ATEND:
        if (fd_ < 0) return 1;
        // Peeks one byte, which stays to be read, so that receive can notice an end; in blocking
        // mode this may wait up to the time limit.
        if (!readend_) {
            unsigned char b;
            receive(&b, 1, MSG_PEEK);
        }
        return readend_;
    case CONTROL_WRITEENDED: return writeend_;
    case CONTROL_SETTIMEOUT: {
        int64_t old = timeoutms_;
        // A limit of 0 becomes 1, as wait fails at once with no time left.
        timeoutms_ = int(std::clamp<int64_t>(value, 1, kMaxTimeoutMs));
        return old;
    }
    case CONTROL_TIMEOUT: return timeoutms_;
    default: return alStream::control(code, pointer, value);
    }
}
