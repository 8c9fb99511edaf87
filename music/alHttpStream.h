// The body of an HTTP/1.0 GET, read through an embedded socket stream once the response
// header has been read.
#pragma once

#include <cstdint>

#include "music/alSocketStream.h"
#include "music/alStream.h"

class alHttpStream : public alStream {
public:
    // Redirects followed before the open gives up.
    static constexpr int kMaxRedirects = 5;

    alHttpStream() = default;
    ~alHttpStream() override;

    // Sends a GET for `url` ("[http://]host[:port][/path]"), directly or through `proxy`
    // (null for none), for the bytes from `rangestart` on (`rangelength` of them when not 0).
    // 0 once the body starts; then reads deliver it, the position starts at the range start
    // the server reports and the length is that start plus the body's length (when given).
    // Negative on failure: no connection, an error status, a name that cannot be sent, the
    // connection ending or falling silent before the header ends, or too many redirects.
    int open(const char* url, const char* proxy, int64_t rangestart, int64_t rangelength);

    // Before the body starts, 52/53 (the time limit) reach the embedded socket.
    int64_t control(int code, void* pointer, int64_t value) override;

private:
    alSocketStream socket_;
};
