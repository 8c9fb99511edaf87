/*
 * Implements a reference-counted, copy-on-write byte string and its stored form. A string holds
 * one pointer to its text, with the counting header directly in front of it. Copies share the
 * block, so an in-place edit first needs a block that no other string shares. Empty strings can
 * point at one static block that is never counted. A new block is filled before the old one is
 * released, because the source text may lie in the old one. The stored form is a length followed
 * by the text bytes, without a terminator.
 */
#include "engine/uti/uti_string.h"

#include "platform/core/fdio.h"

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unistd.h>
#include "platform/core/byte_order.h"

struct uti_string::header {
    int32_t refs;     // strings sharing the block; negative: never shared (the empty block)
    int32_t length;   // characters in use
    int32_t capacity; // characters that fit; the block holds capacity + 1 bytes of text
};

namespace {

using refcount = std::atomic_ref<int32_t>;

int cstrlen(const char* sz) {
    if (!sz) return 0;
    size_t n = std::strlen(sz);
    // Lengths are kept in int32, so longer text is refused like a failed allocation instead of
    // being cut.
    if (n > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    return static_cast<int>(n);
}

int checkedsum(int a, int b) {
    // Compared by subtraction so that the test itself cannot overflow; both arguments must be
    // non-negative.
    if (b > INT32_MAX - a) throw std::bad_alloc();
    return a + b;
}

// Works on ASCII only, independent of the locale; bytes above 127 stay as they are.
unsigned char lowerascii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int fdreadfull(int fd, void* buf, int n) { return static_cast<int>(plat::read_full(fd, buf, static_cast<size_t>(n))); }

int fdwritefull(int fd, const void* buf, int n) {
    return static_cast<int>(plat::write_full(fd, buf, static_cast<size_t>(n)));
}

void putle32(unsigned char* b, int v) { plat::store_le32(b, static_cast<uint32_t>(v)); }

int getle32(const unsigned char* b) { return static_cast<int>(plat::load_le32(b)); }

bool pointsinto(const char* p, const char* first, const char* last) {
    // std::less_equal gives a total order even for pointers into unrelated blocks, where a plain
    // <= does not. The end position counts as inside.
    std::less_equal<const char*> le;
    return le(first, p) && le(p, last);
}

} // namespace

// ---- blocks ----

uti_string::header* uti_string::hdr(char* p) { return reinterpret_cast<header*>(p) - 1; }
const uti_string::header* uti_string::hdr(const char* p) { return reinterpret_cast<const header*>(p) - 1; }

char* uti_string::emptytext() {
    // Constant-initialised, never written and never freed.
    struct block {
        header h;
        char text[4];
    };
    static block empty = {{-1, 0, 0}, {0, 0, 0, 0}};
    // hdr steps back exactly one header from the text, so no padding may come between the two.
    static_assert(offsetof(block, text) == sizeof(header));
    return empty.text;
}

char* uti_string::allocate(int capacity) {
    // One allocation holds header, text and terminator. The block starts with one reference and
    // length 0; the caller fills in the text and sets the length.
    void* mem = ::operator new(sizeof(header) + static_cast<size_t>(capacity) + 1);
    header* h = new (mem) header{1, 0, capacity};
    char* p = reinterpret_cast<char*>(h + 1);
    p[0] = 0;
    return p;
}

void uti_string::release(char* p) {
    if (p == emptytext()) return;
    header* h = hdr(p);
    // The string that drops the count from 1 to 0 frees the block. Acquire-release ordering makes
    // the other owners' earlier use of the block finish before the delete.
    if (refcount(h->refs).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h->~header();
        ::operator delete(h);
    }
}

bool uti_string::isown() const {
    // A count of 1 means that no other string can reach the block, so it may be written in place.
    // The empty block never qualifies.
    return m_p != emptytext() && refcount(hdr(m_p)->refs).load(std::memory_order_acquire) == 1;
}

// Makes the block unshared with room for at least capacity characters, keeping the text. Pointers
// into the old text may be invalid afterwards. If the allocation throws, the string is unchanged.
void uti_string::reserveown(int capacity, bool slack) {
    header* h = hdr(m_p);
    bool own = isown();
    if (own && h->capacity >= capacity) return;
    int len = h->length;
    // A shared string may ask for less than it holds; the copy below still needs room for the
    // whole text.
    int cap = std::max(capacity, len);
    if (slack && own) {
        // Growing by half keeps repeated appends cheap: an own block of 100 that needs 101 becomes
        // 150. A block that was shared or empty gets just the size asked for.
        int64_t grown = static_cast<int64_t>(h->capacity) + h->capacity / 2;
        cap = static_cast<int>(std::max<int64_t>(cap, std::min<int64_t>(grown, INT32_MAX)));
    }
    char* np = allocate(cap);
    std::memcpy(np, m_p, static_cast<size_t>(len) + 1);
    hdr(np)->length = len;
    release(m_p);
    m_p = np;
}

void uti_string::assign(const char* p, int n) {
    if (n <= 0) {
        // An own block is kept for reuse, capacity included; a shared one is only let go.
        if (isown()) {
            hdr(m_p)->length = 0;
            m_p[0] = 0;
        } else {
            release(m_p);
            m_p = emptytext();
        }
        return;
    }
    if (isown() && hdr(m_p)->capacity >= n) {
        std::memmove(m_p, p, static_cast<size_t>(n)); // p may point into this block
    } else {
        char* np = allocate(n);
        std::memcpy(np, p, static_cast<size_t>(n));
        release(m_p);
        m_p = np;
    }
    m_p[n] = 0;
    hdr(m_p)->length = n;
}

void uti_string::appendbytes(const char* p, int n) {
    if (n <= 0) return;
    int len = getlength();
    int newlen = checkedsum(len, n);
    // Appending a part of this very string: find it again after a reallocation.
    bool alias = pointsinto(p, m_p, m_p + len);
    ptrdiff_t off = alias ? p - m_p : 0;
    reserveown(newlen, true);
    if (alias) p = m_p + off;
    std::memmove(m_p + len, p, static_cast<size_t>(n));
    m_p[newlen] = 0;
    hdr(m_p)->length = newlen;
}

// ---- construction ----

uti_string::uti_string() : m_p(emptytext()) {}

uti_string::uti_string(const char* sz) : m_p(emptytext()) { assign(sz, cstrlen(sz)); }

uti_string::uti_string(const unsigned char* usz) : m_p(emptytext()) {
    const char* sz = reinterpret_cast<const char*>(usz);
    assign(sz, cstrlen(sz));
}

uti_string::uti_string(char c, int n) : m_p(emptytext()) {
    if (n <= 0) return;
    m_p = allocate(n);
    std::memset(m_p, static_cast<unsigned char>(c), static_cast<size_t>(n));
    m_p[n] = 0;
    hdr(m_p)->length = n;
}

uti_string::uti_string(const uti_string& s) : m_p(emptytext()) {
    // Only the empty block has a negative count, so this assigns zero characters and leaves the
    // count untouched.
    if (refcount(hdr(s.m_p)->refs).load(std::memory_order_relaxed) < 0) {
        assign(s.m_p, s.getlength());
    } else {
        // Relaxed is enough here: s holds a reference of its own, so the block cannot be freed
        // meanwhile.
        refcount(hdr(s.m_p)->refs).fetch_add(1, std::memory_order_relaxed);
        m_p = s.m_p;
    }
}

uti_string::uti_string(uti_string&& s) noexcept : m_p(s.m_p) { s.m_p = emptytext(); }

uti_string::~uti_string() { release(m_p); }

uti_string& uti_string::operator=(const uti_string& s) {
    // Covers self-assignment and two strings that already share a block; neither needs a count
    // change.
    if (m_p == s.m_p) return *this;
    if (refcount(hdr(s.m_p)->refs).load(std::memory_order_relaxed) < 0) {
        assign(s.m_p, s.getlength());
        return *this;
    }
    refcount(hdr(s.m_p)->refs).fetch_add(1, std::memory_order_relaxed);
    char* old = m_p;
    m_p = s.m_p;
    release(old);
    return *this;
}

uti_string& uti_string::operator=(uti_string&& s) noexcept {
    if (this != &s) {
        release(m_p);
        m_p = s.m_p;
        s.m_p = emptytext();
    }
    return *this;
}

uti_string& uti_string::operator=(const char* sz) {
    assign(sz, cstrlen(sz));
    return *this;
}

// ---- queries ----

int uti_string::getlength() const { return hdr(m_p)->length; }

char uti_string::getat(int i) const {
    assert(i >= 0 && i < getlength());
    return m_p[i];
}

int uti_string::setat(int i, char c) {
    assert(i >= 0 && i < getlength());
    // Separates this string from others sharing the block, so that the write does not show up in
    // them.
    reserveown(getlength(), false);
    m_p[i] = c;
    return i;
}

int uti_string::getcapacity() const { return hdr(m_p)->capacity; }

int uti_string::getrefcount() const {
    // A momentary value when other threads copy or release the string; -1 for the static empty
    // block.
    return refcount(const_cast<header*>(hdr(m_p))->refs).load(std::memory_order_relaxed);
}

bool uti_string_equal(const uti_string& a, const uti_string& b) {
    // A shared block is equal without looking at the text. Otherwise strcmp decides, so characters
    // after an embedded zero do not count.
    return a.c_str() == b.c_str() || std::strcmp(a.c_str(), b.c_str()) == 0;
}

bool uti_string_equalsz(const uti_string& a, const char* sz) { return std::strcmp(a.c_str(), sz ? sz : "") == 0; }

bool uti_string_less(const uti_string& a, const uti_string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }

int uti_string::comparenocase(const char* sz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_p);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(sz ? sz : "");
    for (;; ++a, ++b) {
        int d = lowerascii(*a) - lowerascii(*b);
        // When only one string has ended, d is already non-zero; when d is 0 and a has ended, b
        // has ended too.
        if (d != 0 || *a == 0) return d;
    }
}

