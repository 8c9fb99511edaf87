#pragma once
#include "tools/lib/style_writer.h"

// Window styles: the frame pieces and body of skinned windows, drawn in the
// palette and packed with the style writer. Skins call this with their own sizes.
namespace theme {

enum class WindowLook {
    desktop, // a whole screen: the background gradient stretched over it, no frame
    dialog,  // a raised panel over a desktop, a cool highlight along its top
    message, // a dialog marked by the accent colour, for messages that want an answer
    panel,   // a quieter raised panel for small windows over the game
    well,    // a sunken frame, dark inside, around a game grid
    // The paper skin's looks: flat cut paper with a cream edge and an ink outline.
    paper_desk,  // a whole screen of kraft paper, no frame
    paper_panel, // a card of deep teal paper
    paper_tray,  // a charcoal tray, pressed in, under a game grid
};

// A style of the look with `border` pixels of frame on each side (at least 4; the desktop has
// none and ignores it). Corners are plain pictures, edges tile, the body stretches.
mtools::StyleWriter window_style(WindowLook look, int border);

} // namespace theme
