#include <string>

#include "tools/lib/sprite_writer.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/theme/cursors.h"
#include "tools/mkdata/theme/icons.h"

using mtools::SpriteWriter;

// The GUI's shared pictures: frame 0 the arrow cursor, 1 the text cursor, 2 the message-box
// icon, 3 the warning icon, 4 to 7 the resize cursors (diagonal down, diagonal up, horizontal,
// vertical), 8 the focus marker.
void make_widgets(MkContext& ctx) {
    constexpr int iconsize = 32;
    SpriteWriter w;
    w.add(theme::arrowcursor());
    w.add(theme::textcursor());
    w.add(theme::icon(theme::Icon::info, iconsize).keyed());
    w.add(theme::icon(theme::Icon::warning, iconsize).keyed());
    w.add(theme::sizecursor(45));
    w.add(theme::sizecursor(-45));
    w.add(theme::sizecursor(0));
    w.add(theme::sizecursor(90));
    w.add(theme::focusmarker());
    const std::string path = ctx.out("widgets.s16");
    if (!w.valid() || !w.save(path)) {
        ctx.fail("cannot write %s", path.c_str());
        return;
    }
    verify_sprite(ctx, path, w);
}
