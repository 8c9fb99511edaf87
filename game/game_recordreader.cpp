/*
 * Passes reads through to another reader while counting the bytes taken, and latches a failure
 * once a request cannot be met in full. String lengths and record counts are compared with
 * remaining() before they are acted on, and a refusal goes through fail(), which marks an
 * enclosing checking reader too. The flags stay set even after a seek back, so a caller can read a
 * whole record and test once.
 */
#include "game/game_recordreader.h"
#include <algorithm>
#include <string>

game_recordreader::game_recordreader(fio_reader& inner, int64_t available) : m_inner(inner), m_available(available) {
    // Inside another checking reader the bytes left are the ones it has left.
    m_wrapped = dynamic_cast<game_recordreader*>(&inner);
    if (m_available < 0 && m_wrapped) m_available = m_wrapped->remaining();
    m_start = inner.seek(0, 1);
}

int64_t game_recordreader::remaining() const {
    if (m_available < 0) return -1;
    return std::max<int64_t>(0, m_available - m_pos);
}

bool game_recordreader::atend() {
    const int64_t left = remaining();
    return left >= 0 ? left == 0 : m_inner.atend();
}

int game_recordreader::read(void* buffer, int length) {
    if (length <= 0) return 0;
    int want = length;
    const int64_t left = remaining();
    if (left >= 0 && want > left) want = static_cast<int>(left);
    int got = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (got < want) {
        const int r = m_inner.read(out + got, want - got);
        if (r <= 0) break;
        got += std::min(r, want - got);
    }
    m_pos += got;
    // Compared with length, not want: with 10 bytes left a request for 16 returns 10 and still
    // counts as short.
    if (got < length) {
        m_short = true;
        fail();
    }
    return got;
}

int game_recordreader::readstring(uti_string& s) {
    s = uti_string();
    int n = 0;
    if (readint(n) < 0) return -1;
    const int64_t left = remaining();
    if (n < 0 || (left >= 0 && n > left)) {
        // A negative length is wrong in itself, so it alone does not count as an early end.
        m_short = m_short || n >= 0;
        fail();
        return -1;
    }
    // Grown chunk by chunk, so a huge length with the bytes left unknown takes memory only for
    // bytes that arrive.
    std::string text;
    char chunk[4096];
    while (n > 0) {
        const int ask = std::min<int>(n, sizeof chunk);
        const int got = read(chunk, ask);
        text.append(chunk, static_cast<size_t>(got));
        if (got < ask) return -1;
        n -= got;
    }
    s = uti_string(text.c_str());
    return 0;
}

int game_recordreader::seek(int offset, int whence) {
    const int r = m_inner.seek(offset, whence);
    if (r >= 0) m_pos = r - m_start;
    return r;
}

int game_recordreader::readcount(int& n, int minbytes, int limit) {
    int v = 0;
    if (readint(v) < 0) return -1;
    const int64_t left = remaining();
    // Multiplied in 64 bits: 1000000 records of 5000 bytes would overflow an int. On refusal n
    // keeps its old value.
    if (v < 0 || v > limit || (left >= 0 && static_cast<int64_t>(v) * std::max(minbytes, 0) > left)) {
        m_short = m_short || (v >= 0 && v <= limit);
        fail();
        return -1;
    }
    n = v;
    return 0;
}

void game_recordreader::fail() {
    m_failed = true;
    if (!m_wrapped) return;
    // The record it is part of is damaged too, in the same way.
    m_wrapped->m_short = m_wrapped->m_short || m_short;
    m_wrapped->fail();
}
