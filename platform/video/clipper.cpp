/*
 * Keeps a clip list and a window binding side by side and resolves them only on request, for the
 * surface size the caller passes.
 */
#include "platform/video/clipper.h"

#include "platform/video/video_system.h"

namespace plat {

VResult Clipper::set_clip_list(const std::vector<Rect>& rects) {
    if (VResult rc = video().check(VideoOp::set_clip_list)) return rc;
    rects_.assign(rects.begin(), rects.end()); // into the storage of the last list
    // An empty list still counts as a list: it clips everything away instead of failing.
    has_list_ = true;
    return vr::ok;
}

VResult Clipper::bind_window(bool bound) {
    window_bound_ = bound;
    return vr::ok;
}

VResult Clipper::effective(int32_t width, int32_t height, std::vector<Rect>& out) const {
    out.clear();
    Rect bounds{0, 0, width, height};
    if (window_bound_) {
        out.push_back(bounds);
        return vr::ok;
    }
    if (!has_list_) return vr::no_clip_list;
    // With 100 by 100 bounds, 90,90 to 120,120 becomes 90,90 to 100,100.
    for (const Rect& r : rects_) {
        Rect i = Rect::intersect(r, bounds);
        if (!i.empty()) out.push_back(i);
    }
    return vr::ok;
}

} // namespace plat
