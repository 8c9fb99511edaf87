/*
 * Supplies the neutral gamma ramp, stable identities derived from names, and printable names for
 * the layer's operations. The three functions are independent of each other and keep no changing
 * state, so they can be called in any order.
 */
#include "platform/video/video_types.h"

namespace plat {

GammaRamp GammaRamp::identity() {
    GammaRamp g;
    // 257 spreads 0..255 over the full 16 bits: 128 becomes 32896 and 255 becomes exactly 65535.
    for (int i = 0; i < 256; ++i) g.red[i] = g.green[i] = g.blue[i] = uint16_t(i * 257);
    return g;
}

VideoGuid video_name_guid(const std::string& text) {
    // Two FNV-1a hashes with different starting values fill the 16 bytes.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    // Reading bytes as unsigned char keeps those above 127 from being sign-extended, which would
    // make the result depend on the platform's char.
    for (unsigned char c : text) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c) * 0x100000001b3ull;
    }
    VideoGuid g{};
    for (int i = 0; i < 8; ++i) {
        // Shifting stores the lowest byte first whatever the host's byte order, with a in bytes 0
        // to 7 and b in 8 to 15.
        g[size_t(i)] = uint8_t(a >> (8 * i));
        g[size_t(i) + 8] = uint8_t(b >> (8 * i));
    }
    // All zero is reserved, so that one result is moved to a different value.
    if (g == VideoGuid{}) g[0] = 1;
    return g;
}

// The table is indexed by the enum value, so a new operation needs its name at the same position
// as in VideoOp. The returned text is static and must not be freed.
const char* video_op_name(VideoOp op) {
    static const char* const names[] = {"create_device",
                                        "set_cooperative_level",
                                        "set_display_mode",
                                        "restore_display_mode",
                                        "get_caps",
                                        "create_surface",
                                        "get_attached_surface",
                                        "create_clipper",
                                        "set_clipper",
                                        "set_clip_list",
                                        "get_surface_desc",
                                        "get_pixel_format",
                                        "lock",
                                        "unlock",
                                        "blt",
                                        "flip",
                                        "set_color_key",
                                        "restore",
                                        "draw_text",
                                        "release_text",
                                        "gamma_control",
                                        "set_gamma_ramp",
                                        "query_texture",
                                        "flip_to_gdi",
                                        "query_direct3d",
                                        "create_device3d",
                                        "create_viewport3d",
                                        "create_material3d",
                                        "set_viewport3d",
                                        "set_texture3d",
                                        "begin_scene",
                                        "end_scene",
                                        "draw_primitive",
                                        "get_caps3d",
                                        "open_window"};
    // Catches a missing or extra name, but not two names in the wrong order.
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(VideoOp::count_));
    // A negative value turns into a huge index here, so the one upper bound check covers it as
    // well; count_ itself also gives "?".
    auto i = size_t(op);
    return i < size_t(VideoOp::count_) ? names[i] : "?";
}

} // namespace plat