int uti_string::find(const char* sz) const {
    // Searches the full stored length, past embedded zeros as well. An empty or null sz is found
    // at 0.
    size_t at = std::string_view(m_p, static_cast<size_t>(getlength())).find(sz ? sz : "");
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// ---- new strings ----

uti_string uti_string_concat(const uti_string& a, const uti_string& b) {
    // Starts by sharing a's block; the append then moves r to its own, leaving a untouched. With a
    // empty, r may simply share b's block.
    uti_string r(a);
    r.append(b);
    return r;
}

uti_string uti_string_concatsz(const uti_string& a, const char* sz) {
    uti_string r(a);
    r.appendsz(sz);
    return r;
}

uti_string uti_string::mid(int first, int count) const {
    int len = getlength();
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= len || count == 0) return uti_string();
    // Added in 64 bits because mid(first) passes INT32_MAX as the count. The end is then cut to
    // the length.
    int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, len));
    // The whole range is returned as a sharing copy, without allocating.
    if (first == 0 && end == len) return *this;
    uti_string r;
    r.assign(m_p + first, end - first);
    return r;
}

uti_string uti_string::mid(int first) const { return mid(first < 0 ? 0 : first, INT32_MAX); }

uti_string uti_string::left(int count) const {
    if (count < 0) return uti_string();
    return mid(0, count);
}

