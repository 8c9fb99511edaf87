#pragma once
#include <cstdint>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class fio_file;

// Reads the fields of a stored record from a file or archive entry. Every read is checked
// against the bytes left, so a string length or a record that runs past the end fails the
// reader (and every read after it) instead of allocating or inventing data. The caller reads
// its fields in order and tests ok() once at the end.
class gui_recordreader {
public:
    explicit gui_recordreader(fio_file& file) : m_file(file) {}

    int32_t readint();
    uint8_t readbyte();
    // A length that is negative or larger than the bytes left fails; the text ends at its first
    // zero byte.
    uti_string readstring();
    // Stored as left, right, top, bottom.
    uti_rect readrect();
    bool readbytes(void* p, int n);
    bool skip(int n);

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    int remaining() const;
    fio_file& file() { return m_file; }

private:
    fio_file& m_file;
    bool m_ok = true;
};

class fio_writer;

// The matching writes; each returns false once a write failed (and stays false).
class gui_recordwriter {
public:
    explicit gui_recordwriter(fio_writer& out) : m_out(out) {}

    void writeint(int32_t v);
    void writebyte(uint8_t v);
    void writestring(const uti_string& s);
    void writerect(const uti_rect& r);
    void writezeros(int n);
    void writebytes(const void* p, int n);

    bool ok() const { return m_ok; }
    fio_writer& out() { return m_out; }

private:
    fio_writer& m_out;
    bool m_ok = true;
};
