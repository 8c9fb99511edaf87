/*
 * Fetches a URL with an HTTP/1.0 GET, directly or through a proxy, and then serves the response
 * body as a stream. open connects socket_, sends the request and reads the header line by line; a
 * Location line closes the socket and starts another round with the new target. Once the header
 * has ended, the socket is chained beneath this stream, which reads the body from it. Each failure
 * after the first connection attempt closes the socket and clears its deadline.
 */
#include "music/alHttpStream.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char kScheme[] = "http://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;

std::string strip(const char* text) {
    if (std::strncmp(text, kScheme, kSchemeLength) == 0) text += kSchemeLength;
    return text;
}

// Control bytes would end the request line early and let the name add header lines.
bool sendable(const std::string& name) {
    // The bytes are taken as unsigned; as signed values, those from 0x80 up would be negative and
    // count as control bytes.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Spaces would split the request line and a bare percent sign would read as an escape, so "a b%"
// becomes "a%20b%25".
std::string encode(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ')
            out += "%20";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// "host/a/b" gives "/a/b"; a bare "host" gives "/", as a request needs a path.
std::string pathof(const std::string& url) {
    size_t slash = url.find('/');
    return slash == std::string::npos ? "/" : url.substr(slash);
}

std::string hostof(const std::string& url) { return url.substr(0, url.find('/')); }

bool startswith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

const char* skipblanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A decimal number that fits in 64 bits, after blanks; false when there is none.
bool parsenumber(const char*& p, int64_t& out) {
    p = skipblanks(p);
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        int digit = *p++ - '0';
        // Tested before multiplying, so v never overflows: after 922337203685477580 a 7 still
        // fits, while an 8 is refused. On refusal out keeps its old value, though p has moved.
        if (v > (INT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// The status code of a status line, or -1 when the line carries none.
int statusof(const char* line) {
    // "HTTP/1.0 404 Not Found" gives 404.
    if (!startswith(line, "HTTP/")) return -1;
    const char* p = std::strchr(line, ' ');
    int64_t code = 0;
    if (!p || !parsenumber(p, code) || code > 999) return -1;
    return int(code);
}

} // namespace

alHttpStream::~alHttpStream() { close(); }

int64_t alHttpStream::control(int code, void* pointer, int64_t value) {
    // The socket does the waiting, so it also keeps the timeout.
    if (code == alSocketStream::CONTROL_SETTIMEOUT || code == alSocketStream::CONTROL_TIMEOUT)
        return socket_.control(code, pointer, value);
    return alStream::control(code, pointer, value);
}

int alHttpStream::open(const char* url, const char* proxy, int64_t rangestart, int64_t rangelength) {
    close();
    // The last test keeps rangestart + rangelength from overflowing when the Range line is built.
    if (!url || rangestart < 0 || rangelength < 0 || rangestart > INT64_MAX - rangelength) return -1;
    const bool useproxy = proxy != nullptr;
    const std::string proxyaddress = useproxy ? strip(proxy) : std::string();
    std::string target = strip(url);
    auto fail = [this](int result) {
        socket_.close();
        socket_.setdeadline(0);
        return result;
    };

    for (int redirects = 0;;) {
        // Tested in each round, because after a redirect the target comes from the server's
        // answer.
        if (!sendable(target)) return fail(-1);
        // One time limit covers the connection and the whole response header.
        socket_.setdeadline(alSocketStream::monotonicms() +
                            socket_.control(alSocketStream::CONTROL_TIMEOUT, nullptr, 0));
        int r = socket_.connect((useproxy ? proxyaddress : target).c_str(), 80);
        if (r < 0) return fail(r);

        std::string request = "GET ";
        // A proxy needs the whole URL to find the server, while the server itself gets the path
        // alone.
        request += useproxy ? kScheme + encode(target) : encode(pathof(target));
        request += " HTTP/1.0\n";
        // The last byte of a range is inclusive: start 100 with length 50 asks for bytes=100-149.
        // A length of 0 means up to the end, and with start 0 as well no Range line is sent.
        if (rangelength > 0)
            request += "Range: bytes=" + std::to_string(rangestart) + "-" +
                       std::to_string(rangestart + rangelength - 1) + "\n";
        else if (rangestart > 0)
            request += "Range: bytes=" + std::to_string(rangestart) + "-\n";
        request += "\n";
        if (!socket_.writestring(request.c_str())) return fail(-1);

        // Declared inside the loop so that numbers from a redirecting answer do not carry over to
        // the next one.
        int64_t start = 0;
        int64_t bodylength = -1;
        bool first = true;
        bool redirect = false;
        std::string location;
        for (;;) {
            if (socket_.control(CONTROL_READEND, nullptr, 0) != 0) return fail(-1);
            char line[100];
            int whole = socket_.readline(line, sizeof line, '\n');
            size_t n = std::strlen(line);
            while (n > 0 && line[n - 1] == '\r') line[--n] = 0;
            // Only a blank line that really ended ends the header, not data that stopped.
            if (n == 0) {
                if (whole == 1) break;
                return fail(-1);
            }
            if (first) {
                first = false;
                // Redirects are recognised by their Location line further down, not by their code.
                if (statusof(line) >= 400) return fail(-1);
            }
            if (startswith(line, "Content-Length:")) {
                const char* p = line + 15;
                int64_t v;
                bodylength = parsenumber(p, v) ? v : -1;
            } else if (startswith(line, "Content-Range:")) {
                const char* p = skipblanks(line + 14);
                int64_t v;
                if (startswith(p, "bytes")) {
                    p += 5;
                    // "bytes 100-149/1000" sets start to 100; the rest of the line is not used.
                    if (parsenumber(p, v)) start = v;
                }
            } else if (startswith(line, "Location:")) {
                location = skipblanks(line + 9);
                while (!location.empty() && (location.back() == ' ' || location.back() == '\t')) location.pop_back();
                redirect = true;
                break;
            }
        }
        if (redirect) {
            socket_.close();
            // Counted before the test, so exactly kMaxRedirects redirects are followed and the
            // next one fails.
            if (++redirects > kMaxRedirects) return fail(-1);
            // A location of a path alone stays on the same server.
            target = !location.empty() && location[0] == '/' ? hostof(target) + location : strip(location.c_str());
            continue;
        }
        // The limit was for the header; the body may take longer.
        socket_.setdeadline(0);
        int64_t length = start;
        // Content-Length counts only the part sent, so start 100 with 50 bytes ends at 150.
        // Without a usable number, length stays equal to start.
        if (bodylength >= 0 && bodylength <= INT64_MAX - start) length = start + bodylength;
        chain(&socket_, false, FLAG_WRITE, start, length);
        return 0;
    }
}
