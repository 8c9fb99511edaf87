// The colour sets of windows: contrast measured as text needs it, each look's fills readable
// under the font's ink, and the sets as the property a window style carries.
#include <gtest/gtest.h>

#include "gui/gui_types.h"
#include "tools/mkdata/theme/colorsets.h"

namespace {

using theme::hex;

TEST(ColourSets, ContrastIsMeasuredFromTheColoursLuminance) {
    const struct {
        theme::Rgb a, b;
        double ratio;
    } cases[] = {
        {hex(0x000000), hex(0xFFFFFF), 21.0}, {hex(0x5BC0EB), hex(0x5BC0EB), 1.0},
        {hex(0x767676), hex(0xFFFFFF), 4.54}, // the darkest grey that still reads on white
        {hex(0xFFFFFF), hex(0x767676), 4.54}, {hex(0x0000FF), hex(0xFFFFFF), 8.59},
        {hex(0xFF0000), hex(0x000000), 5.25},
    };
    for (const auto& c : cases) EXPECT_NEAR(theme::contrast(c.a, c.b), c.ratio, 0.01) << int(c.a.word());
}

TEST(ColourSets, EachLookHasItsOwnFillsAndTheFontsInkReadsOnThem) {
    for (theme::Fill fill : {theme::Fill::selection, theme::Fill::field}) {
        const gui_colorset navy = theme::colour_set(theme::SkinStyle::glossy, fill);
        const gui_colorset paper = theme::colour_set(theme::SkinStyle::paper, fill);
        EXPECT_NE(navy.get(GUI_COLOR_BODY), paper.get(GUI_COLOR_BODY));
        for (const gui_colorset* set : {&navy, &paper})
            EXPECT_GE(theme::contrast(theme::font_ink, theme::rgb_of(set->get(GUI_COLOR_BODY))), theme::text_contrast);
        // Neither is the window system's own blue any more.
        gui_colorset defaults;
        defaults.setdefaults(true);
        EXPECT_NE(navy.get(GUI_COLOR_BODY), defaults.get(GUI_COLOR_BODY));
    }
}

TEST(ColourSets, ASetReadsBackFromTheStylePropertyItIsWrittenAs) {
    for (theme::SkinStyle look : {theme::SkinStyle::glossy, theme::SkinStyle::paper}) {
        const gui_colorset set = theme::colour_set(look, theme::Fill::selection);
        gui_colorset back;
        ASSERT_TRUE(back.parse(theme::colour_property(set).c_str())) << theme::colour_property(set);
        EXPECT_EQ(back, set);
    }
}

} // namespace
