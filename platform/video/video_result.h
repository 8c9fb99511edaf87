#pragma once
#include <cstdint>

namespace plat {

// Results of the video layer: 0 success, otherwise the platform's published error values that
// the engine's reason table names, so logged reasons stay meaningful.
using VResult = int32_t;

namespace vr {
constexpr VResult ok = 0;
constexpr VResult unsupported = int32_t(0x80004001u);
constexpr VResult generic = int32_t(0x80004005u);
constexpr VResult out_of_memory = int32_t(0x8007000Eu);
constexpr VResult invalid_params = int32_t(0x80070057u);
constexpr VResult invalid_mode = int32_t(0x88760078u);
constexpr VResult invalid_object = int32_t(0x88760082u);
constexpr VResult invalid_rect = int32_t(0x88760096u);
constexpr VResult no_clip_list = int32_t(0x887600CDu);
constexpr VResult no_exclusive_mode = int32_t(0x887600E1u);
constexpr VResult not_flippable = int32_t(0x88760154u);
constexpr VResult out_of_video_memory = int32_t(0x8876017Cu);
constexpr VResult surface_busy = int32_t(0x887601AEu);
constexpr VResult surface_lost = int32_t(0x887601C2u);
constexpr VResult primary_exists = int32_t(0x88760234u);
constexpr VResult not_locked = int32_t(0x88760248u);
constexpr VResult not_found = int32_t(0x887600FFu);
} // namespace vr

} // namespace plat
