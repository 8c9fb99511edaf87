#pragma once
#include <string>
#include <vector>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/theme/catalogue.h"
#include "tools/mkdata/theme/skin_style.h"

// The pictures of the skinned controls: push buttons in their four states, check boxes,
// sliders and scroll bars. Sizes are those of the frames; the game measures a sprite one
// pixel wider and higher than its largest frame, so a control sized from its pictures is one
// more each way. The glossy look is the screens' and the default skin's, the paper look the
// paper skin's.
namespace theme {

// By the button's state: normal, depressed, inactive (its window not in front), mouse-over.
enum class ButtonState { normal, depressed, inactive, over };
constexpr int button_states = 4;

struct ButtonPictures {
    mtools::SpriteWriter state[button_states];
};

// A push button's plate of width x height, without its caption (the game prints that).
ButtonPictures button_pictures(int width, int height, SkinStyle style = SkinStyle::glossy);

// A check box's square box of the given size, ticked when on.
ButtonPictures checkbox_pictures(bool on, int size, SkinStyle style = SkinStyle::glossy);
// The box size for a check box line of that height.
int checkbox_size(int height);

// A scroll bar's step button, size x size, with an arrow pointing away from the slider.
enum class Arrow { up, down, left, right };
ButtonPictures arrow_pictures(Arrow arrow, int size, SkinStyle style = SkinStyle::glossy);

// A slider's parts, each as thick as the slider: the body tiled between the ends, the ends and
// the marker. A level slider is a thin groove with a round knob; a scroll bar's slider is a
// trough with a thumb.
enum class SliderKind { level, scroll };
struct SliderPictures {
    mtools::SpriteWriter body, topleft, bottomright, marker;
};
SliderPictures slider_pictures(SliderKind kind, bool vertical, int thickness, SkinStyle style = SkinStyle::glossy);

// A scroll bar: the two step buttons and its slider, all of the bar's thickness.
struct ScrollbarPictures {
    ButtonPictures topleft, bottomright;
    SliderPictures slider;
};
ScrollbarPictures scrollbar_pictures(bool vertical, int thickness, SkinStyle style = SkinStyle::glossy);

// The thickness of the skins' scroll bars (as frames; the bars are one more).
constexpr int skin_scrollbar_thickness = 15;

// Samples of every control picture in both looks, for the contact sheets and the art checks.
void add_control_art(std::vector<ArtPiece>& out);

} // namespace theme
