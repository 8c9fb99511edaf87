/*
 * Keeps a packed copy of the presented surface and turns it into 0xFFRRGGBB pixels when a caller
 * asks. present stores pixels, size, format and ramp, marks the frame stale and then calls show;
 * last_frame converts a stale frame from that copy, so changing the surface after present does not
 * alter the result. An override of show that needs the pixels has to call last_frame, since the
 * frame itself is private. The lookup tables survive between frames and are rebuilt when the
 * format or ramp differs.
 */
#include "platform/video/presenter.h"

#include <bit>
#include <cstring>

#include "platform/video/surface.h"

namespace plat {

bool Presenter::read_back(Image& out) {
    out = last_frame();
    return true;
}

void Presenter::build_tables(const PixelFormat& f, const GammaRamp& ramp) {
    auto shown = [&](uint8_t r, uint8_t g, uint8_t b) {
        // The top byte of a ramp entry is what shows: an entry of 0x8000 gives 0x80.
        return 0xFF000000u | uint32_t(ramp.red[r] >> 8) << 16 | uint32_t(ramp.green[g] >> 8) << 8 |
               uint32_t(ramp.blue[b] >> 8);
    };
    if (f.bpp == 16) {
        // With rgb565, raw 0xF800 is stored here as 0xFF0000; the second loop then sends its red
        // 255 through ramp.red. A new ramp alone repeats just that second loop.
        if (rgb16_.empty() || !(f == rgb16_format_)) {
            rgb16_.resize(65536);
            for (uint32_t raw = 0; raw < 65536; ++raw) {
                uint8_t r, g, b;
                f.to_rgb(raw, r, g, b);
                rgb16_[raw] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            }
            rgb16_format_ = f;
        }
        lut16_.resize(65536);
        for (uint32_t raw = 0; raw < 65536; ++raw) {
            const uint32_t c = rgb16_[raw];
            lut16_[raw] = shown(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        }
    } else {
        // 32-bit: one table per channel, indexed by the channel's byte.
        for (uint32_t v = 0; v < 256; ++v) {
            lut_r_[v] = uint32_t(ramp.red[v] >> 8) << 16;
            lut_g_[v] = uint32_t(ramp.green[v] >> 8) << 8;
            lut_b_[v] = uint32_t(ramp.blue[v] >> 8);
        }
    }
    tables_valid_ = true;
    table_format_ = f;
    table_ramp_ = ramp;
}

void Presenter::present(const Surface& primary, const GammaRamp& ramp) {
    raw_w_ = primary.width();
    raw_h_ = primary.height();
    raw_format_ = primary.format();
    raw_ramp_ = ramp;
    const size_t pixels = size_t(raw_w_) * size_t(raw_h_);
    const bool wide = raw_format_.bpp != 16;
    uint8_t* to;
    if (wide) {
        raw32_.resize(pixels);
        to = reinterpret_cast<uint8_t*>(raw32_.data());
    } else {
        raw16_.resize(pixels);
        to = reinterpret_cast<uint8_t*>(raw16_.data());
    }
    const size_t row = size_t(raw_w_) * (wide ? 4 : 2);
    const uint8_t* base = primary.pixels();
    // Equal pitch allows one copy; otherwise row padding is dropped. Three 16-bit pixels with a
    // pitch of 8 keep 6 bytes per row.
    if (int64_t(row) == primary.pitch())
        std::memcpy(to, base, row * size_t(raw_h_));
    else
        for (int32_t y = 0; y < raw_h_; ++y)
            std::memcpy(to + row * size_t(y), base + int64_t(y) * primary.pitch(), row);
    converted_ = false;
    ++presents_;
    show();
}

const Image& Presenter::last_frame() {
    // The returned reference is to frame_, which the next conversion overwrites.
    if (!converted_) convert();
    return frame_;
}

void Presenter::convert() {
    converted_ = true;
    const PixelFormat& f = raw_format_;
    if (!tables_valid_ || !(f == table_format_) || !(raw_ramp_ == table_ramp_)) build_tables(f, raw_ramp_);
    const int32_t w = raw_w_, h = raw_h_;
    frame_.width = w;
    frame_.height = h;
    frame_.argb.resize(size_t(w) * size_t(h));
    const size_t n = frame_.argb.size();
    uint32_t* out = frame_.argb.data();
    if (f.bpp == 16) {
        const uint16_t* in = raw16_.data();
        const uint32_t* lut = lut16_.data();
        for (size_t i = 0; i < n; ++i) out[i] = lut[in[i]];
    } else {
        // A channel is read as eight bits from its mask's lowest set bit: 0x00FF00 gives a shift
        // of 8.
        const int rs = std::countr_zero(f.r_mask), gs = std::countr_zero(f.g_mask), bs = std::countr_zero(f.b_mask);
        const uint32_t* in = raw32_.data();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = in[i];
            out[i] = 0xFF000000u | lut_r_[(p >> rs) & 0xFF] | lut_g_[(p >> gs) & 0xFF] | lut_b_[(p >> bs) & 0xFF];
        }
    }
}

} // namespace plat
