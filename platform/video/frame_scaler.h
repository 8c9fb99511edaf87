#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/image.h"
#include "platform/video/rect.h"

namespace plat {

// Where a w x h frame shows in an out_w x out_h output: as large as fits with its aspect kept,
// centred, the bars on two opposite sides. Empty when either size is not positive.
Rect fit_frame(int32_t w, int32_t h, int32_t out_w, int32_t out_h);

// Scales shown frames and keeps them crisp: the result is that of enlarging by nearest
// neighbour to the whole multiple at or above the target size and reducing that smoothly (an
// area filter) to the target. Since the enlarged picture is made of flat blocks, both steps
// fold into one area filter over the frame itself: at whole factors every pixel is repeated
// exactly; at others every frame pixel covers the same width, with one blended pixel at most
// on each edge, so no pixel comes out wider than its neighbour and nothing blurs.
class FrameScaler {
public:
    // out becomes src scaled to w x h; empty when the source or the size is empty.
    void scale(const Image& src, int32_t w, int32_t h, Image& out);

    // Weights of one output pixel's source pixels sum to this.
    static constexpr uint32_t one = 256;

private:
    // One output column (or row): `count` source pixels from `first`, their weights from
    // `weight` in the axis's table.
    struct Span {
        int32_t first = 0, count = 0;
        size_t weight = 0;
    };
    struct Axis {
        int32_t from = 0, to = 0;
        std::vector<Span> spans;
        std::vector<uint32_t> weights;
        // When no output needs more than two source pixels (the frame is not shown smaller):
        // each output's two pixels and the first one's weight, for a pass without branches.
        bool two_taps = false;
        bool repeats = false; // every output is one source pixel: a whole factor
        std::vector<int32_t> first, second;
        std::vector<uint32_t> first_weight;
    };
    static void build(Axis& axis, int32_t from, int32_t to);
    void across(const Image& src);
    void down(Image& out) const;
    static uint32_t blend(const uint32_t* pixels, size_t stride, const Span& span, const uint32_t* weights);

    Axis x_, y_;
    std::vector<uint32_t> rows_; // the source's rows scaled across, before the pass down
};

} // namespace plat
