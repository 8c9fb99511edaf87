#include "platform/video/region.h"

namespace plat {

namespace {

// Appends the parts of a that lie outside b (at most four bands).
void cut(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    Rect i = Rect::intersect(a, b);
    if (i.empty()) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Working lists kept between calls: clip lists are rebuilt on every push and pop of a clip
// stack, many times a frame.
thread_local std::vector<Rect> t_pieces, t_next;

} // namespace

Region::Region(const Rect& r) { reset(r); }

void Region::reset(const Rect& r) {
    rects_.clear();
    if (!r.empty()) rects_.push_back(r);
}

void Region::unite(const Rect& r) {
    if (r.empty()) return;
    // Only the parts of r not covered yet are added, which keeps the pieces disjoint.
    std::vector<Rect>& pieces = t_pieces;
    std::vector<Rect>& next = t_next;
    pieces.assign(1, r);
    for (const Rect& have : rects_) {
        next.clear();
        for (const Rect& p : pieces) cut(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::subtract(const Rect& r) {
    if (r.empty()) return;
    std::vector<Rect>& out = t_next;
    out.clear();
    out.reserve(rects_.size() + 4);
    for (const Rect& have : rects_) cut(have, r, out);
    rects_.swap(out);
}

void Region::intersect(const Rect& r) {
    size_t kept = 0;
    for (const Rect& have : rects_) {
        Rect i = Rect::intersect(have, r);
        if (!i.empty()) rects_[kept++] = i;
    }
    rects_.resize(kept);
}

bool Region::contains(int32_t x, int32_t y) const {
    for (const Rect& r : rects_)
        if (r.contains(x, y)) return true;
    return false;
}

int64_t Region::area() const {
    int64_t a = 0;
    for (const Rect& r : rects_) a += r.width() * r.height();
    return a;
}

} // namespace plat
