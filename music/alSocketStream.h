// A TCP client stream. Socket calls block, but never longer than the stream's time limit
// (CONTROL_SETTIMEOUT), so a silent peer cannot stall the library for good.
#pragma once

#include <cstdint>

#include "music/alStream.h"

class alHttpStream;

class alSocketStream : public alStream {
public:
    // Time limit of every blocking wait when none is set, in ms.
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr int kMaxTimeoutMs = 600000;

    alSocketStream();
    ~alSocketStream() override;

    // "host[:port][/...]": a dotted IPv4 address is used as it stands, any other host is looked
    // up. 0, or -1 when the host or port is missing or the connection fails.
    int connect(const char* address, int defaultport);
    // host is an IPv4 address, most significant byte first.
    int connectto(uint32_t host, int port);

    // Besides these: CONTROL_AVAILABLE counts the bytes that can be read; the three stop and
    // flush controls shut the socket down; CONTROL_ATEND and CONTROL_WRITEENDED are the ends.
    enum : int {
        CONTROL_SETBLOCKING = 38,
        CONTROL_BLOCKING = 39,
        CONTROL_SETLINGER = 40, // ms, negative for off; returns the old time, -1 when off
        CONTROL_LINGER = 41,
        CONTROL_SETRECEIVEBUFFER = 45, // returns the old size
        CONTROL_RECEIVEBUFFER = 46,
        CONTROL_SETSENDBUFFER = 47,
        CONTROL_SENDBUFFER = 48,
        CONTROL_SETTIMEOUT = 52, // ms; returns the old time limit
        CONTROL_TIMEOUT = 53,
    };
    int64_t control(int code, void* pointer, int64_t value) override;

    // Socket streams alive in the process.
    static int count();

    // Name look-up used for hosts that are not dotted addresses (null restores the system's);
    // returns the address, or 0 when the name does not resolve.
    using Resolver = uint32_t (*)(const char* name);
    static void setresolver(Resolver resolver);

protected:
    int rawclose() override;
    int rawread(void* buffer, int length) override;
    int rawpeek(void* buffer, int length) override;
    int rawwrite(const void* buffer, int length) override;

private:
    friend class alHttpStream;

    int receive(void* buffer, int length, int flags);
    // Waits until the socket is ready for `events`; false when the time limit passed.
    bool wait(short events);
    // A deadline for every wait until cleared (0), in ms of the monotonic clock.
    void setdeadline(int64_t ms) { deadline_ = ms; }
    static int64_t monotonicms();

    int fd_ = -1;
    bool readend_ = false;
    bool writeend_ = false;
    bool blocking_ = true;
    int timeoutms_ = kDefaultTimeoutMs;
    int64_t deadline_ = 0;
};
