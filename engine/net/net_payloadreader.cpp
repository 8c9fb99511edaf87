/*
 * Reads payload fields in order through one bounded reader. Strings, blobs and raw bytes all go
 * through take, which checks the count and moves past it before the bytes are used.
 */
#include "engine/net/net_payloadreader.h"

#include <cstring>
#include <string>

namespace {

bool isvalid(const unsigned char* data, int length) { return length >= 0 && (data || length == 0); }

} // namespace

net_payloadreader::net_payloadreader(const unsigned char* data, int length)
    : m_reader(data, isvalid(data, length) ? static_cast<size_t>(length) : 0) {
    // A negative length, or null with a positive one, fails from the start; null with length 0 is
    // just an empty payload.
    if (!isvalid(data, length)) m_reader.fail();
}

const unsigned char* net_payloadreader::take(int count) {
    // Tested before the cast, which would turn -1 into a huge size_t.
    if (count < 0) {
        m_reader.fail();
        return nullptr;
    }
    const unsigned char* p = m_reader.here();
    return m_reader.skip(static_cast<size_t>(count)) ? p : nullptr;
}

bool net_payloadreader::readint(int& v) {
    int32_t i;
    if (!m_reader.i32(i)) return false;
    v = i;
    return true;
}

bool net_payloadreader::readuint(uint32_t& v) { return m_reader.u32(v); }

bool net_payloadreader::readbyte(unsigned char& v) { return m_reader.u8(v); }

bool net_payloadreader::readbytes(void* out, int count) {
    const unsigned char* p = take(count);
    if (!p) return false;
    if (count) std::memcpy(out, p, size_t(count));
    return true;
}

bool net_payloadreader::readstring(uti_string& s) {
    int n;
    if (!readint(n)) return false;
    const char* p = reinterpret_cast<const char*>(take(n));
    if (!p) return false;
    // The text need not hold a zero, so the scan stops at n. Length 5 with the bytes a, b, 0, c, d
    // stores "ab", but all 5 are consumed.
    s = uti_string(std::string(p, ::strnlen(p, size_t(n))).c_str());
    return true;
}

bool net_payloadreader::readblob(uti_byteblob& blob, int count) {
    const unsigned char* p = take(count);
    if (!p) return false;
    blob.setdata(p, count);
    return true;
}
