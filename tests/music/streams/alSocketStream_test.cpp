/*
 * Exercises alSocketStream over real TCP connections inside the machine. The fixture owns a
 * listening socket and puts its own resolver into the stream class, so host names are answered by
 * the test and each look-up is recorded. A test connects the stream, accepts the other end as a
 * plain descriptor, then drives one end while watching the other. State is read and set through
 * numbered controls; the timeout, blocking and socket option setters return the value they
 * replace. Accepted descriptors belong to the tests, which close them by hand.
 */
#include "music/alSocketStream.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <vector>

#include "loopback.h"

namespace {

// Names the test resolver knows; every look-up is counted.
std::vector<std::string> g_alsocketstream_lookups;

// Returns the address as a number with the first part in the top byte: 0x7F000001 is 127.0.0.1. 0
// means not found. The name is logged before it is compared, so failed look-ups show up too.
uint32_t alsocketstreamfakeresolve(const char* name) {
    g_alsocketstream_lookups.push_back(name);
    return std::string(name) == "music.test" ? 0x7F000001u : 0;
}

// The resolver is set on the class, not on one stream, so it must be put in before each test and
// taken out after it.
class SocketStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(listener.fd(), 0);
        g_alsocketstream_lookups.clear();
        alSocketStream::setresolver(&alsocketstreamfakeresolve);
    }
    void TearDown() override { alSocketStream::setresolver(nullptr); }

    // Connects `s` and returns the server's end.
    int pair(alSocketStream& s) {
        // The system completes the connection while it waits in the listen queue, so connect
        // returns before accept is called and one thread can play both ends.
        if (s.connect(listener.address().c_str(), 1) != 0) return -1;
        return listener.accept();
    }

    Listener listener;
};

