/*
 * Keeps a growable heap buffer that is written and read like a file. Writes are appended at m_size
 * wherever m_pos stands, while reads start at m_pos and move it on, so a new blob can be filled
 * and then read from its start without a seek. Integers are stored little-endian, and a string is
 * its length as such an integer followed by its bytes. Each blob owns its block, which comes from
 * malloc or realloc and goes back through free.
 */
#include "engine/uti/uti_byteblob.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include "platform/core/byte_order.h"

namespace {

int clampint(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Null means either nothing to copy or a failed malloc, so callers derive the size from the
// pointer they get. The caller owns the copy.
unsigned char* copybytes(const void* p, int n) {
    if (n <= 0 || !p) return nullptr;
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (copy) std::memcpy(copy, p, static_cast<size_t>(n));
    return copy;
}

} // namespace

uti_byteblob::uti_byteblob(const uti_byteblob& other) : m_pos(other.m_pos) {
    m_data = copybytes(other.m_data, other.m_size);
    m_size = m_capacity = m_data ? other.m_size : 0;
}

uti_byteblob::uti_byteblob(uti_byteblob&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_pos(other.m_pos), m_capacity(other.m_capacity) {
    // Without this both destructors would free the same block.
    other.m_data = nullptr;
    other.m_size = other.m_pos = other.m_capacity = 0;
}

uti_byteblob& uti_byteblob::operator=(const uti_byteblob& other) {
    if (this != &other) {
        setdata(other.m_data, other.m_size);
        // setdata has put the position back to 0, so it is copied afterwards.
        m_pos = other.m_pos;
    }
    return *this;
}

uti_byteblob& uti_byteblob::operator=(uti_byteblob&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        m_pos = other.m_pos;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_size = other.m_pos = other.m_capacity = 0;
    }
    return *this;
}

uti_byteblob::~uti_byteblob() { std::free(m_data); }

// ---- writing ----

bool uti_byteblob::grow(int n) {
    // Written as subtractions, this test and the next cannot overflow, as m_size + n could.
    if (n <= m_capacity - m_size) return true;
    if (n > INT32_MAX - m_size) {
        clear();
        return false;
    }
    int64_t need = static_cast<int64_t>(m_size) + n;
    // At least doubles, to keep reallocations rare: a full blob of 100 grows to 200 for 10 more
    // bytes and to 250 for 150 more.
    int64_t cap = std::min<int64_t>(std::max<int64_t>(need, static_cast<int64_t>(m_capacity) * 2), INT32_MAX);
    auto* p = static_cast<unsigned char*>(std::realloc(m_data, static_cast<size_t>(cap)));
    // A failed realloc leaves the old block allocated. clear frees it, so the earlier contents are
    // lost too.
    if (!p) {
        clear();
        return false;
    }
    m_data = p;
    m_capacity = static_cast<int>(cap);
    return true;
}

int uti_byteblob::writebytes(const void* p, int n) {
    if (n <= 0 || !p) return 0;
    // p may point into this blob: keep its offset across a reallocation.
    const auto* src = static_cast<const unsigned char*>(p);
    // std::less orders unrelated pointers reliably, which a plain < does not promise.
    bool alias = m_data && !std::less<const unsigned char*>()(src, m_data) &&
                 std::less<const unsigned char*>()(src, m_data + m_size);
    std::ptrdiff_t off = alias ? src - m_data : 0;
    if (!grow(n)) return 0;
    if (alias) src = m_data + off;
    std::memmove(m_data + m_size, src, static_cast<size_t>(n));
    m_size += n;
    return 0;
}

int uti_byteblob::write(const void* buffer, int length) { return writebytes(buffer, length); }

int uti_byteblob::writeint(int v) {
    unsigned char b[4];
    plat::store_le32(b, static_cast<uint32_t>(v));
    return writebytes(b, 4);
}

void uti_byteblob::writechar(char c) { writebytes(&c, 1); }

int uti_byteblob::writestring(const uti_string& s) {
    writeint(s.getlength());
    writebytes(s.c_str(), s.getlength());
    return 0;
}

// ---- reading ----

int uti_byteblob::remaining() const {
    // seek can leave the position negative or past the end, and both count as nothing left to
    // read.
    if (m_pos < 0 || m_pos > m_size) return 0;
    return m_size - m_pos;
}

int uti_byteblob::read(void* buffer, int length) {
    // All or nothing: asking for 4 bytes with 3 left returns 0 and leaves the position alone.
    if (length <= 0 || !buffer || length > remaining()) return 0;
    std::memcpy(buffer, m_data + m_pos, static_cast<size_t>(length));
    m_pos += length;
    return length;
}

int uti_byteblob::readint(int& v) {
    unsigned char b[4];
    if (read(b, 4) != 4) return -1;
    v = static_cast<int>(plat::load_le32(b));
    return 0;
}

int uti_byteblob::readchar(char& c) { return read(&c, 1) == 1 ? 0 : -1; }

int uti_byteblob::readstring(uti_string& s) {
    s = "";
    int count = 0;
    if (readint(count) < 0 || count < 0) return -1;
    // A count of 1000 with 12 bytes left yields those 12 and still returns 0.
    int take = std::min(count, remaining());
    if (take <= 0) return 0;
    // Room for what is really there, not for what the count claims.
    s.getbuffer(take);
    for (int i = 0; i < take; ++i) s.appendchar(static_cast<char>(m_data[m_pos + i]));
    m_pos += take;
    return 0;
}

int uti_byteblob::seek(int offset, int whence) {
    switch (whence) {
    case 0: m_pos = offset; break;
    case 1: m_pos = clampint(static_cast<int64_t>(m_pos) + offset); break;
    // Counts back from the last byte: with size 10, offset 0 gives 9 and offset 3 gives 6.
    case 2: m_pos = clampint(static_cast<int64_t>(m_size) - offset - 1); break;
    default: break;
    }
    return m_pos;
}

// ---- whole buffer ----

void uti_byteblob::setdata(const void* p, int n) {
    unsigned char* copy = copybytes(p, n); // before freeing: p may point into this blob
    std::free(m_data);
    m_data = copy;
    m_size = m_capacity = copy ? n : 0;
    m_pos = 0;
}

int uti_byteblob::getdata(unsigned char*& out, int& outsize) const {
    out = nullptr;
    outsize = 0;
    // An empty blob is a success with a null out, so -1 is left to mean a failed copy. Otherwise
    // the caller must free out.
    if (m_size == 0) return 0;
    out = copybytes(m_data, m_size);
    if (!out) return -1;
    outsize = m_size;
    return 0;
}

void uti_byteblob::clear() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}
