/*
 * Checks HTTP streams against two kinds of local server. Scripted servers send fixed replies and
 * record the requests, so exact request bytes, odd headers, cut connections and silence can be
 * tested; a stock server then confirms that real files arrive whole. An open sends the request,
 * follows redirects and reads the header, which sets position and length before any of the body is
 * read. For the scripted tests the name resolver is replaced by one that records each name and
 * finds none.
 */
#include "music/alHttpStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "loopback.h"
#include "stream_test_util.h"

namespace {

using Reply = ScriptedServer::Reply;

// Names passed to the fake resolver, in order. Global because the resolver is a plain function
// pointer that carries no state; cleared before each scripted test.
std::vector<std::string> g_lookups;

// Returning 0 means not found, so an open that needs a lookup fails here, while numeric addresses
// connect without one.
uint32_t fakeresolve(const char* name) {
    g_lookups.push_back(name);
    return 0;
}

// Reads the body until the stream reports the end of reading.
std::string readbody(alStream& s, int chunk = 1000, size_t most = size_t(8) << 20) {
    std::string out;
    std::vector<char> buf(static_cast<size_t>(chunk));
    // The end-of-reading state ends the loop, not a short read. The limit stops an endless body
    // and is tested before each read, so the result may pass it by less than one chunk.
    while (s.control(2, nullptr, 0) == 0 && out.size() < most) {
        int got = s.read(buf.data(), chunk);
        out.append(buf.data(), size_t(got));
    }
    return out;
}

class HttpScripted : public ::testing::Test {
protected:
    void SetUp() override {
        g_lookups.clear();
        alSocketStream::setresolver(&fakeresolve);
    }
    // The resolver is shared by all socket streams, so the fake must be taken out or later tests
    // would inherit it.
    void TearDown() override { alSocketStream::setresolver(nullptr); }
};

TEST_F(HttpScripted, RequestBytes) {
    struct Case {
        std::string url; // "@" stands for the server's address
        bool proxy;
        // A length of 0 means up to the end. Otherwise the last byte asked for is start + length -
        // 1, so 1000 and 500 give 1000-1499; with both 0 no Range line is sent.
        int64_t start, length;
        std::string request;
    };
    const Case cases[] = {
        {"@/a b%c", false, 0, 0, "GET /a%20b%25c HTTP/1.0\n\n"},
        {"http://@/music/track.mp3", false, 0, 0, "GET /music/track.mp3 HTTP/1.0\n\n"},
        {"@", false, 0, 0, "GET / HTTP/1.0\n\n"},
        {"@/x", false, 1000, 0, "GET /x HTTP/1.0\nRange: bytes=1000-\n\n"},
        {"@/x", false, 1000, 500, "GET /x HTTP/1.0\nRange: bytes=1000-1499\n\n"},
        {"@/x", false, 0, 10, "GET /x HTTP/1.0\nRange: bytes=0-9\n\n"},
        {"@/caf\xc3\xa9", false, 0, 0, "GET /caf\xc3\xa9 HTTP/1.0\n\n"},
        {"music.test/x y", true, 0, 0, "GET http://music.test/x%20y HTTP/1.0\n\n"},
        {"http://music.test:8080/a", true, 0, 0, "GET http://music.test:8080/a HTTP/1.0\n\n"},
    };
    for (const Case& c : cases) {
        ScriptedServer server({{"HTTP/1.0 200 OK\n\nbody"}});
        std::string url = c.url;
        if (size_t at = url.find('@'); at != std::string::npos) url.replace(at, 1, server.address());
        SCOPED_TRACE(url);
        std::string proxy = "http://" + server.address();
        alHttpStream h;
        ASSERT_EQ(h.open(url.c_str(), c.proxy ? proxy.c_str() : nullptr, c.start, c.length), 0);
        EXPECT_EQ(readbody(h), "body");
        ASSERT_EQ(server.connections(), 1);
        EXPECT_EQ(server.requests()[0], c.request);
        EXPECT_TRUE(g_lookups.empty()); // a proxy is connected, the url's host is not looked up
    }
}

TEST_F(HttpScripted, ResponseHeaderGivesPositionAndLength) {
    const std::string body500(500, 'b');
    struct Case {
        std::string response;
        // The length is counted from the start of the whole resource: position 1000 plus a
        // Content-Length of 500 gives 1500, and the total of 5000 in Content-Range is not used.
        int64_t position, length;
        std::string body;
    };
    // Negative or oversized lengths count as unknown and give 0, as does a range in units other
    // than bytes. Near the 64-bit limit, adding 100 to the position would overflow, so the length
    // stays equal to the position. Overlong header lines are skipped, and a doubled carriage
    // return does not count as the blank line.
    const Case cases[] = {
        {"HTTP/1.0 206 Partial\r\nContent-Range: bytes 1000-1499/5000\r\nContent-Length: 500\r\n\r\n" + body500, 1000,
         1500, body500},
        {"HTTP/1.0 206 Partial\nContent-Range: bytes 1000-1499/5000\nContent-Length: 500\n\n" + body500, 1000, 1500,
         body500},
        {"HTTP/1.0 200 OK\n\nabc", 0, 0, "abc"},
        {"HTTP/1.0 200 OK\nContent-Length: 3\n\nabc", 0, 3, "abc"},
        {"HTTP/1.0 200 OK\nContent-Length:3\n\nabc", 0, 3, "abc"},
        {"HTTP/1.0 200 OK\r\r\nContent-Length: 3\r\n\r\nabc", 0, 3, "abc"},
        {"HTTP/1.0 200 OK\nContent-Length: -5\n\nabc", 0, 0, "abc"},
        {"HTTP/1.0 200 OK\nContent-Length: 99999999999999999999999\n\nabc", 0, 0, "abc"},
        {"HTTP/1.0 206 Partial\nContent-Range: bytes 9223372036854775800-9223372036854775807/*\n"
         "Content-Length: 100\n\nabc",
         9223372036854775800, 9223372036854775800, "abc"},
        {"HTTP/1.0 200 OK\nX-Long: " + std::string(300, 'a') + "\nContent-Length: 3\n\nabc", 0, 3, "abc"},
        {"HTTP/1.0 200 OK\nContent-Range: items 5-9/10\n\nabc", 0, 0, "abc"},
        {"HTTP/1.0 302 Found\n\nmoved", 0, 0, "moved"}, // no Location: the body is delivered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response.substr(0, 60));
        ScriptedServer server({{c.response}});
        alHttpStream h;
        ASSERT_EQ(h.open((server.address() + "/f").c_str(), nullptr, 0, 0), 0);
        EXPECT_EQ(h.control(0, nullptr, 0), c.position);
        EXPECT_EQ(h.control(4, nullptr, 0), c.length);
        EXPECT_EQ(h.getflags(), alStream::FLAG_OPEN | alStream::FLAG_READ);
        EXPECT_EQ(h.write("x", 1), 0);
        // Chunks of 7 bytes make the 500-byte body take many reads, and bytes that arrived
        // together with the header must come first.
        EXPECT_EQ(readbody(h, 7), c.body);
        // Even the largest start position leaves room for these three bytes below the 64-bit
        // limit.
        EXPECT_EQ(h.control(0, nullptr, 0), c.position + int64_t(c.body.size()));
    }
}

TEST_F(HttpScripted, FailedResponsesFailTheOpen) {
    const char* responses[] = {
        "HTTP/1.0 404 Not Found\nContent-Length: 9\n\nnot found",
        "HTTP/1.1 500 Internal Server Error\r\n\r\n",
        "HTTP/1.0 416 Range Not Satisfiable\n\n",
        "HTTP/1.0 200 OK\nContent-Length: 10\n", // ends before the blank line
        "HTTP/1.0 200 OK",
        "",
    };
    for (const char* response : responses) {
        SCOPED_TRACE(response);
        ScriptedServer server({{response}});
        alHttpStream h;
        // Any negative result will do here, as the replies fail at different stages.
        EXPECT_LT(h.open((server.address() + "/f").c_str(), nullptr, 0, 0), 0);
        EXPECT_EQ(h.getflags(), 0);
        char b;
        EXPECT_EQ(h.read(&b, 1), 0);
        // One connection shows that a failed reply is not tried again.
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST_F(HttpScripted, ConnectionCutMidBodyEndsReading) {
    // The header promises 1000 bytes, but the connection ends after 300.
    ScriptedServer server({{"HTTP/1.0 200 OK\nContent-Length: 1000\n\n" + std::string(300, 'c')}});
    alHttpStream h;
    ASSERT_EQ(h.open((server.address() + "/f").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(h.control(4, nullptr, 0), 1000);
    h.control(21, nullptr, 0);
    std::vector<char> buf(1000, 'Q');
    int got = 0;
    // A read may bring only part of the body, so the pieces are joined; the cap of 20 keeps a
    // stream that never reports the end from hanging the test.
    for (int i = 0; i < 20 && h.control(2, nullptr, 0) == 0; ++i) got += h.read(buf.data() + got, 1000 - got);
    EXPECT_EQ(got, 300);
    EXPECT_EQ(h.control(2, nullptr, 0), 1);
    EXPECT_EQ(h.control(9, nullptr, 0), 1);
    // Nothing is read, yet the buffer is still filled: its first byte was 'c' from the body and
    // must now be 0.
    EXPECT_EQ(h.read(buf.data(), 10), 0);
    EXPECT_EQ(buf[0], 0); // the fill byte
}

TEST_F(HttpScripted, SilentServerFailsWithinTheTimeLimit) {
    // One server says nothing at all, the other stops inside the header; both keep the connection
    // open, so only the time limit can end the wait.
    const Reply silent[] = {{"", true}, {"HTTP/1.0 200 OK\nContent-Length: 5\n", true}};
    for (const Reply& reply : silent) {
        SCOPED_TRACE(reply.bytes);
        ScriptedServer server({reply});
        alHttpStream h;
        EXPECT_EQ(h.control(53, nullptr, 0), alSocketStream::kDefaultTimeoutMs);
        // Control 52 sets the limit in milliseconds and returns the one before it, which 53 only
        // reads.
        EXPECT_EQ(h.control(52, nullptr, 300), alSocketStream::kDefaultTimeoutMs);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(h.open((server.address() + "/f").c_str(), nullptr, 0, 0), -1);
        // Ten times the 300 ms limit, so a busy machine does not fail the test.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    }
}

TEST_F(HttpScripted, HeaderThatNeverEndsFailsWithinTheTimeLimit) {
    // A server that keeps sending header lines for longer than the limit.
    Listener listener;
    std::atomic<bool> stop{false};
    std::thread server([&] {
        int fd = listener.accept();
        if (fd < 0) return;
        readrequest(fd);
        sendall(fd, "HTTP/1.0 200 OK\n");
        // Lines come about a millisecond apart, so a limit that began anew with each arrival would
        // never run out; it has to cover the whole header. The loop also ends when sending fails
        // because the client has closed.
        while (!stop && sendall(fd, "X-More: " + std::string(150, 'm') + "\n"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(fd);
    });
    alHttpStream h;
    h.control(52, nullptr, 300);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(h.open((listener.address() + "/f").c_str(), nullptr, 0, 0), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    // Must be set before the join, or the server could go on sending and the join would not
    // return.
    stop = true;
    server.join();
}

TEST_F(HttpScripted, RedirectsAreFollowed) {
    // The space after the colon may be missing, blanks and tabs around the address are dropped,
    // and the scheme may be left out.
    const char* forms[] = {"Location: http://@/next", "Location:http://@/next", "Location: \t@/next \t"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        // The target has to exist first, because its address goes into the reply of the origin.
        ScriptedServer target({{"HTTP/1.0 200 OK\nContent-Length: 6\n\nsecond"}});
        std::string location = form;
        location.replace(location.find('@'), 1, target.address());
        ScriptedServer origin({{"HTTP/1.0 302 Found\r\n" + location + "\r\n\r\n"}});
        alHttpStream h;
        ASSERT_EQ(h.open((origin.address() + "/start").c_str(), nullptr, 0, 0), 0);
        EXPECT_EQ(readbody(h), "second");
        EXPECT_EQ(h.control(4, nullptr, 0), 6);
        ASSERT_EQ(target.connections(), 1);
        EXPECT_EQ(target.requests()[0], "GET /next HTTP/1.0\n\n");
    }
    // A location of a path alone stays on the same server.
    ScriptedServer same({{"HTTP/1.0 301 Moved\nLocation: /other place\n\n"}, {"HTTP/1.0 200 OK\n\nhere"}});
    alHttpStream h;
    ASSERT_EQ(h.open((same.address() + "/start").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(readbody(h), "here");
    ASSERT_EQ(same.connections(), 2);
    // The path of a redirect is encoded like that of a first request.
    EXPECT_EQ(same.requests()[1], "GET /other%20place HTTP/1.0\n\n");
}

TEST_F(HttpScripted, RedirectLimit) {
    // The limit itself must still succeed and one more must fail, which pins the boundary from
    // both sides.
    for (int redirects : {alHttpStream::kMaxRedirects, alHttpStream::kMaxRedirects + 1}) {
        SCOPED_TRACE(redirects);
        std::vector<Reply> replies(size_t(redirects), Reply{"HTTP/1.0 302 Found\nLocation: /again\n\n"});
        replies.push_back({"HTTP/1.0 200 OK\n\nend"});
        ScriptedServer server(replies);
        alHttpStream h;
        int r = h.open((server.address() + "/start").c_str(), nullptr, 0, 0);
        if (redirects <= alHttpStream::kMaxRedirects) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(readbody(h), "end");
        } else {
            EXPECT_EQ(r, -1);
            // The first request plus the allowed number of redirects; the final reply is never
            // fetched.
            EXPECT_EQ(server.connections(), alHttpStream::kMaxRedirects + 1);
        }
    }
}

TEST_F(HttpScripted, NamesWithControlBytesAreNeverSent) {
    for (const char* path : {"/a\r\nX-Injected: 1", "/a\nb", "/a\tb", "/a\x7f", "/\x1b[2J"}) {
        SCOPED_TRACE(path);
        ScriptedServer server({});
        alHttpStream h;
        EXPECT_EQ(h.open((server.address() + path).c_str(), nullptr, 0, 0), -1);
        // The name is checked before connecting, so the server sees nothing at all.
        EXPECT_EQ(server.connections(), 0);
    }
    // Nor a redirect to one.
    ScriptedServer server({{"HTTP/1.0 302 Found\nLocation: /a\x01"
                            "b\n\n"}});
    alHttpStream h;
    EXPECT_EQ(h.open((server.address() + "/start").c_str(), nullptr, 0, 0), -1);
    // The one connection is the request that brought the redirect; its target is refused before a
    // second is made.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpScripted, BadArgumentsFail) {
    alHttpStream h;
    EXPECT_EQ(h.open(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(h.open("127.0.0.1:1/x", nullptr, -1, 0), -1);
    EXPECT_EQ(h.open("127.0.0.1:1/x", nullptr, 0, -1), -1);
    // Start plus length would pass the 64-bit limit, so the range has no valid end.
    EXPECT_EQ(h.open("127.0.0.1:1/x", nullptr, INT64_MAX, 1), -1);
    EXPECT_EQ(h.open("no.such.host.test/x", nullptr, 0, 0), -1);
    // Only the last open got as far as a lookup, and it asked once.
    EXPECT_EQ(g_lookups, std::vector<std::string>{"no.such.host.test"});
    EXPECT_EQ(h.getflags(), 0);
}

TEST_F(HttpScripted, ReopeningAndClosingReleaseTheConnection) {
    // The first reply keeps its connection open, so the stream is still connected when it is told
    // to open the second.
    ScriptedServer server({{"HTTP/1.0 200 OK\n\none", true}, {"HTTP/1.0 200 OK\n\ntwo"}});
    alHttpStream h;
    ASSERT_EQ(h.open((server.address() + "/1").c_str(), nullptr, 0, 0), 0);
    char b[3];
    ASSERT_EQ(h.read(b, 3), 3);
    ASSERT_EQ(h.open((server.address() + "/2").c_str(), nullptr, 0, 0), 0);
    EXPECT_EQ(readbody(h), "two");
    EXPECT_EQ(h.close(), 0);
    EXPECT_EQ(h.getflags(), 0);
    EXPECT_EQ(h.read(b, 1), 0);
}

// ---------------------------------------------------------------- a stock HTTP server

class HttpRealServer : public ::testing::Test {
protected:
    // The folder and server are shared by the whole suite, so the server process starts only once.
    static void SetUpTestSuite() {
        folder = new TempDir;
        // The size is also the seed, so contents of one file cannot pass for the start of another.
        for (size_t size : sizes) folder->put("f" + std::to_string(size) + ".bin", pattern(size, unsigned(size)));
        folder->put("a b.bin", pattern(3000, 1));
        folder->put("100%.bin", pattern(3000, 2));
        std::filesystem::create_directory(folder->file("sub"));
        folder->put("sub/inner.bin", pattern(10, 3));
        server = new PythonHttpServer;
        nopython = PythonHttpServer::findpython().empty();
        // An empty result means the server is running; otherwise it holds the reason, which SetUp
        // reports.
        if (!nopython) why = server->start(folder->path());
    }
    static void TearDownTestSuite() {
        // The server goes first, since it is still serving the folder.
        delete server;
        delete folder;
        server = nullptr;
        folder = nullptr;
    }
    void SetUp() override {
        // A machine without Python skips these tests, while a server that was found but did not
        // start makes them fail.
        if (nopython) GTEST_SKIP() << "python3 was not found on PATH: the stock HTTP server cannot run";
        ASSERT_TRUE(why.empty()) << why;
    }
    static std::string url(const std::string& path) { return server->address() + path; }
    static std::string bytes(size_t size, unsigned seed) {
        auto v = pattern(size, seed);
        return std::string(v.begin(), v.end());
    }

    // Empty, a single byte, one past 64 KiB, and a size just over 1 MiB that is no multiple of a
    // usual block.
    static constexpr size_t sizes[] = {0, 1, 1000, 65537, (size_t(1) << 20) + 3};
    static inline TempDir* folder = nullptr;
    static inline PythonHttpServer* server = nullptr;
    static inline std::string why;
    static inline bool nopython = false;
};

TEST_F(HttpRealServer, FilesOfSeveralSizesArriveByteForByte) {
    for (size_t size : sizes) {
        for (int buffer : {0, 4096}) {
            SCOPED_TRACE(std::to_string(size) + " buffer " + std::to_string(buffer));
            alHttpStream h;
            ASSERT_EQ(h.open(("http://" + url("/f" + std::to_string(size) + ".bin")).c_str(), nullptr, 0, 0), 0);
            EXPECT_EQ(h.control(15, nullptr, buffer), 1);
            EXPECT_EQ(h.control(0, nullptr, 0), 0);
            EXPECT_EQ(h.control(4, nullptr, 0), int64_t(size));
            // 777 does not divide 4096, so with the cache on some reads cross its boundary.
            std::string body = readbody(h, buffer ? 777 : 8192);
            EXPECT_EQ(body.size(), size);
            // Compared as a plain truth value, so a mismatch does not print a megabyte of binary
            // data.
            EXPECT_TRUE(body == bytes(size, unsigned(size)));
            EXPECT_EQ(h.control(0, nullptr, 0), int64_t(size));
            EXPECT_EQ(h.control(14, nullptr, 0), 0);
        }
    }
}

TEST_F(HttpRealServer, NamesWithSpaceAndPercentAreEncoded) {
    struct Case {
        const char* path;
        unsigned seed;
    };
    // "/100%.bin" must go out as "/100%25.bin" for the server to find the file; the seeds show
    // that the right one came back.
    for (const Case& c : {Case{"/a b.bin", 1}, Case{"/100%.bin", 2}}) {
        SCOPED_TRACE(c.path);
        alHttpStream h;
        ASSERT_EQ(h.open(url(c.path).c_str(), nullptr, 0, 0), 0);
        EXPECT_TRUE(readbody(h) == bytes(3000, c.seed));
    }
}

TEST_F(HttpRealServer, MissingFileFails) {
    alHttpStream h;
    EXPECT_EQ(h.open(url("/missing.bin").c_str(), nullptr, 0, 0), -1);
    EXPECT_EQ(h.getflags(), 0);
}

TEST_F(HttpRealServer, FolderRedirectIsFollowed) {
    alHttpStream h;
    ASSERT_EQ(h.open(url("/sub").c_str(), nullptr, 0, 0), 0); // answered with a path-only Location
    // The redirect leads to the folder's listing, which names the file inside it.
    EXPECT_NE(readbody(h).find("inner.bin"), std::string::npos);
}

TEST_F(HttpRealServer, RangeIgnoredByTheServerStartsAtZero) {
    // This server sends the whole file without a Content-Range: the position says so.
    alHttpStream h;
    // Asks for bytes 100 to 149 but gets all 1000, so a caller that asked for a range has to look
    // at the position before using the data.
    ASSERT_EQ(h.open(url("/f1000.bin").c_str(), nullptr, 100, 50), 0);
    EXPECT_EQ(h.control(0, nullptr, 0), 0);
    EXPECT_EQ(h.control(4, nullptr, 0), 1000);
    EXPECT_TRUE(readbody(h) == bytes(1000, 1000));
}

} // namespace
