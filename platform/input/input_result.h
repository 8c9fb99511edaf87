#pragma once
#include <cstdint>

namespace plat {

// Results of the input layer: 0 success, otherwise the published error values that the
// engine's reason table names, so logged reasons stay meaningful.
using IResult = int32_t;

namespace ir {
constexpr IResult ok = 0;
constexpr IResult unsupported = int32_t(0x80004001u);
constexpr IResult generic = int32_t(0x80004005u);
constexpr IResult not_acquired = int32_t(0x8007000Cu);
constexpr IResult out_of_memory = int32_t(0x8007000Eu);
constexpr IResult input_lost = int32_t(0x8007001Eu);
constexpr IResult invalid_params = int32_t(0x80070057u);
} // namespace ir

} // namespace plat
