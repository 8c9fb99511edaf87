#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mtools {

using Bytes = std::vector<uint8_t>;

// Little-endian building blocks of every stored format.
void put_int(Bytes& out, int32_t v);
void put_string(Bytes& out, const std::string& s); // int32 length + characters
void put_bytes(Bytes& out, const void* p, size_t n);

// Writes an archive: the 36-character magic, an int32 count, then per entry the name (int32
// length + characters), an int32 data size and the data. An entry may itself be an archive.
class ArchiveWriter {
public:
    static const char* magic(); // "BRX File Archive v1.00. Do not edit!"

    void add(const std::string& name, const Bytes& data);
    void add(const std::string& name, const std::string& data);
    void add_archive(const std::string& name, const ArchiveWriter& nested);
    bool add_file(const std::string& name, const std::string& disk_path); // false if unreadable

    size_t count() const { return entries_.size(); }
    const std::string& name(size_t i) const { return entries_[i].name; }
    const Bytes& data(size_t i) const { return entries_[i].data; }
    Bytes bytes() const;
    // Writes to a temporary file beside the path and renames it into place.
    bool save(const std::string& path) const;

    // True when the bytes start with the archive magic.
    static bool is_archive(const Bytes& data);

private:
    struct Entry {
        std::string name;
        Bytes data;
    };
    std::vector<Entry> entries_;
};

bool read_file(const std::string& path, Bytes& out);
bool write_file_atomically(const std::string& path, const Bytes& data);

} // namespace mtools