// ---- modification ----

void uti_string::appendsz(const char* sz) { appendbytes(sz, cstrlen(sz)); }

void uti_string::appendchar(char c) { appendbytes(&c, 1); }

void uti_string::append(const uti_string& s) {
    // Shares s's block instead of copying it. An empty string that owns a block skips this and
    // keeps its reserved capacity.
    if (getlength() == 0 && s.getlength() > 0 && !isown()) {
        *this = s;
        return;
    }
    appendbytes(s.m_p, s.getlength());
}

int uti_string::insert(int i, char c) {
    int len = getlength();
    i = std::clamp(i, 0, len);
    reserveown(checkedsum(len, 1), true);
    // The extra byte moves the terminator along: inserting at 1 in "abc" shifts three bytes, "bc"
    // and the zero.
    std::memmove(m_p + i + 1, m_p + i, static_cast<size_t>(len - i) + 1);
    m_p[i] = c;
    hdr(m_p)->length = len + 1;
    return len + 1;
}

int uti_string::deleteat(int i, int n) {
    int len = getlength();
    if (i < 0) i = 0;
    if (n <= 0 || i >= len) return len;
    n = std::min(n, len - i);
    reserveown(len, false);
    // Closes the gap, terminator included: removing 3 at 2 from "abcdef" moves two bytes, "f" and
    // the zero.
    std::memmove(m_p + i, m_p + i + n, static_cast<size_t>(len - i - n) + 1);
    hdr(m_p)->length = len - n;
    return len;
}

