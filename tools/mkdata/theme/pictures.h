#pragma once
#include <string>

#include "tools/lib/sprite_writer.h"

// The pictures a screen layout names, drawn by the theme. A description is a kind and its words:
//   icon NAME            a 32-pixel badge: info, warning, question or error
//   heading SIZE TEXT    a title in the heading face at SIZE pixels
//   panel                a dialog panel the size of the control
namespace theme {

// False with a message for a description it does not know or cannot draw. (width, height) is the
// control's size, for pictures that fill it.
bool picture(const std::string& description, int width, int height, mtools::SpriteWriter& out, std::string& error);

} // namespace theme
