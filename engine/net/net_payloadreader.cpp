#include "engine/net/net_payloadreader.h"

#include <cstring>
#include <string>
#include "platform/core/byte_order.h"

net_payloadreader::net_payloadreader(const unsigned char* data, int length)
    : m_data(data), m_length(length), m_ok(length >= 0 && (data || length == 0)) {}

bool net_payloadreader::take(int n) {
    if (!m_ok || n < 0 || n > m_length - m_pos) {
        m_ok = false;
        return false;
    }
    m_pos += n;
    return true;
}

bool net_payloadreader::readuint(uint32_t& v) {
    if (!take(4)) return false;
    v = plat::load_le32(m_data + m_pos - 4);
    return true;
}

bool net_payloadreader::readint(int& v) {
    uint32_t u;
    if (!readuint(u)) return false;
    v = static_cast<int>(u);
    return true;
}

bool net_payloadreader::readbyte(unsigned char& v) {
    if (!take(1)) return false;
    v = m_data[m_pos - 1];
    return true;
}

bool net_payloadreader::readbytes(void* out, int count) {
    if (!take(count)) return false;
    if (count) std::memcpy(out, m_data + m_pos - count, size_t(count));
    return true;
}

bool net_payloadreader::readstring(uti_string& s) {
    int n;
    if (!readint(n) || !take(n)) return false;
    const char* p = reinterpret_cast<const char*>(m_data + m_pos - n);
    s = uti_string(std::string(p, ::strnlen(p, size_t(n))).c_str());
    return true;
}

bool net_payloadreader::readblob(uti_byteblob& blob, int count) {
    if (!take(count)) return false;
    blob.setdata(m_data + m_pos - count, count);
    return true;
}
