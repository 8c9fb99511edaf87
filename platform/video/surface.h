#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/video/pixel_format.h"
#include "platform/video/rect.h"
#include "platform/video/video_result.h"

namespace plat {

class Clipper;
class GammaControl;
class VideoDevice;

// Capability bits of a surface.
namespace caps {
constexpr uint32_t system_memory = 1;
constexpr uint32_t video_memory = 2;
constexpr uint32_t primary = 4;
constexpr uint32_t offscreen = 8;
constexpr uint32_t texture = 16;
constexpr uint32_t render_target = 32; // usable by the 3D rasteriser
constexpr uint32_t flip = 64;          // part of a flip chain
constexpr uint32_t back_buffer = 128;
} // namespace caps

// Blit flags.
namespace blt {
constexpr uint32_t wait = 1;
constexpr uint32_t async = 2;
constexpr uint32_t key_src = 4;    // skip source pixels inside the source's colour key range
constexpr uint32_t color_fill = 8; // fill with the given raw pixel, no source
} // namespace blt

// What a surface reports about itself.
struct SurfaceDesc {
    int32_t width = 0, height = 0, pitch = 0;
    uint32_t caps = 0;
    int back_buffer_count = 0;
    PixelFormat format;
};

// A software surface: pixels in the display's format, rows pitch bytes apart. Blits and fills
// never touch memory outside either surface, whatever rectangles they get.
class Surface {
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t pitch() const { return pitch_; }
    const PixelFormat& format() const { return format_; }
    uint32_t caps() const { return caps_; }
    bool in_video_memory() const { return (caps_ & caps::video_memory) != 0; }
    bool is_primary() const { return (caps_ & caps::primary) != 0; }

    VResult describe(SurfaceDesc& out) const;
    VResult pixel_format(PixelFormat& out) const;

    // Whole-surface lock: a pointer to row 0 and the pitch. Lost surfaces cannot be locked.
    VResult lock(uint8_t** bits, int32_t* pitch);
    VResult unlock();
    bool locked() const { return locked_; }

    // Null rectangles mean the whole surface. The source rectangle must lie inside the source;
    // without a clipper the destination must lie inside this surface, with one it is clipped.
    // Different sizes stretch (nearest pixel).
    VResult blt(const Rect* dst, Surface* src, const Rect* src_rect, uint32_t flags, uint32_t fill = 0);
    // Swaps the pixels of a full-screen primary and its back buffer, then shows the new front.
    VResult flip();
    VResult attached_back_buffer(std::shared_ptr<Surface>& out);

    // Source colour key for keyed blits, raw pixel values; clear_color_keys removes every key.
    VResult set_color_key(uint32_t low, uint32_t high);
    void clear_color_keys() { has_key_ = false; }
    bool has_color_key() const { return has_key_; }
    uint32_t key_low() const { return key_low_; }
    uint32_t key_high() const { return key_high_; }

    VResult set_clipper(std::shared_ptr<Clipper> clipper);
    const std::shared_ptr<Clipper>& clipper() const { return clipper_; }

    bool is_lost() const { return lost_; }
    void lose() { lost_ = true; }
    // Makes a lost surface usable again; its old contents are gone.
    VResult restore();

    // The display's built-in text face, transparent background, clipped to the surface only.
    // A failure is either in getting the surface for text (nothing drawn) or in handing it back
    // after drawing; `failed`, when given, says which.
    enum class TextStep { acquire, release };
    VResult draw_text(int32_t x, int32_t y, std::string_view text, uint32_t pixel, TextStep* failed = nullptr);

    // Primary surfaces only.
    VResult gamma_control(std::shared_ptr<GammaControl>& out);
    // Texture surfaces only (the 3D layer's view of the surface).
    VResult query_texture();

    // Read-only pixel access for presentation and tests.
    const uint8_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int32_t x, int32_t y) const;
    VideoDevice* device() const { return device_.get(); }

private:
    friend class VideoDevice;
    Surface(std::shared_ptr<VideoDevice> device, int32_t w, int32_t h, PixelFormat f, uint32_t caps);

    void presented_write();
    void fill_garbage();

    std::shared_ptr<VideoDevice> device_;
    int32_t width_ = 0, height_ = 0, pitch_ = 0;
    PixelFormat format_;
    uint32_t caps_ = 0;
    std::vector<uint8_t> pixels_;
    int64_t vram_bytes_ = 0;
    bool lost_ = false;
    bool locked_ = false;
    bool has_key_ = false;
    uint32_t key_low_ = 0, key_high_ = 0;
    std::shared_ptr<Clipper> clipper_;
    std::shared_ptr<Surface> back_; // a full-screen primary's back buffer
    Surface* front_ = nullptr;      // a back buffer's primary
    std::vector<Rect> scratch_clips_;
    std::vector<int32_t> scratch_xmap_;
    std::vector<uint8_t> scratch_line_;
    std::vector<uint8_t> scratch_stretched_; // one source row stretched to the destination's width
    uint32_t line_fill_ = 0;
    int line_bytes_ = 0;
    size_t line_count_ = 0;
};

} // namespace plat
