#pragma once
// Readers over a byte vector for the stream tests: one that behaves like a disk file (reads what
// is there) and one that hands out at most a few bytes a call, like a pipe.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/fio/fio_reader.h"

class memreader : public fio_reader {
public:
    explicit memreader(std::string bytes, int maxchunk = 1 << 30) : m_bytes(std::move(bytes)), m_max(maxchunk) {}
    int read(void* buffer, int length) override {
        int n = std::min({length, static_cast<int>(m_bytes.size()) - m_pos, m_max});
        if (n <= 0) return 0;
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    int seek(int offset, int whence) override {
        m_pos = whence == 0 ? offset : whence == 1 ? m_pos + offset : static_cast<int>(m_bytes.size()) + offset;
        return m_pos;
    }
    int pos() const { return m_pos; }

private:
    std::string m_bytes;
    int m_max;
    int m_pos = 0;
};

inline std::string le32(int v) {
    uint32_t u = static_cast<uint32_t>(v);
    return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 24)};
}