TEST_F(SocketStream, AddressTextGivesHostAndPort) {
    const std::string port = std::to_string(listener.port());
    struct Case {
        std::string address;
        int defaultport;
        int result;
        std::vector<std::string> lookups;
    };
    const Case cases[] = {
        {"127.0.0.1:" + port + "/a b", 1, 0, {}}, // dotted: no look-up
        {"127.0.0.1:" + port, 1, 0, {}},
        {"music.test:" + port + "/x", 1, 0, {"music.test"}},
        {"127.0.0.1/x:99", listener.port(), 0, {}}, // '/' before ':': the default port
        {"127.0.0.1", listener.port(), 0, {}},
        {"127.0.0.1:" + port + "junk", 1, 0, {}}, // the number after ':' alone counts
        {"nowhere.test:" + port, 1, -1, {"nowhere.test"}},
        {":" + port, 1, -1, {""}},
        {"0.0.0.0:" + port, 1, -1, {}}, // an address of 0 is no host
        {"127.0.0.1:0", 1, -1, {}},
        {"127.0.0.1:", 1, -1, {}},
        {"127.0.0.1:70000", 1, -1, {}},
        {"127.0.0.1:99999999999999999999", 1, -1, {}},
        {"127.0.0.1", 0, -1, {}},
        {"256.0.0.1:" + port, 1, -1, {"256.0.0.1"}}, // not an address: looked up
        {"127.0.0.1.5:" + port, 1, -1, {"127.0.0.1.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        g_alsocketstream_lookups.clear();
        alSocketStream s;
        EXPECT_EQ(s.connect(c.address.c_str(), c.defaultport), c.result);
        EXPECT_EQ(g_alsocketstream_lookups, c.lookups);
        if (c.result == 0) {
            EXPECT_EQ(s.getflags(), alStream::FLAG_OPEN | alStream::FLAG_READ | alStream::FLAG_WRITE);
            // Takes this case's connection off the listen queue; otherwise the next case would
            // accept it in place of its own.
            int peer = listener.accept();
            EXPECT_GE(peer, 0);
            ::close(peer);
        } else {
            EXPECT_EQ(s.getflags(), 0);
        }
    }
}

TEST_F(SocketStream, RefusedConnectionFails) {
    int port;
    {
        // The inner scope ends this listener's life before the connect, leaving a port number on
        // which nobody is expected to listen.
        Listener gone;
        port = gone.port();
    }
    alSocketStream s;
    EXPECT_EQ(s.connectto(0x7F000001u, port), -1);
    EXPECT_EQ(s.getflags(), 0);
}

TEST_F(SocketStream, CountsLiveStreams) {
    // Compared with a starting count, not with zero, so streams alive elsewhere do not disturb the
    // result.
    int before = alSocketStream::count();
    {
        alSocketStream a, b;
        EXPECT_EQ(alSocketStream::count(), before + 2);
    }
    EXPECT_EQ(alSocketStream::count(), before);
}

TEST_F(SocketStream, DataBothWaysAndBytesAvailable) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(s.writestring("hello peer"));
    EXPECT_EQ(readn(peer, 10), "hello peer");
    EXPECT_EQ(s.control(1, nullptr, 0), 10); // bytes written

    ASSERT_TRUE(sendall(peer, "0123456789"));
    // A read buffer of 4 is smaller than the 10 bytes sent, so unread data must lie both in the
    // buffer and in the socket.
    s.control(15, nullptr, 4);
    EXPECT_EQ(s.peek(nullptr, 0), 0);
    unsigned char b;
    ASSERT_EQ(s.peek(&b, 1), 1); // waits for the data, then holds it
    EXPECT_EQ(b, '0');
    // Pending bytes of the socket plus the unread bytes of the buffer.
    for (int i = 0; i < 100 && s.control(13, nullptr, 0) < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If the peek filled the buffer, this is 4 held bytes plus 6 pending in the socket. The loop
    // above polls because TCP may deliver the bytes in parts.
    EXPECT_EQ(s.control(13, nullptr, 0), 10);
    char buf[10];
    int got = 0;
    while (got < 10 && s.control(2, nullptr, 0) == 0) got += s.read(buf + got, 10 - got);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    // More to come: not at the end of reading.
    sendall(peer, "!");
    // Asking about the end must not use up the byte: the next read still gets '!'.
    EXPECT_EQ(s.control(49, nullptr, 0), 0);
    EXPECT_EQ(s.readbyte(), '!');
    ::close(peer);
}

TEST_F(SocketStream, PeerClosingEndsReadingAndWriting) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    sendall(peer, "last");
    ::close(peer);
    char buf[16];
    int got = 0;
    // A read may return fewer bytes than asked, so the pieces are gathered. Bytes sent before the
    // peer closed must still arrive.
    for (int i = 0; i < 10 && got < 4; ++i) got += s.read(buf + got, 16 - got);
    EXPECT_EQ(std::string(buf, size_t(got)), "last");
    EXPECT_EQ(s.control(49, nullptr, 0), 1);
    EXPECT_EQ(s.control(2, nullptr, 0), 1);
    EXPECT_EQ(s.read(buf, 16), 0);
    // Sending to a closed peer must not raise SIGPIPE; it ends writing.
    for (int i = 0; i < 50 && s.control(50, nullptr, 0) == 0; ++i) {
        // The first write after the close can still succeed, because the system learns that the
        // peer is gone from the reset sent in answer. Hence the repeated writes with pauses until
        // control 50 reports the end.
        s.write("x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s.control(50, nullptr, 0), 1);
    EXPECT_EQ(s.write("x", 1), 0);
    EXPECT_EQ(s.control(3, nullptr, 0), 1);
}

TEST_F(SocketStream, PeerResettingEndsReading) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    // Lingering switched on with zero seconds makes close drop the connection at once instead of
    // ending it in the orderly way.
    linger abort{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(peer); // sends a reset
    EXPECT_EQ(s.control(49, nullptr, 0), 1);
    char b;
    EXPECT_EQ(s.read(&b, 1), 0);
}

TEST_F(SocketStream, SilentPeerEndsReadingAfterTheTimeLimit) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(s.control(53, nullptr, 0), alSocketStream::kDefaultTimeoutMs);
    // The old values trace the setting: the default, then 150, then 1 for the clamped 0, and
    // finally 150 again for the read below.
    EXPECT_EQ(s.control(52, nullptr, 150), alSocketStream::kDefaultTimeoutMs);
    EXPECT_EQ(s.control(52, nullptr, 0), 150); // no wait without a limit: clamped to 1 ms
    EXPECT_EQ(s.control(52, nullptr, 150), 1);
    auto t0 = std::chrono::steady_clock::now();
    char buf[4];
    EXPECT_EQ(s.read(buf, 4), 0);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Running out of time ends reading for good, unlike an empty read in non-blocking mode.
    EXPECT_EQ(s.control(49, nullptr, 0), 1);
    ::close(peer);
}

TEST_F(SocketStream, NonBlockingReadReturnsAtOnceWithoutEnding) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(s.control(39, nullptr, 0), 1);
    EXPECT_EQ(s.control(38, nullptr, 0), 1);
    EXPECT_EQ(s.control(39, nullptr, 0), 0);
    // With a limit of a minute, a read that waited would break the five-second bound below.
    s.control(52, nullptr, 60000);
    auto t0 = std::chrono::steady_clock::now();
    char buf[4];
    EXPECT_EQ(s.read(buf, 4), 0);
    EXPECT_EQ(s.control(49, nullptr, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    sendall(peer, "ab");
    // Blocking again, so the read waits for the two bytes if they have not arrived yet.
    EXPECT_EQ(s.control(38, nullptr, 1), 0);
    EXPECT_EQ(s.read(buf, 2), 2);
    ::close(peer);
}

TEST_F(SocketStream, SocketOptionControls) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(s.control(41, nullptr, 0), -1); // lingering off after connecting
    EXPECT_EQ(s.control(40, nullptr, 1500), -1);
    EXPECT_EQ(s.control(41, nullptr, 0), 2000); // whole seconds, rounded up
    EXPECT_EQ(s.control(40, nullptr, 0), 2000);
    // 0 means lingering for zero seconds and differs from -1, which means lingering is off.
    EXPECT_EQ(s.control(41, nullptr, 0), 0);
    EXPECT_EQ(s.control(40, nullptr, -1), 0);
    EXPECT_EQ(s.control(41, nullptr, 0), -1);

    // 45 and 47 each set a buffer size, and the next higher code reads it back.
    for (int set : {45, 47}) {
        SCOPED_TRACE(set);
        int64_t old = s.control(set + 1, nullptr, 0);
        EXPECT_GT(old, 0);
        EXPECT_EQ(s.control(set, nullptr, 32768), old);
        EXPECT_GE(s.control(set + 1, nullptr, 0), 32768); // the system may round it up
    }
    ::close(peer);

    alSocketStream closed;
    EXPECT_EQ(closed.control(41, nullptr, 0), -1);
    EXPECT_EQ(closed.control(46, nullptr, 0), -1);
    EXPECT_EQ(closed.control(49, nullptr, 0), 1);
}

TEST_F(SocketStream, StopReadingAndWritingShutDownTheSocket) {
    alSocketStream s;
    int peer = pair(s);
    ASSERT_GE(peer, 0);
    s.control(18, nullptr, 0);
    s.write("tail", 4);
    EXPECT_EQ(s.control(43, nullptr, 0), 1);
    EXPECT_EQ(s.control(50, nullptr, 0), 1);
    EXPECT_FALSE(s.getflags() & alStream::FLAG_WRITE);
    // The peer reads the bytes, then the end.
    EXPECT_EQ(readrequest(peer, 1000), "tail");
    char b;
    // recv giving 0 is the orderly end of data: the stream has shut down sending although it is
    // still open for reading.
    EXPECT_EQ(::recv(peer, &b, 1, 0), 0);

    EXPECT_EQ(s.control(42, nullptr, 0), 1);
    EXPECT_EQ(s.control(49, nullptr, 0), 1);
    EXPECT_FALSE(s.getflags() & alStream::FLAG_READ);
    EXPECT_EQ(s.read(&b, 1), 0);
    ::close(peer);

    // Flush writing (44) shuts sending down but keeps the writable flag.
    alSocketStream t;
    int peer2 = pair(t);
    ASSERT_GE(peer2, 0);
    EXPECT_EQ(t.control(44, nullptr, 0), 1);
    EXPECT_EQ(t.control(50, nullptr, 0), 1);
    EXPECT_TRUE(t.getflags() & alStream::FLAG_WRITE);
    EXPECT_EQ(::recv(peer2, &b, 1, 0), 0);
    ::close(peer2);
}

TEST_F(SocketStream, ReconnectingClosesTheFirstConnection) {
    alSocketStream s;
    int first = pair(s);
    ASSERT_GE(first, 0);
    // Connecting a stream that is already connected must first let go of the old socket; the 0
    // from recv on the first peer shows that it did.
    int second = pair(s);
    ASSERT_GE(second, 0);
    char b;
    EXPECT_EQ(::recv(first, &b, 1, 0), 0);
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(::recv(second, &b, 1, 0), 0);
    ::close(first);
    ::close(second);
}

} // namespace
