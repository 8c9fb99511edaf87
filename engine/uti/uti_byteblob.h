#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_string.h"

// A growing memory buffer with a read position: network payloads and stored blobs are built
// and read back through it. Writes append at the end; running out of memory empties the blob.
// Reads start at the read position and consume only what they take; a read that does not fit
// in the bytes left (or a position outside the data) takes nothing.
class uti_byteblob : public fio_writer, public fio_reader {
public:
    uti_byteblob() = default;
    uti_byteblob(const uti_byteblob& other);
    uti_byteblob(uti_byteblob&& other) noexcept;
    uti_byteblob& operator=(const uti_byteblob& other);
    uti_byteblob& operator=(uti_byteblob&& other) noexcept;
    ~uti_byteblob();

    // ---- writing ----
    int writestring(const uti_string& s) override;
    int writeint(int v) override;
    void writechar(char c);
    // A GUID is stored in its memory order (Data1, Data2, Data3 little-endian, then Data4).
    template <class Guid>
    void writeguid(const Guid& g) {
        static_assert(sizeof(Guid) == 16 && std::is_trivially_copyable_v<Guid>);
        writebytes(&g, 16);
    }
    int writebytes(const void* p, int n);
    // Same as writebytes; returns 0.
    int write(const void* buffer, int length) override;

    // ---- reading ----
    // 0, or -1 (v unchanged, nothing consumed) when fewer than 4 bytes remain.
    int readint(int& v) override;
    int readchar(char& c);
    template <class Guid>
    int readguid(Guid& g) {
        static_assert(sizeof(Guid) == 16 && std::is_trivially_copyable_v<Guid>);
        return read(&g, 16) == 16 ? 0 : -1;
    }
    // All or nothing: the bytes copied (length), or 0 when fewer remain.
    int read(void* buffer, int length) override;
    // Keeps every byte, zeros included, and stops at the end of the data. 0, or -1 when the
    // count cannot be read (nothing consumed) or is negative.
    int readstring(uti_string& s) override;
    // 0: offset; 1: position + offset; 2: size - offset - 1. Not clamped to the data.
    int seek(int offset, int whence) override;
    bool atend() override { return remaining() <= 0; }

    // ---- whole buffer ----
    void setdata(const void* p, int n);
    // A copy of all bytes from malloc (null when empty) that the caller frees; 0, or -1 when
    // the copy cannot be allocated.
    int getdata(unsigned char*& out, int& outsize) const;
    // Frees the bytes; the read position stays where it was.
    void clear();
    const unsigned char* getdataptr() const { return m_data; }
    int getsize() const { return m_size; }

private:
    int remaining() const;
    bool grow(int n);

    unsigned char* m_data = nullptr;
    int m_size = 0;
    int m_pos = 0;
    int m_capacity = 0;
};
