#include "platform/video/presenter.h"

#include <bit>
#include <cstring>

#include "platform/video/surface.h"

namespace plat {

bool Presenter::read_back(Image& out) {
    out = frame_;
    return true;
}

void Presenter::build_tables(const PixelFormat& f, const GammaRamp& ramp) {
    auto shown = [&](uint8_t r, uint8_t g, uint8_t b) {
        return 0xFF000000u | uint32_t(ramp.red[r] >> 8) << 16 | uint32_t(ramp.green[g] >> 8) << 8 |
               uint32_t(ramp.blue[b] >> 8);
    };
    if (f.bpp == 16) {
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
    const PixelFormat& f = primary.format();
    if (!tables_valid_ || !(f == table_format_) || !(ramp == table_ramp_)) build_tables(f, ramp);
    const int32_t w = primary.width(), h = primary.height();
    frame_.width = w;
    frame_.height = h;
    frame_.argb.resize(size_t(w) * size_t(h));
    const uint8_t* base = primary.pixels();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = base + int64_t(y) * primary.pitch();
        uint32_t* out = frame_.argb.data() + size_t(y) * size_t(w);
        if (f.bpp == 16) {
            for (int32_t x = 0; x < w; ++x) {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                out[x] = lut16_[p];
            }
        } else {
            const int rs = std::countr_zero(f.r_mask), gs = std::countr_zero(f.g_mask), bs = std::countr_zero(f.b_mask);
            for (int32_t x = 0; x < w; ++x) {
                uint32_t p;
                std::memcpy(&p, row + 4 * x, 4);
                out[x] = 0xFF000000u | lut_r_[(p >> rs) & 0xFF] | lut_g_[(p >> gs) & 0xFF] | lut_b_[(p >> bs) & 0xFF];
            }
        }
    }
    ++presents_;
    show();
}

} // namespace plat
