#include "platform/video/frame_scaler.h"

#include <algorithm>
#include <cstring>

namespace plat {

Rect fit_frame(int32_t w, int32_t h, int32_t out_w, int32_t out_h) {
    if (w <= 0 || h <= 0 || out_w <= 0 || out_h <= 0) return {};
    int64_t shown_w = out_w, shown_h = out_h;
    if (int64_t(w) * out_h > int64_t(h) * out_w)
        shown_h = std::max<int64_t>(1, int64_t(h) * out_w / w);
    else if (int64_t(w) * out_h < int64_t(h) * out_w)
        shown_w = std::max<int64_t>(1, int64_t(w) * out_h / h);
    const int32_t left = int32_t((out_w - shown_w) / 2), top = int32_t((out_h - shown_h) / 2);
    return Rect{left, top, int32_t(left + shown_w), int32_t(top + shown_h)};
}

// Output pixel i covers [i * from, (i + 1) * from) and source pixel j covers [j * to, (j + 1) * to)
// on one scale; a weight is the overlap's share of the output pixel. Weights come from the
// running sum of overlaps, so each output's weights add up to exactly `one`.
void FrameScaler::build(Axis& a, int32_t from, int32_t to) {
    a.from = from;
    a.to = to;
    a.spans.assign(size_t(to), Span{});
    a.weights.clear();
    for (int32_t i = 0; i < to; ++i) {
        const int64_t lo = int64_t(i) * from, hi = lo + from;
        const int64_t j0 = lo / to, j1 = (hi - 1) / to;
        Span& s = a.spans[size_t(i)];
        s.weight = a.weights.size();
        int64_t covered = 0;
        uint32_t given = 0;
        for (int64_t j = j0; j <= j1; ++j) {
            covered += std::min(hi, (j + 1) * to) - std::max(lo, j * to);
            const auto upto = uint32_t((covered * one + from / 2) / from);
            const uint32_t w = upto - given;
            given = upto;
            if (w == 0 && s.count == 0) continue; // a sliver too thin to show
            if (s.count == 0) s.first = int32_t(j);
            a.weights.push_back(w);
            ++s.count;
        }
        while (s.count > 1 && a.weights.back() == 0) {
            a.weights.pop_back();
            --s.count;
        }
    }
    a.two_taps = std::all_of(a.spans.begin(), a.spans.end(), [](const Span& s) { return s.count <= 2; });
    a.repeats = std::all_of(a.spans.begin(), a.spans.end(), [](const Span& s) { return s.count == 1; });
    a.first.clear();
    a.second.clear();
    a.first_weight.clear();
    if (!a.two_taps) return;
    for (const Span& s : a.spans) {
        a.first.push_back(s.first);
        a.second.push_back(s.count == 2 ? s.first + 1 : s.first);
        a.first_weight.push_back(s.count == 2 ? a.weights[s.weight] : one);
    }
}

namespace {

// Two channels a multiply: red and blue, then alpha and green, in 16-bit lanes that cannot
// overflow, since the weights add up to 256.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t wa) {
    const uint32_t wb = FrameScaler::one - wa;
    const uint32_t rb = (a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb + 0x00800080u;
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb + 0x00800080u;
    return ((rb >> 8) & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Rows a and b mixed, two pixels at a time in the lanes of 64-bit words.
void mix_rows(const uint32_t* a, const uint32_t* b, uint32_t wa, uint32_t* out, size_t pixels) {
    constexpr uint64_t lanes = 0x00FF00FF00FF00FFull, round = 0x0080008000800080ull;
    const uint64_t w1 = wa, w2 = FrameScaler::one - wa;
    size_t x = 0;
    for (; x + 2 <= pixels; x += 2) {
        uint64_t pa, pb;
        std::memcpy(&pa, a + x, 8);
        std::memcpy(&pb, b + x, 8);
        const uint64_t lo = (pa & lanes) * w1 + (pb & lanes) * w2 + round;
        const uint64_t hi = ((pa >> 8) & lanes) * w1 + ((pb >> 8) & lanes) * w2 + round;
        const uint64_t o = ((lo >> 8) & lanes) | (hi & (lanes << 8));
        std::memcpy(out + x, &o, 8);
    }
    for (; x < pixels; ++x) out[x] = mix(a[x], b[x], wa);
}

} // namespace

// Any number of taps, as when the frame is shown smaller than it is.
uint32_t FrameScaler::blend(const uint32_t* pixels, size_t stride, const Span& span, const uint32_t* weights) {
    uint32_t rb = 0, ag = 0;
    const uint32_t* p = pixels + size_t(span.first) * stride;
    for (int32_t k = 0; k < span.count; ++k, p += stride) {
        rb += (*p & 0x00FF00FFu) * weights[k];
        ag += ((*p >> 8) & 0x00FF00FFu) * weights[k];
    }
    return (((rb + 0x00800080u) >> 8) & 0x00FF00FFu) | ((ag + 0x00800080u) & 0xFF00FF00u);
}

void FrameScaler::scale(const Image& src, int32_t w, int32_t h, Image& out) {
    if (src.width <= 0 || src.height <= 0 || w <= 0 || h <= 0 ||
        src.argb.size() < size_t(src.width) * size_t(src.height)) {
        out = Image{};
        return;
    }
    if (x_.from != src.width || x_.to != w) build(x_, src.width, w);
    if (y_.from != src.height || y_.to != h) build(y_, src.height, h);
    across(src);
    down(out);
}

// Every source row to the output's width, into rows_.
void FrameScaler::across(const Image& src) {
    const auto ow = size_t(x_.to);
    rows_.resize(ow * size_t(src.height));
    for (int32_t y = 0; y < src.height; ++y) {
        const uint32_t* in = src.argb.data() + size_t(y) * size_t(src.width);
        uint32_t* row = rows_.data() + size_t(y) * ow;
        if (x_.repeats) {
            for (size_t x = 0; x < ow; ++x) row[x] = in[x_.first[x]];
        } else if (x_.two_taps) {
            for (size_t x = 0; x < ow; ++x) row[x] = mix(in[x_.first[x]], in[x_.second[x]], x_.first_weight[x]);
        } else {
            for (size_t x = 0; x < ow; ++x) {
                const Span& s = x_.spans[x];
                row[x] = s.count == 1 ? in[s.first] : blend(in, 1, s, x_.weights.data() + s.weight);
            }
        }
    }
}

// The rows of rows_ to the output's height.
void FrameScaler::down(Image& out) const {
    const auto ow = size_t(x_.to);
    out.width = x_.to;
    out.height = y_.to;
    out.argb.resize(ow * size_t(y_.to));
    for (int32_t y = 0; y < y_.to; ++y) {
        const Span& s = y_.spans[size_t(y)];
        const uint32_t* above = rows_.data() + size_t(s.first) * ow;
        const uint32_t* weights = y_.weights.data() + s.weight;
        uint32_t* row = out.argb.data() + size_t(y) * ow;
        if (s.count == 1)
            std::copy_n(above, ow, row);
        else if (s.count == 2)
            mix_rows(above, above + ow, weights[0], row, ow);
        else
            for (size_t x = 0; x < ow; ++x) row[x] = blend(rows_.data() + x, ow, s, weights);
    }
}

} // namespace plat
