#pragma once
#include <cstdint>
#include <string>

#include "gui/gui_colorset.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/skin_style.h"

// The colour sets of windows: what their plain painting (list boxes' selected rows and outlines,
// text boxes, group frames, plain buttons, progress bars) takes from the palette. The title
// screens and the default skin are navy, the paper skin has its own; a window's two sets are
// the same.
namespace theme {

// What a window's body colour fills: a panel's face, a list box's selected rows, or a text
// box's field under the typed text and the caret.
enum class Fill { panel, selection, field };

gui_colorset colour_set(SkinStyle look, Fill fill);
// The set as a window style's "colors" property: six words in role order.
std::string colour_property(const gui_colorset& set);

Rgb rgb_of(uint32_t word);
// The contrast ratio of two colours from their relative luminance (sRGB), 1 to 21; text on a
// fill reads at text_contrast or more.
double contrast(Rgb a, Rgb b);
constexpr double text_contrast = 4.5;

} // namespace theme
