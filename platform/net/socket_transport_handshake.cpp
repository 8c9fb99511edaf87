/*
 * Opens a TCP connection to the host of a found session, sends one f_join_req and reads until the
 * host's first whole frame settles the matter. An f_join_ack hands its undecoded body, both
 * sockets and any bytes read past it to the caller; anything else ends in an error code. The
 * listener is made before the request, because the request carries its port.
 */
#include "platform/net/socket_transport_impl.h"

#include <poll.h>
#include <cerrno>

#include "platform/core/log.h"

// Joining a session: connect, ask, and wait for the host's answer.

namespace plat::net {

int SocketTransport::Impl::handshake(const Found& where, std::vector<uint8_t>& leftover, int& fd_out, int& listen_out,
                                     uint16_t& port_out, uint32_t& local_out, std::vector<uint8_t>& ack_bytes) {
    // One deadline covers connecting, sending and waiting for the answer, so a slow step leaves
    // less time for the next.
    const auto deadline = Clock::now() + milliseconds(cfg.join_timeout_ms);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return err_generic;
    set_nonblocking(fd);
    set_nodelay(fd);
    uint32_t local = local_bind_address();
    if (local) {
        sockaddr_in la = make_addr(local, 0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&la), sizeof la);
    }
    sockaddr_in sa = make_addr(where.addr, where.port);
    // Until the end this function owns the sockets: fail closes the connection, and fail2, once
    // the listener exists, closes both.
    auto fail = [&](int code) {
        ::close(fd);
        return code;
    };
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS) return fail(err_no_connection);
        // A nonblocking connect turns writable when it has finished, whether it worked or not;
        // SO_ERROR tells which.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, ms_left(deadline)) != 1) return fail(err_timeout);
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err) return fail(err_no_connection);
    }
    sockaddr_in me_sa{};
    socklen_t len = sizeof me_sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&me_sa), &len);
    local_out = ntohl(me_sa.sin_addr.s_addr);
    uint16_t port = 0;
    // Listens on the address the kernel chose for reaching the host, on a port of the kernel's
    // choice.
    int lfd = make_listener(local_out, port);
    if (lfd < 0) return fail(err_generic);
    auto fail2 = [&](int code) {
        ::close(lfd);
        return fail(code);
    };
    FrameBuilder f(f_join_req);
    f.w().u32(session_magic);
    f.w().u16(protocol_version);
    f.w().guid(where.application);
    f.w().guid(where.instance);
    f.w().u16(port);
    // Only the digest of the proof goes out; the secret itself is kept for a rejoin.
    const ProofCheck check = check_of(my_proof);
    f.w().bytes(check.data(), check.size());
    std::vector<uint8_t> req = f.done();
    size_t sent = 0;
    while (sent < req.size()) {
        ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return fail2(err_connection_lost);
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, ms_left(deadline)) != 1) return fail2(err_timeout);
    }
    std::vector<uint8_t> in;
    for (;;) {
        if (in.size() >= 4) {
            uint32_t flen = load_le32(in.data());
            // A zero length would have no type byte, and flen - 1 below would wrap; the upper
            // bound limits what is buffered.
            if (flen == 0 || flen > max_frame()) return fail2(err_connection_lost);
            if (in.size() - 4 >= flen) {
                uint8_t type = in[4];
                if (type == f_join_nak) {
                    WireReader r(in.data() + 5, flen - 1);
                    int32_t reason = err_no_connection;
                    uint16_t version = 0;
                    r.i32(reason);
                    if (reason == err_other_version && r.u16(version))
                        log_line("\nplat::net: the host refused this machine: its session is of protocol version %u, "
                                 "this copy speaks %u.",
                                 unsigned(version), unsigned(protocol_version));
                    return fail2(reason < 0 ? reason : err_no_connection);
                }
                if (type != f_join_ack) return fail2(err_connection_lost);
                // With flen 10 the frame takes 14 bytes: the body is bytes 5 to 13, and leftover
                // starts at byte 14.
                ack_bytes.assign(in.begin() + 5, in.begin() + 4 + flen);
                leftover.assign(in.begin() + 4 + flen, in.end());
                break;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms_left(deadline)) != 1) return fail2(err_timeout);
        uint8_t buf[16384];
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        // Zero means the host closed its side before a whole answer came.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return fail2(err_connection_lost);
        if (n > 0) in.insert(in.end(), buf, buf + n);
    }
    // From here the caller owns both descriptors; a failed handshake leaves these three outputs
    // untouched.
    fd_out = fd;
    listen_out = lfd;
    port_out = port;
    return ok;
}

} // namespace plat::net
