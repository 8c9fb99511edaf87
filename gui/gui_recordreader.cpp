/*
 * Converts between a byte stream and typed record fields, with integers stored as four bytes, low
 * byte first. The typed reads go through readbytes and the typed writes through writebytes, and
 * each class's m_ok flag turns later transfers into no-ops once one has failed. Reader and writer
 * must keep the same field order, since the data holds no tags.
 */
#include "gui/gui_recordreader.h"

#include <cstring>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_writer.h"

int gui_recordreader::remaining() const {
    if (!m_file.isopen()) return 0;
    const int left = m_file.getsize() - m_file.getposition();
    return left > 0 ? left : 0;
}

bool gui_recordreader::readbytes(void* p, int n) {
    if (!m_ok || n < 0 || n > remaining()) {
        m_ok = false;
        return false;
    }
    char* out = static_cast<char*>(p);
    int got = 0;
    // A read may deliver fewer bytes than asked, so the loop continues from where it stopped; a
    // result of 0 or less ends it, which prevents endless looping.
    while (got < n) {
        const int r = m_file.read(out + got, n - got);
        if (r <= 0) break;
        got += r;
    }
    if (got != n) m_ok = false;
    return m_ok;
}

bool gui_recordreader::skip(int n) {
    char chunk[256];
    while (m_ok && n > 0) {
        // A skip of 600 reads and discards 256, 256 and 88 bytes.
        const int k = n < int(sizeof chunk) ? n : int(sizeof chunk);
        readbytes(chunk, k);
        n -= k;
    }
    return m_ok;
}

int32_t gui_recordreader::readint() {
    unsigned char b[4] = {};
    if (!readbytes(b, 4)) return 0;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

uint8_t gui_recordreader::readbyte() {
    uint8_t b = 0;
    readbytes(&b, 1);
    return m_ok ? b : 0;
}

uti_string gui_recordreader::readstring() {
    const int32_t n = readint();
    if (!m_ok) return uti_string();
    if (n < 0 || n > remaining()) {
        m_ok = false;
        return uti_string();
    }
    if (n == 0) return uti_string();
    // The extra zero byte ends the text, because writestring stores no terminator.
    std::vector<char> text(size_t(n) + 1, 0);
    if (!readbytes(text.data(), n)) return uti_string();
    return uti_string(text.data());
}

uti_rect gui_recordreader::readrect() {
    // Declarators in one declaration are evaluated left to right, which fixes the read order;
    // function arguments would not guarantee it.
    const int32_t l = readint(), r = readint(), t = readint(), b = readint();
    return m_ok ? uti_rect(l, t, r, b) : uti_rect();
}

void gui_recordwriter::writebytes(const void* p, int n) {
    if (m_ok && n > 0 && m_out.write(p, n) < 0) m_ok = false;
}

void gui_recordwriter::writeint(int32_t v) {
    const uint32_t u = uint32_t(v);
    const unsigned char b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    writebytes(b, 4);
}

void gui_recordwriter::writebyte(uint8_t v) { writebytes(&v, 1); }

void gui_recordwriter::writestring(const uti_string& s) {
    writeint(s.getlength());
    writebytes(s.c_str(), s.getlength());
}

void gui_recordwriter::writerect(const uti_rect& r) {
    writeint(r.left);
    writeint(r.right);
    writeint(r.top);
    writeint(r.bottom);
}

void gui_recordwriter::writezeros(int n) {
    static const unsigned char zeros[64] = {};
    while (m_ok && n > 0) {
        const int k = n < 64 ? n : 64;
        writebytes(zeros, k);
        n -= k;
    }
}
