/*
 * Draws one axis-aligned quad in software, from texture and diffuse colour to blended target
 * pixels. raster_quad checks its input, cuts the quad down to the covered pixels and precomputes
 * which texels each column and row samples. It gathers this in a Job, locks the target and picks
 * pixel codecs from the two formats. run_pipe then chooses a loop for the blend state, and run
 * walks the area, reading the sampling tables instead of computing coordinates per pixel. The
 * tables are per-thread and are refilled by each draw that reaches sampling, so a Job must not
 * outlive its call.
 */
#include "platform/video/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/video/surface.h"

namespace plat {

namespace {

// Channels hold 0..255 but are 32 bits wide, so sums of products such as 255 * 255 + 255 * 255 fit
// before div255 scales them back.
struct Rgba {
    uint32_t r, g, b, a;
};

// Rounded a / 255 for a >= 0: 255 is odd, so no quotient is ever exactly half way.
inline uint32_t div255(uint32_t v) { return (v + 127) / 255; }

// Pixel codecs. The 16-bit ones widen by repeating the field's top bits, as PixelFormat does,
// so that a full field reads 255 and encoding truncates back to the same field.
struct C565 {
    static constexpr int bytes = 2;
    static Rgba decode(uint32_t p) {
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // A 5-bit 16 becomes 128 | 4 = 132, and encoding gives 132 >> 3 = 16 again, so an
        // untouched channel survives a read and write.
        return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
    }
    static uint32_t encode(uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3); }
};

struct C555 {
    static constexpr int bytes = 2;
    static Rgba decode(uint32_t p) {
        const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return {(r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2), 255};
    }
    static uint32_t encode(uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }
};

struct C8888 {
    static constexpr int bytes = 4;
    static Rgba decode(uint32_t p) { return {(p >> 16) & 255, (p >> 8) & 255, p & 255, 255}; }
    // The top byte of a written pixel becomes 0, whatever the target held there.
    static uint32_t encode(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
};

// memcpy reads the pixel in the machine's byte order without needing an aligned pointer or
// breaking the aliasing rules.
template <int Bytes>
inline uint32_t load(const uint8_t* p) {
    if constexpr (Bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes>
inline void store(uint8_t* p, uint32_t v) {
    if constexpr (Bytes == 2) {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Any other 16- or 32-bit layout, through the format's own conversions.
struct Generic {
    PixelFormat f;
    // Either 2 or 4, because kind_of turns away formats that are not 16 or 32 bits per pixel.
    int bytes;
    Rgba decode(uint32_t p) const {
        uint8_t r, g, b;
        f.to_rgb(p, r, g, b);
        return {r, g, b, 255};
    }
    uint32_t encode(uint32_t r, uint32_t g, uint32_t b) const { return f.from_rgb(uint8_t(r), uint8_t(g), uint8_t(b)); }
    uint32_t ld(const uint8_t* p) const { return bytes == 2 ? load<2>(p) : load<4>(p); }
    void st(uint8_t* p, uint32_t v) const { bytes == 2 ? store<2>(p, v) : store<4>(p, v); }
};

// Gives the fixed codecs and Generic one set of calls, so run is written once. For a fixed codec
// the pixel size and shifts are compile-time constants; the Generic specialisation carries its
// format at run time.
template <class C>
struct Codec {
    C c;
    int bytes() const { return C::bytes; }
    Rgba decode(uint32_t p) const { return C::decode(p); }
    uint32_t encode(uint32_t r, uint32_t g, uint32_t b) const { return C::encode(r, g, b); }
    uint32_t ld(const uint8_t* p) const { return load<C::bytes>(p); }
    void st(uint8_t* p, uint32_t v) const { store<C::bytes>(p, v); }
};

template <>
struct Codec<Generic> {
    Generic c;
    int bytes() const { return c.bytes; }
    Rgba decode(uint32_t p) const { return c.decode(p); }
    uint32_t encode(uint32_t r, uint32_t g, uint32_t b) const { return c.encode(r, g, b); }
    uint32_t ld(const uint8_t* p) const { return c.ld(p); }
    void st(uint8_t* p, uint32_t v) const { c.st(p, v); }
};

// Both arguments are 0..255 and so is the result: modulate of 128 and 128 gives (16384 + 127) /
// 255 = 64, and add of 200 and 100 stops at 255.
inline uint32_t apply(StageOp op, uint32_t a1, uint32_t a2) {
    switch (op) {
    case StageOp::select_arg1: return a1;
    case StageOp::select_arg2: return a2;
    case StageOp::modulate: return div255(a1 * a2);
    case StageOp::add: return std::min<uint32_t>(a1 + a2, 255);
    }
    return a1;
}

// Factors are in 1/255, so 255 means the whole colour. The alpha passed in is the source's for
// both factors; the target's alpha is not used.
inline uint32_t factor(BlendFactor f, uint32_t alpha) {
    switch (f) {
    case BlendFactor::zero: return 0;
    case BlendFactor::one: return 255;
    case BlendFactor::src_alpha: return alpha;
    case BlendFactor::inv_src_alpha: return 255 - alpha;
    }
    return 255;
}

// One texel coordinate per covered column or row: the texel for point sampling, or the two
// neighbours and the second one's weight (0..256) for linear sampling.
struct Tap {
    int32_t i0, i1;
    uint32_t w1;
};

// Maps pixel centres to texels along one axis. With edge 10, extent 4, coordinates 0..1 and size
// 2, pixel 11 lies at s = 1.5 / 4 * 2 = 0.75. Point sampling takes texel 0; linear sampling gets c
// = 0.25, so texels 0 and 1 with w1 = 64. Extent must not be zero and size must be at least 1. A
// t1 below t0 makes the scale negative and mirrors the texture.
void taps(std::vector<Tap>& out, int32_t first, int32_t count, double edge, double extent, double t0, double t1,
          int32_t size, bool linear) {
    out.resize(size_t(count));
    const double scale = (t1 - t0) / extent;
    for (int32_t i = 0; i < count; ++i) {
        // Texel space at the pixel centre.
        const double s = (t0 + (double(first + i) + 0.5 - edge) * scale) * size;
        Tap& t = out[size_t(i)];
        if (!linear) {
            const double f = std::floor(s);
            // Clamping comes before the cast, since converting a double outside the int32 range is
            // undefined. It also repeats the edge texel for coordinates beyond 0..1.
            t.i0 = t.i1 = int32_t(std::clamp(f, 0.0, double(size - 1)));
            t.w1 = 0;
            continue;
        }
        const double c = s - 0.5;
        const double f = std::floor(c);
        uint32_t w = uint32_t(std::lround((c - f) * 256.0));
        double base = f;
        // A fraction such as 0.999 rounds to 256, a full step: it moves on to the next texel with
        // weight 0, so w1 stays below 256.
        if (w == 256) {
            base += 1;
            w = 0;
        }
        // The two neighbours are clamped separately. At the left edge a base of -1 gives texel 0
        // twice, so the weights no longer matter and the edge colour comes out unchanged.
        t.i0 = int32_t(std::clamp(base, 0.0, double(size - 1)));
        t.i1 = int32_t(std::clamp(base + 1, 0.0, double(size - 1)));
        t.w1 = w;
    }
}

// Everything the loops need for one quad, all of it borrowed. dst and tex point at the surface
// origins, while cols and rows start at x0 and y0; x1 and y1 are exclusive.
struct Job {
    uint8_t* dst;
    int32_t dst_pitch;
    const uint8_t* tex; // null: opaque white texels
    int32_t tex_pitch;
    int32_t x0, x1, y0, y1;
    const Tap* cols;
    const Tap* rows;
    bool linear, keyed;
    uint32_t key_lo, key_hi;
    Rgba diffuse;
    const RasterState* st;
};

// The sprite layer's three blend setups get loops of their own; everything else goes
// through the general one. Both compute the same numbers.
enum class Pipe { general, normal, additive, darken };

// Picks a special loop only where it gives the general loop's numbers. Argument order does not
// matter, because modulate and add are symmetric; the alpha must be texture times diffuse, which
// the special loops compute without looking at the state.
Pipe classify(const RasterState& st) {
    using A = StageArg;
    auto pair = [](A a, A b) { return (a == A::texture && b == A::diffuse) || (a == A::diffuse && b == A::texture); };
    if (!st.alpha_blend || st.alpha_op != StageOp::modulate || !pair(st.alpha_arg1, st.alpha_arg2))
        return Pipe::general;
    const bool colour = pair(st.color_arg1, st.color_arg2);
    // Tested before the colour setup is considered: with a source factor of zero the source colour
    // drops out, so any colour operation may darken.
    if (st.src_blend == BlendFactor::zero && st.dst_blend == BlendFactor::inv_src_alpha) return Pipe::darken;
    if (st.src_blend != BlendFactor::src_alpha || !colour) return Pipe::general;
    if (st.dst_blend == BlendFactor::inv_src_alpha && st.color_op == StageOp::modulate) return Pipe::normal;
    if (st.dst_blend == BlendFactor::one && st.color_op == StageOp::add) return Pipe::additive;
    return Pipe::general;
}

// The area must already lie inside the target, with a table entry for each of its columns and
// rows; nothing is checked here. P is a template argument, so the blend choice costs no test per
// pixel.
template <Pipe P, class TC, class DC>
void run(const Job& j, const TC& tc, const DC& dc) {
    const RasterState& st = *j.st;
    const int tb = tc.bytes(), db = dc.bytes();
    const Rgba white{255, 255, 255, 255};
    for (int32_t y = j.y0; y < j.y1; ++y) {
        const Tap& ry = j.rows[y - j.y0];
        // The row offset is computed in 64 bits, since y times the pitch could overflow an int32.
        uint8_t* drow = j.dst + int64_t(y) * j.dst_pitch + int64_t(j.x0) * db;
        const uint8_t* trow0 = j.tex ? j.tex + int64_t(ry.i0) * j.tex_pitch : nullptr;
        const uint8_t* trow1 = j.tex ? j.tex + int64_t(ry.i1) * j.tex_pitch : nullptr;
        for (int32_t x = j.x0; x < j.x1; ++x, drow += db) {
            const Tap& cx = j.cols[x - j.x0];
            Rgba t = white;
            if (j.tex) {
                if (!j.linear) {
                    const uint32_t p = tc.ld(trow0 + int64_t(cx.i0) * tb);
                    // The key is compared with the raw pixel before decoding, so bits outside the
                    // colour channels count too. A keyed texel leaves the target untouched.
                    if (j.keyed && p >= j.key_lo && p <= j.key_hi) continue;
                    t = tc.decode(p);
                } else {
                    // Weights in 1/65536; keyed texels weigh nothing, so edges fade out
                    // instead of taking on the key's colour.
                    const uint32_t wx1 = cx.w1, wx0 = 256 - wx1, wy1 = ry.w1, wy0 = 256 - ry.w1;
                    // These addresses and the weights below share one order: upper left, upper
                    // right, lower left, lower right. The weights add up to 65536.
                    const uint8_t* ps[4] = {trow0 + int64_t(cx.i0) * tb, trow0 + int64_t(cx.i1) * tb,
                                            trow1 + int64_t(cx.i0) * tb, trow1 + int64_t(cx.i1) * tb};
                    const uint32_t ws[4] = {wx0 * wy0, wx1 * wy0, wx0 * wy1, wx1 * wy1};
                    uint64_t r = 0, g = 0, b = 0, wsum = 0;
                    for (int k = 0; k < 4; ++k) {
                        if (!ws[k]) continue;
                        const uint32_t p = tc.ld(ps[k]);
                        if (j.keyed && p >= j.key_lo && p <= j.key_hi) continue;
                        const Rgba c = tc.decode(p);
                        r += uint64_t(c.r) * ws[k];
                        g += uint64_t(c.g) * ws[k];
                        b += uint64_t(c.b) * ws[k];
                        wsum += ws[k];
                    }
                    // All contributing texels were keyed: the pixel is skipped, which also avoids
                    // dividing by zero.
                    if (!wsum) continue;
                    // Colour is averaged over the unkeyed weight alone, while alpha records how
                    // much of the sample that was. If half is keyed, wsum is 32768: the colour
                    // keeps full strength and alpha becomes 128.
                    t.r = uint32_t((r + wsum / 2) / wsum);
                    t.g = uint32_t((g + wsum / 2) / wsum);
                    t.b = uint32_t((b + wsum / 2) / wsum);
                    t.a = uint32_t((wsum * 255 + 32768) >> 16);
                }
            }
            const Rgba& d = j.diffuse;
            if constexpr (P != Pipe::general) {
                const uint32_t a = div255(t.a * d.a);
                const Rgba o = dc.decode(dc.ld(drow));
                uint32_t r, g, b;
                if constexpr (P == Pipe::normal) {
                    // The two weights add up to 255, so no clamp is needed. A source of 200 at
                    // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                    r = div255(div255(t.r * d.r) * a + o.r * (255 - a));
                    g = div255(div255(t.g * d.g) * a + o.g * (255 - a));
                    b = div255(div255(t.b * d.b) * a + o.b * (255 - a));
                } else if constexpr (P == Pipe::additive) {
                    // The target is multiplied by 255 so that the sum is rounded once, exactly as
                    // the general loop does with a factor of one. The inner limit is the add
                    // operation's, the outer one the blend's.
                    r = std::min<uint32_t>(div255(std::min<uint32_t>(t.r + d.r, 255) * a + o.r * 255), 255);
                    g = std::min<uint32_t>(div255(std::min<uint32_t>(t.g + d.g, 255) * a + o.g * 255), 255);
                    b = std::min<uint32_t>(div255(std::min<uint32_t>(t.b + d.b, 255) * a + o.b * 255), 255);
                } else {
                    r = div255(o.r * (255 - a));
                    g = div255(o.g * (255 - a));
                    b = div255(o.b * (255 - a));
                }
                dc.st(drow, dc.encode(r, g, b));
                continue;
            }
            // Without a texture, t is still opaque white here, so a texture argument needs no
            // special case.
            auto arg = [&](StageArg a) -> const Rgba& { return a == StageArg::texture ? t : d; };
            const Rgba& c1 = arg(st.color_arg1);
            const Rgba& c2 = arg(st.color_arg2);
            const uint32_t sr = apply(st.color_op, c1.r, c2.r);
            const uint32_t sg = apply(st.color_op, c1.g, c2.g);
            const uint32_t sb = apply(st.color_op, c1.b, c2.b);
            // An opaque draw neither reads the target nor evaluates the alpha operation.
            if (!st.alpha_blend) {
                dc.st(drow, dc.encode(sr, sg, sb));
                continue;
            }
            const uint32_t sa = apply(st.alpha_op, arg(st.alpha_arg1).a, arg(st.alpha_arg2).a);
            const uint32_t fs = factor(st.src_blend, sa), fd = factor(st.dst_blend, sa);
            const Rgba o = dc.decode(dc.ld(drow));
            // The factors may add up to more than 255: with one and one, 200 over 100 gives 300,
            // which must be cut to 255 before encoding or it would spill into the neighbouring
            // field.
            const uint32_t r = std::min<uint32_t>(div255(sr * fs + o.r * fd), 255);
            const uint32_t g = std::min<uint32_t>(div255(sg * fs + o.g * fd), 255);
            const uint32_t b = std::min<uint32_t>(div255(sb * fs + o.b * fd), 255);
            dc.st(drow, dc.encode(r, g, b));
        }
    }
}

// The state is classified once per quad, outside the pixel loops.
template <class TC, class DC>
void run_pipe(const Job& j, const TC& tc, const DC& dc) {
    switch (classify(*j.st)) {
    case Pipe::normal: run<Pipe::normal>(j, tc, dc); break;
    case Pipe::additive: run<Pipe::additive>(j, tc, dc); break;
    case Pipe::darken: run<Pipe::darken>(j, tc, dc); break;
    case Pipe::general: run<Pipe::general>(j, tc, dc); break;
    }
}

enum class Kind { f565, f555, f8888, generic, none };

Kind kind_of(const PixelFormat& f) {
    // The whole format must match, masks included. A 32-bit layout with red and blue swapped
    // therefore goes to the generic codec, not to f8888.
    if (f == PixelFormat::rgb565()) return Kind::f565;
    if (f == PixelFormat::rgb555()) return Kind::f555;
    if (f == PixelFormat::xrgb8888()) return Kind::f8888;
    if (f.bpp == 16 || f.bpp == 32) return Kind::generic;
    return Kind::none;
}

template <class C>
void dispatch_same(const Job& j) {
    Codec<C> c{};
    run_pipe(j, c, c);
}

Codec<Generic> generic(const PixelFormat& f) { return Codec<Generic>{Generic{f, f.bytes_per_pixel()}}; }

// Column and row tables, kept between calls so a draw allocates nothing once warmed up.
thread_local std::vector<Tap> t_cols, t_rows;

} // namespace

VResult raster_quad(Surface& target, const Rect& clip, const Surface* texture, const RasterState& st,
                    const RasterQuad& q) {
    // Infinities and NaN are refused first, because the coverage and sampling arithmetic below
    // converts these values to integers.
    for (float v : {q.left, q.top, q.right, q.bottom, q.u0, q.v0, q.u1, q.v1})
        if (!std::isfinite(v)) return vr::invalid_params;
    if (texture == &target) return vr::invalid_params;
    const Kind dk = kind_of(target.format());
    const Kind tk = texture ? kind_of(texture->format()) : dk;
    if (dk == Kind::none || tk == Kind::none) return vr::unsupported;
    if (target.is_lost() || (texture && texture->is_lost())) return vr::surface_lost;
    if (target.locked() || (texture && texture->locked())) return vr::surface_busy;
    // A flat or inverted quad succeeds without drawing, but only after the checks above, so a lost
    // or locked surface is still reported.
    if (!(q.right > q.left && q.bottom > q.top)) return vr::ok;

    // Covered pixels: centres inside the quad, then inside the clip and the target.
    auto first = [](double edge) { return std::clamp(std::ceil(edge - 0.5), -2147483648.0, 2147483647.0); };
    // Rounding edge - 0.5 up gives the first pixel whose centre is at or past the edge. Edges 10.2
    // and 12.6 give 10 and 13, covering pixels 10 to 12. Two quads sharing an edge neither overlap
    // nor leave a gap, as both compute the same limit for it.
    Rect area{int32_t(first(q.left)), int32_t(first(q.top)), int32_t(first(q.right)), int32_t(first(q.bottom))};
    area = Rect::intersect(area, clip);
    area = Rect::intersect(area, Rect{0, 0, target.width(), target.height()});
    if (area.empty()) return vr::ok;

    Job j{};
    j.st = &st;
    j.x0 = area.left;
    j.x1 = area.right;
    j.y0 = area.top;
    j.y1 = area.bottom;
    j.diffuse = {(q.diffuse >> 16) & 255, (q.diffuse >> 8) & 255, q.diffuse & 255, q.diffuse >> 24};
    if (texture) {
        const int32_t tw = texture->width(), th = texture->height();
        if (tw <= 0 || th <= 0) return vr::invalid_params;
        const double w = double(q.right) - q.left, h = double(q.bottom) - q.top;
        // Texels per pixel decide between the magnifying and the minifying filter.
        const double sx = std::fabs((double(q.u1) - q.u0) * tw / w), sy = std::fabs((double(q.v1) - q.v0) * th / h);
        // The axis with more texels per pixel decides for the whole quad: 64 texels over 32 pixels
        // is 2 and uses min_filter. A ratio of exactly 1 uses mag_filter.
        j.linear = (std::max(sx, sy) > 1.0 ? st.min_filter : st.mag_filter) == TexFilter::linear;
        // The tables start at the clipped area but measure from the quad's own edge, so clipping
        // does not shift the texture.
        taps(t_cols, area.left, int32_t(area.width()), q.left, w, q.u0, q.u1, tw, j.linear);
        taps(t_rows, area.top, int32_t(area.height()), q.top, h, q.v0, q.v1, th, j.linear);
        j.tex = texture->pixels();
        j.tex_pitch = texture->pitch();
        // A range whose low end is above its high end turns keying off.
        j.keyed = st.color_key && texture->has_color_key() && texture->key_low() <= texture->key_high();
        j.key_lo = texture->key_low();
        j.key_hi = texture->key_high();
    } else {
        // run takes a reference into both tables even without a texture, so they need entries.
        t_cols.assign(size_t(area.width()), Tap{0, 0, 0});
        t_rows.assign(size_t(area.height()), Tap{0, 0, 0});
    }
    // Taken once both tables have their final size, as resizing could move their storage.
    j.cols = t_cols.data();
    j.rows = t_rows.data();

    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    // The lock comes after the early returns and the table allocations, so none of those can leave
    // the target locked.
    if (VResult rc = target.lock(&bits, &pitch)) return rc;
    j.dst = bits;
    j.dst_pitch = pitch;
    // Without a texture tk equals dk, so plain quads get the fixed codecs as well. Two different
    // formats use the generic codec on both sides, even when one of them has a fixed codec.
    if (dk == tk && dk == Kind::f565)
        dispatch_same<C565>(j);
    else if (dk == tk && dk == Kind::f555)
        dispatch_same<C555>(j);
    else if (dk == tk && dk == Kind::f8888)
        dispatch_same<C8888>(j);
    else
        run_pipe(j, generic(texture ? texture->format() : target.format()), generic(target.format()));
    // The pixels are already written here; a failing unlock still becomes the draw's result.
    return target.unlock();
}

} // namespace plat
