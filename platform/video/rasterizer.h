#pragma once
#include <cstdint>

#include "platform/video/rect.h"
#include "platform/video/video_result.h"

namespace plat {

class Surface;

// Blend factors, applied to the source colour (src_blend) and to the target's colour
// (dst_blend); both read the source alpha.
enum class BlendFactor : uint8_t { zero, one, src_alpha, inv_src_alpha };
// Texture stage operations on two arguments, per channel in 0..255.
enum class StageOp : uint8_t { select_arg1, select_arg2, modulate, add };
enum class StageArg : uint8_t { texture, diffuse };
enum class TexFilter : uint8_t { point, linear };

// What decides the pixels of a quad.
struct RasterState {
    bool alpha_blend = false;
    BlendFactor src_blend = BlendFactor::one;
    BlendFactor dst_blend = BlendFactor::zero;
    // Texels inside the texture's source colour key range are not drawn.
    bool color_key = false;
    StageOp color_op = StageOp::modulate;
    StageArg color_arg1 = StageArg::texture, color_arg2 = StageArg::diffuse;
    StageOp alpha_op = StageOp::select_arg1;
    StageArg alpha_arg1 = StageArg::texture, alpha_arg2 = StageArg::diffuse;
    TexFilter min_filter = TexFilter::point, mag_filter = TexFilter::point;
};

// An axis-aligned quad in target pixels with its texture coordinates at the corners
// (0..1 across the texture) and one diffuse colour 0xAARRGGBB.
struct RasterQuad {
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint32_t diffuse = 0xFFFFFFFF;
};

// Draws the quad onto target inside clip (and the target). Pixel (x, y) is covered when its
// centre (x + 0.5, y + 0.5) lies in [left, right) x [top, bottom) and samples the texture
// there; point sampling takes texel floor(u x texture width), linear sampling blends the four
// nearest texel centres, clamped to the texture's edge. A texture without alpha is opaque;
// keyed texels are transparent (and weigh nothing in a linear sample). Channels are combined
// and blended in 8 bits, rounded to nearest. Without a texture the texture argument reads
// opaque white. The texture must not be the target.
VResult raster_quad(Surface& target, const Rect& clip, const Surface* texture, const RasterState& state,
                    const RasterQuad& quad);

} // namespace plat
