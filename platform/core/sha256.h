#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

using Sha256Digest = std::array<uint8_t, 32>;

// The SHA-256 digest of n bytes.
Sha256Digest sha256(const void* data, size_t n);

} // namespace plat
