// Small helpers shared by the stream suites.
#pragma once

#include <cstdint>
#include <vector>

#include "music/alMemoryStream.h"

// Gives the stream tests repeatable bytes and a folder to keep files in. The same size and seed
// yield the same bytes, so expected data can be made again instead of stored, and a longer run
// begins with the shorter one. TempDir writes such vectors with put and reads them back with get,
// by names relative to its folder.
inline std::vector<unsigned char> pattern(size_t n, unsigned seed = 1) {
    std::vector<unsigned char> v(n);
    uint32_t x = seed * 2654435761u + 12345u;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return v;
}

constexpr int kReadSeek = alStream::FLAG_READ | alStream::FLAG_SEEK;
constexpr int kReadWriteFile = alStream::FLAG_READ | alStream::FLAG_WRITE | alStream::FLAG_SEEK | alStream::FLAG_RWFILE;

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string base = mt_test::temp_base() + "/mt-streams-XXXXXX";
        // mkdtemp fills in the X's inside base itself. On failure path_ stays empty, which makes
        // the destructor remove nothing.
        char* made = mkdtemp(base.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void put(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<unsigned char> get(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // Stream buffer iterators keep whitespace bytes; a file that cannot be opened reads as
        // empty.
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    std::string path_;
};
