#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/frame_scaler.h"

using plat::FrameScaler;
using plat::Image;
using plat::Rect;

namespace {

constexpr uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;

Image flat(int w, int h, uint32_t argb) {
    Image i;
    i.width = w;
    i.height = h;
    i.argb.assign(size_t(w) * size_t(h), argb);
    return i;
}

// A black frame with one white column (or row) at `at`.
Image line(int w, int h, int at, bool column) {
    Image i = flat(w, h, black);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((column ? x : y) == at) i.argb[size_t(y) * size_t(w) + size_t(x)] = white;
    return i;
}

double lightness(uint32_t argb) { return double((argb >> 16) & 0xFF) / 255.0; }

} // namespace

TEST(FrameScaler, FitKeepsTheAspectAndCentres) {
    struct Case {
        int w, h, ow, oh;
        Rect want;
    };
    const Case cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {800, 600, 1600, 1200, {0, 0, 1600, 1200}},
        {800, 600, 1920, 1080, {240, 0, 1680, 1080}}, // bars left and right: 1.8x
        {800, 600, 1920, 1200, {160, 0, 1760, 1200}}, // 2x, height bound
        {800, 600, 1024, 1024, {0, 128, 1024, 896}},  // bars above and below
        {800, 600, 640, 400, {53, 0, 586, 400}},      // smaller than the frame
        {800, 600, 1, 1, {0, 0, 1, 1}},               // never thinner than a pixel
        {800, 600, 0, 600, {}},
        {0, 600, 800, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ow) + "x" + std::to_string(c.oh));
        EXPECT_EQ(plat::fit_frame(c.w, c.h, c.ow, c.oh), c.want);
    }
}

// Each frame pixel, lit alone, must come out as wide (and as tall) as every other: nearest
// neighbour at 1.8x would make some 1 and others 2 pixels wide. Whole factors repeat pixels
// exactly; others blend one pixel at most on each edge.
TEST(FrameScaler, NoPixelComesOutWiderThanItsNeighbour) {
    struct Case {
        const char* what;
        int from, to;
    };
    const Case cases[] = {
        {"1x", 20, 20}, {"1.8x", 20, 36}, {"2x", 20, 40}, {"2.4x", 10, 24}, {"1.28x", 25, 32}, {"0.6x", 20, 12},
    };
    FrameScaler scaler; // one for all, so its tables are rebuilt on every change of size
    for (const Case& c : cases) {
        for (bool column : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (column ? " columns" : " rows"));
            const double factor = double(c.to) / c.from;
            const bool whole = c.to % c.from == 0;
            for (int at = 0; at < c.from; ++at) {
                Image out;
                const int across = 3; // the other axis, unscaled
                if (column)
                    scaler.scale(line(c.from, across, at, true), c.to, across, out);
                else
                    scaler.scale(line(across, c.from, at, false), across, c.to, out);
                ASSERT_EQ(out.width, column ? c.to : across);
                ASSERT_EQ(out.height, column ? across : c.to);
                double width = 0;
                int blended = 0, lit = 0;
                for (int i = 0; i < c.to; ++i) {
                    const uint32_t p = column ? out.at(i, 1) : out.at(1, i);
                    width += lightness(p);
                    blended += p != black && p != white;
                    lit += p == white;
                }
                EXPECT_NEAR(width, factor, 0.02) << "pixel " << at;
                if (whole) {
                    EXPECT_EQ(blended, 0) << "pixel " << at;
                    EXPECT_EQ(lit, c.to / c.from) << "pixel " << at;
                } else {
                    EXPECT_LE(blended, 2) << "pixel " << at;
                }
                if (HasFailure()) return;
            }
        }
    }
}

TEST(FrameScaler, WholeFactorsRepeatPixelsAndFlatAreasStayFlat) {
    Image src = flat(4, 3, 0);
    for (size_t i = 0; i < src.argb.size(); ++i) src.argb[i] = 0xFF000000u | uint32_t(i * 0x0B1D2F);
    FrameScaler scaler;
    Image out;
    scaler.scale(src, 8, 6, out);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(out.at(x, y), src.at(x / 2, y / 2)) << x << "," << y;
    scaler.scale(src, 4, 3, out);
    EXPECT_EQ(out.argb, src.argb) << "1x is the frame itself";

    // Weights add up to exactly one: a flat colour keeps its value, alpha included.
    const Image grey = flat(800, 600, 0xFF7F3E01u);
    scaler.scale(grey, 1440, 1080, out);
    EXPECT_EQ(out.argb, flat(1440, 1080, 0xFF7F3E01u).argb);
}

TEST(FrameScaler, EmptyFramesAndSizesGiveAnEmptyImage) {
    FrameScaler scaler;
    Image out = flat(2, 2, white);
    scaler.scale(Image{}, 10, 10, out);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.argb.empty());
    out = flat(2, 2, white);
    scaler.scale(flat(4, 4, white), 0, 10, out);
    EXPECT_TRUE(out.argb.empty());
    Image torn = flat(4, 4, white);
    torn.argb.resize(5); // fewer pixels than its size says
    scaler.scale(torn, 8, 8, out);
    EXPECT_TRUE(out.argb.empty());
}
