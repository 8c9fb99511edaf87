/*
 * Keeps surface pixels in ordinary memory and fills, copies, stretches and converts them under
 * clip lists and colour keys. Calls that return a VResult ask the video system's check before they
 * act, and those that write pixels refuse a lost or locked surface. blt makes a clip list from the
 * clipper or the destination rectangle, then runs a fill or one of three copy paths over it, using
 * scratch buffers held in the surface. unlock, blt, flip and draw_text end in presented_write,
 * which hands a primary surface to the device; another writing operation would have to do the
 * same.
 */
#include "platform/video/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/video/clipper.h"
#include "platform/video/gamma_control.h"
#include "platform/video/text_face.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

namespace plat {

namespace {

// A two-byte pixel is widened with zeros, and other sizes read four bytes. Copying through memcpy
// avoids any demand on the alignment of p.
inline uint32_t load(const uint8_t* p, int bytes) {
    if (bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// For two-byte pixels only the low 16 bits of v are kept.
inline void store(uint8_t* p, int bytes, uint32_t v) {
    if (bytes == 2) {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Keyed copy of one row: pixels inside [lo, lo + span] stay as they were. Blocks of a fixed
// length let the compiler vectorise the select.
template <typename T>
void key_row(uint8_t* dst, const uint8_t* src, int32_t n, T lo, T span) {
    constexpr int block = 32;
    int32_t i = 0;
    for (; i + block <= n; i += block) {
        T s[block], d[block];
        std::memcpy(s, src + size_t(i) * sizeof(T), sizeof s);
        std::memcpy(d, dst + size_t(i) * sizeof(T), sizeof d);
        // One unsigned comparison tests both ends of the key, since a pixel below lo wraps round
        // to a large value. With 16-bit pixels, lo 10 and span 5, a source of 12 gives 2 and keeps
        // the destination, while 9 gives 65535 and is copied.
        for (int k = 0; k < block; ++k) d[k] = T(s[k] - lo) <= span ? d[k] : s[k];
        std::memcpy(dst + size_t(i) * sizeof(T), d, sizeof d);
    }
    // The pixels after the last whole block go one by one, so nothing past n is touched: 70 pixels
    // make two blocks and leave 6.
    for (; i < n; ++i) {
        T s, d;
        std::memcpy(&s, src + size_t(i) * sizeof(T), sizeof s);
        std::memcpy(&d, dst + size_t(i) * sizeof(T), sizeof d);
        if (T(s - lo) > span) std::memcpy(dst + size_t(i) * sizeof(T), &s, sizeof s);
    }
}

// One source row stretched: pixel i comes from column xmap[i] (relative to `src`).
template <typename T>
void stretch_row(uint8_t* dst, const uint8_t* src, const int32_t* xmap, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(dst + size_t(i) * sizeof(T), src + size_t(xmap[i]) * sizeof(T), sizeof(T));
}

// Where source pixels come from: a surface's memory or a private copy of a rectangle.
struct SourceView {
    const uint8_t* base = nullptr; // pixel (0, 0) of the view
    int32_t pitch = 0;
    int32_t origin_x = 0, origin_y = 0; // surface coordinates of the view's (0, 0)
    PixelFormat format;
    bool keyed = false;
    uint32_t lo = 0, hi = 0;

    // Takes surface coordinates even when the view is a copy of a part. In a copy whose origin is
    // (10, 20), pixel (12, 21) lies one pitch and two pixels after base.
    const uint8_t* at(int32_t x, int32_t y) const {
        return base + int64_t(y - origin_y) * pitch + int64_t(x - origin_x) * format.bytes_per_pixel();
    }
};

constexpr int32_t row_align = 16;
constexpr int32_t row_slack = 16; // rows are padded so that code assuming pitch == width breaks

} // namespace

Surface::Surface(std::shared_ptr<VideoDevice> device, int32_t w, int32_t h, PixelFormat f, uint32_t c)
    : device_(std::move(device)), width_(w), height_(h), format_(f), caps_(c) {
    int64_t row = int64_t(w) * f.bytes_per_pixel();
    // Rounds the row up to a multiple of 16 bytes and adds 16 more. A row of 101 two-byte pixels
    // is 202 bytes, rounds to 208 and gets a pitch of 224, so rows must be stepped by pitch and
    // not by width.
    pitch_ = int32_t((row + row_align - 1) / row_align * row_align + row_slack);
    pixels_.assign(size_t(int64_t(pitch_) * h), 0);
}

Surface::~Surface() {
    // The back buffer is shared and can outlive this surface, so its pointer to the front must not
    // be left dangling.
    if (back_) back_->front_ = nullptr;
    if (vram_bytes_) video().release_video_memory(vram_bytes_);
}

VResult Surface::describe(SurfaceDesc& out) const {
    if (VResult rc = video().check(VideoOp::get_surface_desc)) return rc;
    out.width = width_;
    out.height = height_;
    out.pitch = pitch_;
    out.caps = caps_;
    out.back_buffer_count = back_ ? 1 : 0;
    out.format = format_;
    return vr::ok;
}

VResult Surface::pixel_format(PixelFormat& out) const {
    if (VResult rc = video().check(VideoOp::get_pixel_format)) return rc;
    out = format_;
    return vr::ok;
}

VResult Surface::lock(uint8_t** bits, int32_t* pitch) {
    if (!bits) return vr::invalid_params;
    if (VResult rc = video().check(VideoOp::lock)) return rc;
    if (lost_) return vr::surface_lost;
    if (locked_) return vr::surface_busy;
    // Until unlock clears this, blt, flip and draw_text answer surface_busy, so they neither
    // change nor swap the memory the caller is writing to.
    locked_ = true;
    *bits = pixels_.data();
    if (pitch) *pitch = pitch_;
    return vr::ok;
}

VResult Surface::unlock() {
    if (VResult rc = video().check(VideoOp::unlock)) return rc;
    if (!locked_) return vr::not_locked;
    locked_ = false;
    // The caller's writes are complete only now, so a primary surface is presented here and not in
    // lock.
    presented_write();
    return vr::ok;
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
    // Outside the surface the answer is 0, which a caller cannot tell from a pixel of value 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return load(pixels_.data() + int64_t(y) * pitch_ + int64_t(x) * format_.bytes_per_pixel(),
                format_.bytes_per_pixel());
}

// Every check that can fail comes before the first write, so an error leaves the destination's
// pixels unchanged. A colour fill takes precedence: src, src_rect and the key are then ignored.
VResult Surface::blt(const Rect* dst_rect, Surface* src, const Rect* src_rect, uint32_t flags, uint32_t fill) {
    if (VResult rc = video().check(VideoOp::blt)) return rc;
    if (lost_) return vr::surface_lost;
    if (locked_) return vr::surface_busy;
    const Rect bounds{0, 0, width_, height_};
    const Rect d = dst_rect ? *dst_rect : bounds;
    if (d.empty()) return vr::invalid_rect;

    const bool fill_mode = (flags & blt::color_fill) != 0;
    Rect s;
    if (!fill_mode) {
        if (!src) return vr::invalid_params;
        if (src->lost_) return vr::surface_lost;
        if (src->locked_) return vr::surface_busy;
        s = src_rect ? *src_rect : Rect{0, 0, src->width_, src->height_};
        // The source is never clipped. It has to lie wholly inside its surface, because the row
        // and column mapping below relies on that to stay within memory.
        if (s.empty() || !Rect{0, 0, src->width_, src->height_}.contains(s)) return vr::invalid_rect;
    }

    // Scratch space kept between calls: a blit allocates nothing in the common cases.
    std::vector<Rect>& clips = scratch_clips_;
    clips.clear();
    // With a clipper the destination may reach past the surface, as only its overlap with the clip
    // list is written; pieces that become empty are skipped later. Without one, a destination that
    // is not wholly inside is refused.
    if (clipper_) {
        if (VResult rc = clipper_->effective(width_, height_, clips)) return rc;
        for (Rect& c : clips) c = Rect::intersect(c, d);
    } else {
        if (!bounds.contains(d)) return vr::invalid_rect;
        clips.push_back(d);
    }

    const int bytes = format_.bytes_per_pixel();
    if (fill_mode) {
        std::vector<uint8_t>& line = scratch_line_;
        // The line holds line_count_ pixels of line_fill_ from earlier fills.
        if (line_fill_ != fill || line_bytes_ != bytes) line_count_ = 0;
        line_fill_ = fill;
        line_bytes_ = bytes;
        for (const Rect& c : clips) {
            if (c.empty()) continue;
            const size_t n = size_t(c.width());
            if (line_count_ < n) {
                line.resize(n * bytes);
                // Only the missing end of the line is stored: after a fill 100 pixels wide, one of
                // 300 in the same colour writes pixels 100 to 299.
                for (size_t i = line_count_; i < n; ++i) store(line.data() + i * bytes, bytes, fill);
                line_count_ = n;
            }
            for (int32_t y = c.top; y < c.bottom; ++y)
                std::memcpy(pixels_.data() + int64_t(y) * pitch_ + int64_t(c.left) * bytes, line.data(), n * bytes);
        }
        presented_write();
        return vr::ok;
    }

    SourceView v;
    v.format = src->format_;
    // A key whose low end is above its high end counts as no key, so the span hi - lo used further
    // down cannot wrap.
    v.keyed = (flags & blt::key_src) && src->has_key_ && src->key_low_ <= src->key_high_;
    v.lo = src->key_low_;
    v.hi = src->key_high_;
    std::vector<uint8_t> copy;
    if (src == this) {
        // Overlapping reads and writes on one surface: read from a copy of the source rectangle.
        const int32_t row = int32_t(s.width()) * bytes;
        copy.resize(size_t(int64_t(row) * s.height()));
        for (int32_t y = s.top; y < s.bottom; ++y)
            std::memcpy(copy.data() + int64_t(y - s.top) * row,
                        pixels_.data() + int64_t(y) * pitch_ + int64_t(s.left) * bytes, size_t(row));
        v.base = copy.data();
        v.pitch = row;
        // The copy starts at the corner of s, and recording that lets the loops go on using
        // surface coordinates.
        v.origin_x = s.left;
        v.origin_y = s.top;
    } else {
        v.base = src->pixels_.data();
        v.pitch = src->pitch_;
    }

    const int64_t dw = d.width(), dh = d.height(), sw = s.width(), sh = s.height();
    const bool stretch = dw != sw || dh != sh;
    const bool same_format = v.format == format_;
    std::vector<int32_t>& xmap = scratch_xmap_;
    for (const Rect& c : clips) {
        if (c.empty()) continue;
        const int32_t cw = int32_t(c.width());
        if (stretch || !same_format) {
            // Columns are measured from the left of d, not of the clip, so a clipped blit shows
            // the same pixels as a whole one. Stretching 100 columns from 0 to 200 at d.left 10, a
            // clip starting at 50 reads column (50 - 10) * 100 / 200 = 20. The offset stays below
            // dw, so the result stays inside s.
            xmap.resize(size_t(cw));
            for (int32_t i = 0; i < cw; ++i)
                xmap[size_t(i)] = int32_t(s.left + (c.left + i - int64_t(d.left)) * sw / dw);
        }
        if (!stretch && same_format) {
            // One to one: both row pointers just step by their pitch.
            const uint8_t* srow =
                v.at(int32_t(s.left + (c.left - int64_t(d.left))), int32_t(s.top + (c.top - int64_t(d.top))));
            uint8_t* drow = pixels_.data() + int64_t(c.top) * pitch_ + int64_t(c.left) * bytes;
            const size_t n = size_t(cw) * bytes;
            for (int32_t y = c.top; y < c.bottom; ++y, srow += v.pitch, drow += pitch_) {
                if (!v.keyed)
                    std::memcpy(drow, srow, n);
                else if (bytes == 2)
                    key_row<uint16_t>(drow, srow, cw, uint16_t(v.lo), uint16_t(v.hi - v.lo));
                else
                    key_row<uint32_t>(drow, srow, cw, v.lo, v.hi - v.lo);
            }
            continue;
        }
        const int sbytes = v.format.bytes_per_pixel();
        if (same_format) {
            // Each source row is stretched once; every destination row made from it is then a
            // whole-row copy, or a keyed copy in blocks, of that line.
            for (int32_t& x : xmap) x -= v.origin_x;
            std::vector<uint8_t>& line = scratch_stretched_;
            line.resize(size_t(cw) * bytes);
            // A key beyond the format's pixels keys only the pixels it can reach.
            const uint32_t top = bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
            const bool keyed = v.keyed && v.lo <= top;
            // The cap keeps the span right once it is cut to 16 bits: a key from 0xFFF0 to 0x1FFFF
            // becomes a span of 15.
            const uint32_t hi = std::min(v.hi, top);
            // No source row is negative, so the first pass always fills the line. When the height
            // doubles, rows 0 and 1 both map to source row 0 and the second reuses it.
            int32_t line_sy = -1;
            for (int32_t y = c.top; y < c.bottom; ++y) {
                const int32_t sy = int32_t(s.top + (y - int64_t(d.top)) * sh / dh);
                uint8_t* drow = pixels_.data() + int64_t(y) * pitch_ + int64_t(c.left) * bytes;
                if (sy != line_sy) {
                    const uint8_t* srow = v.at(v.origin_x, sy);
                    if (bytes == 2)
                        stretch_row<uint16_t>(line.data(), srow, xmap.data(), cw);
                    else
                        stretch_row<uint32_t>(line.data(), srow, xmap.data(), cw);
                    line_sy = sy;
                }
                if (!keyed)
                    std::memcpy(drow, line.data(), line.size());
                else if (bytes == 2)
                    key_row<uint16_t>(drow, line.data(), cw, uint16_t(v.lo), uint16_t(hi - v.lo));
                else
                    key_row<uint32_t>(drow, line.data(), cw, v.lo, hi - v.lo);
            }
            continue;
        }
        // Differing formats are handled pixel by pixel, with rows mapped as in the stretched case.
        // This path also serves blits that convert without stretching.
        for (int32_t y = c.top; y < c.bottom; ++y) {
            const int32_t sy = int32_t(s.top + (y - int64_t(d.top)) * sh / dh);
            uint8_t* drow = pixels_.data() + int64_t(y) * pitch_ + int64_t(c.left) * bytes;
            const uint8_t* srow = v.at(v.origin_x, sy);
            for (int32_t i = 0; i < cw; ++i) {
                uint32_t p = load(srow + int64_t(xmap[size_t(i)] - v.origin_x) * sbytes, sbytes);
                // The key is in the source's format, so it is tested on the raw value; after
                // conversion, different source values could have become equal.
                if (v.keyed && p >= v.lo && p <= v.hi) continue;
                store(drow + int64_t(i) * bytes, bytes, v.format.convert_to(format_, p));
            }
        }
    }
    // Called once after all the clips, so a primary surface is presented once for the whole blit.
    presented_write();
    return vr::ok;
}

VResult Surface::flip() {
    if (VResult rc = video().check(VideoOp::flip)) return rc;
    if (!back_) return vr::not_flippable;
    if (lost_ || back_->lost_) return vr::surface_lost;
    if (locked_ || back_->locked_) return vr::surface_busy;
    // Only the memory changes hands, with no pixel copied, and the back buffer then holds the
    // former front picture. Size, pitch and format stay behind, so the two surfaces must agree in
    // them.
    pixels_.swap(back_->pixels_);
    presented_write();
    return vr::ok;
}

VResult Surface::attached_back_buffer(std::shared_ptr<Surface>& out) {
    if (VResult rc = video().check(VideoOp::get_attached_surface)) return rc;
    if (!back_) return vr::not_found;
    out = back_;
    return vr::ok;
}

VResult Surface::set_color_key(uint32_t low, uint32_t high) {
    if (VResult rc = video().check(VideoOp::set_color_key)) return rc;
    // The values are stored as given; blt decides whether they form a usable range. There is no
    // call here that removes a key, but a low end above the high end has that effect.
    has_key_ = true;
    key_low_ = low;
    key_high_ = high;
    return vr::ok;
}

VResult Surface::set_clipper(std::shared_ptr<Clipper> clipper) {
    if (VResult rc = video().check(VideoOp::set_clipper)) return rc;
    // A null clipper ends clipping, and blt then demands destinations inside the surface again.
    clipper_ = std::move(clipper);
    return vr::ok;
}

VResult Surface::restore() {
    if (VResult rc = video().check(VideoOp::restore)) return rc;
    if (lost_) {
        lost_ = false;
        // A lock taken before the loss ends here, so its holder must lock again to write.
        locked_ = false;
        fill_garbage();
    }
    // A flip chain is restored as a whole.
    if (back_ && back_->lost_) {
        back_->lost_ = false;
        back_->locked_ = false;
        back_->fill_garbage();
    }
    return vr::ok;
}

// The pattern runs over the row padding too, beginning 0xA5, 0x38, and repeats every 256 bytes.
void Surface::fill_garbage() {
    // Contents do not survive a loss; a loud pattern shows code that assumes they do.
    for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = uint8_t((i * 0x9Du) ^ 0xA5u);
}

VResult Surface::draw_text(int32_t x, int32_t y, std::string_view text, uint32_t pixel, TextStep* failed) {
    // Tells the caller which step an error belongs to: acquire up to the end of drawing, release
    // for the last check. On success it also reads release, so it means something only beside an
    // error.
    if (failed) *failed = TextStep::acquire;
    if (VResult rc = video().check(VideoOp::draw_text)) return rc;
    if (lost_) return vr::surface_lost;
    if (locked_) return vr::surface_busy;
    const int bytes = format_.bytes_per_pixel();
    // Held in 64 bits so that a start near the limits of int32_t cannot overflow as the pen
    // advances.
    int64_t pen = x;
    for (unsigned char ch : text) {
        const uint8_t* rows = TextFace::glyph(ch);
        for (int gy = 0; gy < TextFace::height; ++gy) {
            int64_t py = int64_t(y) + gy;
            if (py < 0 || py >= height_) continue;
            for (int gx = 0; gx < TextFace::glyph_width; ++gx) {
                // The highest bit is the leftmost pixel: gx 0 tests 0x80 and gx 3 tests 0x10.
                // Clear bits are skipped, so the background shows through.
                if (!(rows[gy] & (0x80 >> gx))) continue;
                int64_t px = pen + gx;
                if (px < 0 || px >= width_) continue;
                store(pixels_.data() + py * pitch_ + px * bytes, bytes, pixel);
            }
        }
        pen += TextFace::advance;
        if (pen >= width_) break;
    }
    presented_write();
    if (failed) *failed = TextStep::release;
    // The text is already drawn and presented by now, so an error from this check does not undo
    // it.
    return video().check(VideoOp::release_text);
}

VResult Surface::gamma_control(std::shared_ptr<GammaControl>& out) {
    if (VResult rc = video().check(VideoOp::gamma_control)) return rc;
    if (!is_primary() || !video().config().gamma_available) return vr::unsupported;
    out = device_->gamma();
    return vr::ok;
}

VResult Surface::query_texture() {
    if (VResult rc = video().check(VideoOp::query_texture)) return rc;
    return (caps_ & caps::texture) ? vr::ok : vr::unsupported;
}

void Surface::presented_write() {
    // Other surfaces pass through without effect; a back buffer's contents reach the device when
    // its front is flipped.
    if (is_primary()) device_->present(*this);
}

} // namespace plat
