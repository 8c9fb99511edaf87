#pragma once
#include "tools/lib/style_writer.h"
#include "tools/mkdata/theme/windowstyles.h"

namespace theme {

// The paper skin's window styles: kraft paper over the whole screen (paper_desk), and cards of
// coloured paper with a cream cut edge and an ink outline (paper_panel, paper_tray), their
// bodies tiled with a grain that repeats without a seam.
mtools::StyleWriter paper_window_style(WindowLook look, int border);

} // namespace theme
