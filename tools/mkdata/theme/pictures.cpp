/*
 * Turns a layout's one-line description into a sprite frame: the first word picks the kind, the
 * rest are its arguments, and a failure fills error and adds nothing to out.
 */
#include "tools/mkdata/theme/pictures.h"

#include <sstream>

#include "tools/mkdata/theme/icons.h"
#include "tools/mkdata/theme/primitives.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

constexpr int iconsize = 32;
constexpr int minheading = 8, maxheading = 96;
constexpr float panelradius = 6;

} // namespace

bool picture(const std::string& description, int width, int height, mtools::SpriteWriter& out, std::string& error) {
    std::istringstream words(description);
    std::string kind;
    words >> kind;
    if (kind == "icon") {
        std::string name;
        words >> name;
        Icon which;
        // The comma sets the message and then yields false, so one statement does both.
        if (!iconbyname(name, which)) return error = "no icon named \"" + name + "\"", false;
        out.add(icon(which, iconsize).keyed());
        return true;
    }
    if (kind == "heading") {
        int size = 0;
        words >> size;
        std::string text;
        std::getline(words >> std::ws, text);
        // A size that can't be read leaves a number below the minimum, so the range check catches
        // it too. The text keeps its inner spaces, as getline takes the rest of the line.
        if (size < minheading || size > maxheading || text.empty())
            return error = "a heading needs a size of 8 to 96 pixels and a text", false;
        TextStyle style;
        style.size = size;
        style.outline = 1; // clean keyed edges on any background
        out.add(text_canvas(text, style).keyed(0.4f));
        return true;
    }
    if (kind == "panel") {
        if (width < 8 || height < 8) return error = "a panel needs at least 8 x 8 pixels", false;
        Canvas c(width, height);
        panelbox(c, 0, 0, width, height, panelradius);
        out.add(dithered(c));
        return true;
    }
    error = "no picture of the kind \"" + kind + "\"";
    return false;
}

} // namespace theme
