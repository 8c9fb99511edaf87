/*
 * Expands the Huffman source tables into direct lookups, so that a code is found by indexing with
 * the next bits instead of walking a tree. Each code is written to every index that begins with
 * it, in a first level and, when it is too long for that, in a sub-table appended to the same
 * storage. One shared instance is built on first use and handed out as const.
 */
#include "music/alMpxHuffman.h"

#include <cstddef>
#include <map>

#include "music/alMpxTables.h"

const alMpxHuffman& alMpxHuffman::get() {
    static const alMpxHuffman instance;
    return instance;
}

alMpxHuffman::alMpxHuffman() {
    // Offsets first (storage may move while it grows), pointers at the end.
    int offsets[32];
    const alMpxHuffman::table none{};
    for (int t = 0; t < 32; t++) {
        pairs[t] = none;
        offsets[t] = -1;
        const alMpxTables::huffsource& src = alMpxTables::hufftables[t];
        if (!src.size) continue;
        // Tables that share codes share their lookup as well.
        for (int u = 0; u < t; u++)
            if (alMpxTables::hufftables[u].codes == src.codes && offsets[u] >= 0) {
                offsets[t] = offsets[u];
                break;
            }
        // Set before the skip below because a table that shares its lookup still keeps its own
        // linbits.
        pairs[t].linbits = src.linbits;
        if (offsets[t] >= 0) continue;
        int base = int(storage_.size());
        offsets[t] = base;
        storage_.resize(base + (1 << ROOT), 0);
        // Codes longer than the first level, grouped by their first ROOT bits.
        std::map<uint32_t, int> longest;
        int n = src.size * src.size;
        for (int i = 0; i < n; i++) {
            int len = src.lengths[i];
            uint32_t code = src.codes[i];
            uint32_t sym = uint32_t((i / src.size) << 4 | (i % src.size));
            if (len <= ROOT) {
                // With ROOT 9, the 3-bit code 5 fills the 64 entries from 320 to 383, whatever
                // bits follow it.
                uint32_t first = code << (ROOT - len);
                for (uint32_t k = 0; k < (1u << (ROOT - len)); k++)
                    storage_[base + first + k] = uint32_t(len) << 8 | sym;
            } else {
                uint32_t prefix = code >> (len - ROOT);
                // A new prefix starts at 0, so l ends as the longest remainder behind that prefix
                // and sizes its sub-table.
                int& l = longest[prefix];
                if (len - ROOT > l) l = len - ROOT;
            }
        }
        for (auto& [prefix, subbits] : longest) {
            int sub = int(storage_.size());
            storage_.resize(sub + (size_t(1) << subbits), 0);
            // The offset counts from the table's own start, so lut alone reaches the sub-table; it
            // must stay below 65536 to keep clear of the size bits.
            storage_[base + prefix] = 0x80000000u | uint32_t(subbits) << 16 | uint32_t(sub - base);
            for (int i = 0; i < n; i++) {
                int len = src.lengths[i];
                uint32_t code = src.codes[i];
                if (len <= ROOT || (code >> (len - ROOT)) != prefix) continue;
                int rest = len - ROOT;
                // The leaf records only the bits after the first ROOT, so a 12-bit code is stored
                // with length 3.
                uint32_t tail = code & ((1u << rest) - 1);
                uint32_t first = tail << (subbits - rest);
                uint32_t sym = uint32_t((i / src.size) << 4 | (i % src.size));
                for (uint32_t k = 0; k < (1u << (subbits - rest)); k++)
                    storage_[sub + first + k] = uint32_t(rest) << 8 | sym;
            }
        }
    }
    for (int t = 0; t < 32; t++)
        if (offsets[t] >= 0) pairs[t].lut = storage_.data() + offsets[t];

    for (int i = 0; i < 64; i++) quada[i] = 0;
    for (int v = 0; v < 16; v++) {
        int len = alMpxTables::quadalengths[v];
        uint32_t first = uint32_t(alMpxTables::quadacodes[v]) << (6 - len);
        for (uint32_t k = 0; k < (1u << (6 - len)); k++) quada[first + k] = uint8_t(len << 4 | v);
    }
}
