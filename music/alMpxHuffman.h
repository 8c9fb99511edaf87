// Table-driven decoding of the Layer III Huffman codes: a first level of ROOT bits per table
// and second-level tables for the longer codes, built once per process.
#pragma once

#include <cstdint>
#include <vector>

class alMpxHuffman {
public:
    // Entry: leaf (bit 31 clear): code length in bits 8..12, x in bits 4..7, y in bits 0..3;
    // node (bit 31 set): sub-table bits in bits 16..20, sub-table offset in bits 0..15.
    struct table {
        const uint32_t* lut = nullptr; // null for tables 0, 4 and 14
        int linbits = 0;
    };

    static constexpr int ROOT = 9;

    static const alMpxHuffman& get();

    table pairs[32];
    // Count-1 table A by the next 6 bits: length << 4 | vwxy.
    uint8_t quada[64];

private:
    alMpxHuffman();
    std::vector<uint32_t> storage_;
};
