#pragma once
// The numbers of a saved adventure in stored bytes (a lone record or a whole player file), found
// by its description and read or written where they lie, past the program's own reader and writer:
// to make a damaged save, and to see what was really written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mt_test {

class StoredAdventure {
public:
    static constexpr size_t kinds = 64, worlds = 16, nodes = 512, worldsize = 4 + nodes * 4 + 4;

    // The adventure whose description (stored as an int32 length and its characters) is the first
    // such string of the bytes; found() is false when there is none.
    StoredAdventure(std::vector<uint8_t>& bytes, const std::string& description) : b_(bytes) {
        std::vector<uint8_t> key(4 + description.size());
        const uint32_t n = uint32_t(description.size());
        for (int i = 0; i < 4; ++i) key[size_t(i)] = uint8_t(n >> (8 * i));
        std::memcpy(key.data() + 4, description.data(), description.size());
        for (size_t at = 0; at + key.size() + fixed <= b_.size(); ++at)
            if (std::memcmp(b_.data() + at, key.data(), key.size()) == 0) {
                at_ = at + key.size();
                return;
            }
    }
    bool found() const { return at_ != npos; }

    int32_t count(size_t slot) const { return get(at_ + 4 * slot); }
    int32_t funds() const { return get(at_ + 4 * kinds); }
    int32_t world() const { return get(at_ + 4 * kinds + 4); }
    uint8_t completed(size_t w) const { return b_[record(w)]; }
    int32_t mark(size_t w, size_t node) const { return get(record(w) + 4 + 4 * node); }
    int32_t node(size_t w) const { return get(record(w) + 4 + 4 * nodes); }

    void setcount(size_t slot, int32_t v) { put(at_ + 4 * slot, v); }
    void setfunds(int32_t v) { put(at_ + 4 * kinds, v); }
    void setworld(int32_t v) { put(at_ + 4 * kinds + 4, v); }
    void setcompleted(size_t w, uint8_t v) { b_[record(w)] = v; }
    void setmark(size_t w, size_t node, int32_t v) { put(record(w) + 4 + 4 * node, v); }
    void setnode(size_t w, int32_t v) { put(record(w) + 4 + 4 * nodes, v); }

private:
    static constexpr size_t npos = size_t(-1);
    static constexpr size_t fixed = 4 * kinds + 8 + worlds * worldsize;
    size_t record(size_t w) const { return at_ + 4 * kinds + 8 + w * worldsize; }
    int32_t get(size_t at) const {
        return int32_t(uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8 | uint32_t(b_[at + 2]) << 16 |
                       uint32_t(b_[at + 3]) << 24);
    }
    void put(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b_[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    }

    std::vector<uint8_t>& b_;
    size_t at_ = npos;
};

} // namespace mt_test