int uti_string::replace(const char* oldsz, const char* newsz) {
    int oldlen = cstrlen(oldsz);
    if (oldlen == 0) return 0;
    int newlen = cstrlen(newsz);
    std::string_view text(m_p, static_cast<size_t>(getlength()));
    std::string_view from(oldsz, static_cast<size_t>(oldlen));
    int count = 0;
    // Matches do not overlap, and the second pass below must find the same ones, since this count
    // sizes the block: "aaa" holds "aa" once.
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at + oldlen)) ++count;
    if (count == 0) return 0;
    // Replacing "," by "--" in "a,b,c" gives 5 + 2 * (2 - 1) = 7. The 64-bit product cannot
    // overflow before the check.
    int64_t total = static_cast<int64_t>(text.size()) + static_cast<int64_t>(count) * (newlen - oldlen);
    if (total > INT32_MAX) throw std::bad_alloc();
    // Built in a fresh block: the new text may point into this one.
    char* np = allocate(static_cast<int>(total));
    char* out = np;
    size_t pos = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, pos)) {
        std::memcpy(out, text.data() + pos, at - pos);
        out += at - pos;
        if (newlen > 0) std::memcpy(out, newsz, static_cast<size_t>(newlen));
        out += newlen;
        pos = at + oldlen;
    }
    std::memcpy(out, text.data() + pos, text.size() - pos);
    np[total] = 0;
    hdr(np)->length = static_cast<int>(total);
    release(m_p);
    m_p = np;
    return count;
}

void uti_string::makeupper() {
    int len = getlength();
    if (len == 0) return;
    reserveown(len, false);
    for (int i = 0; i < len; ++i) {
        char c = m_p[i];
        if (c >= 'a' && c <= 'z') m_p[i] = static_cast<char>(c - ('a' - 'A'));
    }
}

void uti_string::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    formatv(fmt, args);
    va_end(args);
}

