#pragma once
#include <vector>

#include "platform/video/rect.h"
#include "platform/video/video_result.h"

namespace plat {

// Limits blits and colour fills onto the surface it is attached to: either to the window (the
// whole primary, which is the window's client area here) or to a list of rectangles.
class Clipper {
public:
    VResult set_clip_list(const std::vector<Rect>& rects);
    // While bound to the window the clip list is ignored.
    VResult bind_window(bool bound);
    bool window_bound() const { return window_bound_; }
    bool has_clip_list() const { return has_list_; }
    const std::vector<Rect>& clip_list() const { return rects_; }

    // The rectangles that clip a surface of the given size, each inside it; fails without a
    // clip list when not bound to the window.
    VResult effective(int32_t width, int32_t height, std::vector<Rect>& out) const;

private:
    std::vector<Rect> rects_;
    bool has_list_ = false;
    bool window_bound_ = false;
};

} // namespace plat
