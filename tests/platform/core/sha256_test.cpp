/*
 * Runs the SHA-256 function over four messages and compares each digest, written out as hex text,
 * with a fixed expected string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/sha256.h"

namespace {

// Each byte gives two lowercase digits, so 32 bytes become 64 characters. b holds those two and
// snprintf's terminating zero, and the padding in %02x keeps the leading zero of a byte such as
// 0x0a.
std::string hex(const plat::Sha256Digest& d) {
    std::string s;
    char b[3];
    for (uint8_t x : d) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s;
}

// The digests the standard gives for its examples; the 56-byte one pads into a second block.
TEST(Sha256, TheStandardsExamples) {
    const std::string million(1000000, 'a');
    struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // A failure names the length and not the text, which in one case is a million characters long.
    for (const auto& c : cases)
        EXPECT_EQ(hex(plat::sha256(c.text.data(), c.text.size())), c.digest) << c.text.size() << " bytes";
}

} // namespace
