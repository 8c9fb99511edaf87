#include "tools/mkdata/theme/icons.h"

#include "tools/mkdata/theme/primitives.h"
#include "tools/mkdata/theme/text.h"

namespace theme {

namespace {

struct Look {
    Rgb base;
    const char* sign;
};

Look lookof(Icon i) {
    switch (i) {
    case Icon::info: return {accent2, "i"};
    case Icon::warning: return {accent, "!"};
    case Icon::question: return {accent2, "?"};
    case Icon::error: return {warning, "\xC3\x97"}; // the multiplication sign
    }
    return {accent2, "i"};
}

} // namespace

bool iconbyname(const std::string& name, Icon& out) {
    static const std::pair<const char*, Icon> names[] = {
        {"info", Icon::info}, {"warning", Icon::warning}, {"question", Icon::question}, {"error", Icon::error}};
    for (const auto& [n, i] : names)
        if (name == n) return out = i, true;
    return false;
}

Canvas icon(Icon which, int size) {
    const Look look = lookof(which);
    Canvas c(size, size);
    const float centre = size / 2.f, r = size / 2.f - 0.5f;
    c.shape(Canvas::circle(centre, centre, r), Colour::of(panel_dark));
    shadeddisc(c, centre, centre, r - 1.5f, look.base);
    TextStyle sign;
    sign.size = size * 2 / 3;
    sign.colour = Colour{1, 1, 1, 1};
    sign.shadow = 1;
    const TextSize s = measure_text(look.sign, sign);
    draw_text(c, (size - s.width) / 2, (size - s.height) / 2, look.sign, sign);
    return c;
}

} // namespace theme
