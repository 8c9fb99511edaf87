#pragma once
#include <vector>

#include "platform/video/rect.h"

namespace plat {

// A set of pixels kept as disjoint rectangles; stands in for the window system's regions when
// clip lists are built.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    // Becomes r alone (nothing when r is empty), keeping the storage for reuse.
    void reset(const Rect& r);
    void unite(const Rect& r);
    void subtract(const Rect& r);
    void intersect(const Rect& r);

    const std::vector<Rect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    bool contains(int32_t x, int32_t y) const;
    int64_t area() const;

private:
    std::vector<Rect> rects_; // disjoint, none empty
};

} // namespace plat
