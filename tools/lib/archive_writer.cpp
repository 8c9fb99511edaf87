#include "tools/lib/archive_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include "platform/core/byte_order.h"

namespace mtools {

void put_int(Bytes& out, int32_t v) {
    uint8_t b[4];
    plat::store_le32(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

void put_string(Bytes& out, const std::string& s) {
    put_int(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

void put_bytes(Bytes& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

const char* ArchiveWriter::magic() { return "BRX File Archive v1.00. Do not edit!"; }

void ArchiveWriter::add(const std::string& name, const Bytes& data) { entries_.push_back({name, data}); }

void ArchiveWriter::add(const std::string& name, const std::string& data) {
    entries_.push_back({name, Bytes(data.begin(), data.end())});
}

void ArchiveWriter::add_archive(const std::string& name, const ArchiveWriter& nested) {
    entries_.push_back({name, nested.bytes()});
}

bool ArchiveWriter::add_file(const std::string& name, const std::string& disk_path) {
    Bytes data;
    if (!read_file(disk_path, data)) return false;
    add(name, data);
    return true;
}

bool ArchiveWriter::is_archive(const Bytes& data) {
    size_t n = std::strlen(magic());
    return data.size() >= n + 4 && std::memcmp(data.data(), magic(), n) == 0;
}

Bytes ArchiveWriter::bytes() const {
    Bytes out;
    put_bytes(out, magic(), std::strlen(magic()));
    put_int(out, static_cast<int32_t>(entries_.size()));
    for (const Entry& e : entries_) {
        put_string(out, e.name);
        put_int(out, static_cast<int32_t>(e.data.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

bool ArchiveWriter::save(const std::string& path) const { return write_file_atomically(path, bytes()); }

bool read_file(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file_atomically(const std::string& path, const Bytes& data) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace mtools