void uti_string::formatv(const char* fmt, va_list args) {
    if (!fmt) {
        assign(nullptr, 0);
        return;
    }
    // Measured first, so no argument can overrun the block.
    va_list measure;
    // The measuring pass uses up its argument list, and args is needed again for the real one.
    va_copy(measure, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    // An encoding error (negative) and an empty result both leave an empty string.
    if (n <= 0) {
        assign(nullptr, 0);
        return;
    }
    // A fresh block: the arguments may point into the current text.
    char* np = allocate(n);
    std::vsnprintf(np, static_cast<size_t>(n) + 1, fmt, args);
#pragma GCC diagnostic pop
    hdr(np)->length = n;
    release(m_p);
    m_p = np;
}

char* uti_string::getbuffer(int n) {
    int len = getlength();
    // Never smaller than the current text, so a small n cuts nothing off.
    reserveown(std::max(n, len), false);
    int cap = hdr(m_p)->capacity;
    // Clears everything from the end of the text through the last byte, so text written behind it
    // within the capacity is terminated. The recorded length stays as it was.
    std::memset(m_p + len, 0, static_cast<size_t>(cap - len) + 1);
    return m_p;
}

// ---- tokens ----

uti_string uti_string::poptoken(const char* sep) {
    int seplen = cstrlen(sep);
    int at = seplen > 0 ? find(sep) : -1;
    if (at < 0) {
        // Without a separator in the text the rest is the last token; moving it out leaves this
        // string empty, which ends a caller's loop.
        uti_string whole(std::move(*this));
        return whole;
    }
    uti_string token = left(at);
    // The separator goes with the token: "a,b" gives "a" and leaves "b".
    deleteat(0, at + seplen);
    return token;
}

// Both walk the text the way repeated poptoken calls would, without copying it each time.
int uti_string::counttokens(const char* sep) const {
    int len = getlength();
    int seplen = cstrlen(sep);
    if (seplen == 0) return len > 0 ? 1 : 0;
    std::string_view text(m_p, static_cast<size_t>(len));
    int count = 0;
    size_t pos = 0;
    // Stopping at the end means a trailing separator adds no empty token: "a,b," counts 2, while
    // ",a" also counts 2 because its first token is empty.
    while (pos < text.size()) {
        ++count;
        size_t at = text.find(sep, pos, static_cast<size_t>(seplen));
        if (at == std::string_view::npos) break;
        pos = at + seplen;
    }
    return count;
}

uti_string uti_string::gettoken(int n, const char* sep) const {
    if (n < 0) return uti_string();
    int len = getlength();
    int seplen = cstrlen(sep);
    if (seplen == 0) return n == 0 ? *this : uti_string();
    std::string_view text(m_p, static_cast<size_t>(len));
    size_t pos = 0;
    for (int k = 0; pos < text.size(); ++k) {
        size_t at = text.find(sep, pos, static_cast<size_t>(seplen));
        size_t end = at == std::string_view::npos ? text.size() : at;
        // An empty token, such as number 1 of "a,,b", looks the same as a number past the end;
        // counttokens tells them apart.
        if (k == n) return mid(static_cast<int>(pos), static_cast<int>(end - pos));
        if (at == std::string_view::npos) break;
        pos = at + seplen;
    }
    return uti_string();
}

void uti_string::stripthroughlast(char c) {
    size_t at = std::string_view(m_p, static_cast<size_t>(getlength())).rfind(c);
    // The last c goes too: "a/b/c" with '/' becomes "c". Without a match the text is unchanged.
    if (at != std::string_view::npos) deleteat(0, static_cast<int>(at) + 1);
}

// ---- stored form ----

int uti_string::write(fio_writer& w) const {
    int len = getlength();
    if (w.writeint(len) < 0) return -1;
    if (len > 0 && w.write(m_p, len) < 0) return -1;
    return 0;
}

int uti_string::writefd(int fd) const {
    int len = getlength();
    unsigned char head[4];
    putle32(head, len);
    if (fdwritefull(fd, head, 4) < 0) return -1;
    if (len > 0 && fdwritefull(fd, m_p, len) < 0) return -1;
    return 0;
}

// Reads up to n bytes through rd, growing the text only with bytes that really arrive (a stored
// length can be anything). Chunks shrink after a read that brings nothing, so readers that read
// all or nothing still give up the bytes they have. Bytes after a zero are consumed, not kept.
template <class ReadFn>
void uti_string::readbody(int n, ReadFn&& rd) {
    char chunk[4096];
    int remaining = n;
    int want = static_cast<int>(sizeof chunk);
    bool cut = false;
    while (remaining > 0) {
        int ask = std::min(want, remaining);
        int got = rd(chunk, ask);
        if (got <= 0) {
            if (ask == 1) break;
            // With 100 bytes left in an all-or-nothing reader, requests fall from 4096 to 64, then
            // 32, then 4, and so collect all 100. The size never grows again, and a failed request
            // for one byte ends the loop.
            want = ask / 2;
            continue;
        }
        // Keeps a reader that reports more than it was asked for from pushing the count past the
        // chunk.
        got = std::min(got, ask);
        if (!cut) {
            const void* zero = std::memchr(chunk, 0, static_cast<size_t>(got));
            appendbytes(chunk, zero ? static_cast<int>(static_cast<const char*>(zero) - chunk) : got);
            cut = zero != nullptr;
        }
        // Counts bytes after a zero too, so the reader ends up behind the whole stored body, ready
        // for the next value.
        remaining -= got;
    }
}

int uti_string::read(fio_reader& r) {
    // Emptied first, so a failed length read leaves an empty string and not the old text.
    assign(nullptr, 0);
    int n = 0;
    if (r.readint(n) < 0 || n < 0) return -1;
    // A body that ends early is not an error: the text that arrived is kept and the result is 0.
    readbody(n, [&r](char* buf, int k) { return r.read(buf, k); });
    return 0;
}

int uti_string::readfd(int fd) {
    assign(nullptr, 0);
    unsigned char head[4];
    if (fdreadfull(fd, head, 4) != 4) return -1;
    int n = getle32(head);
    // A negative length is refused before any body byte is read.
    if (n < 0) return -1;
    readbody(n, [fd](char* buf, int k) { return fdreadfull(fd, buf, k); });
    return 0;
}
