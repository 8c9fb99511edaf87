/*
 * Draws the window styles of the title archive from one fixed table, then loads each back from the
 * finished archive and compares its frame widths and pieces with what was drawn. StyleBuild::add
 * keeps the writers it has packed in written_, and verify compares against those. So add has to
 * run first and the archive has to be on disk before verify; with nothing added, verify checks no
 * style.
 */
#include "tools/mkdata/styles.h"

#include <memory>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "tools/mkdata/mkdata.h"

const std::vector<TitleStyle>& title_styles() {
    static const std::vector<TitleStyle> styles = {
        {"desktop.win", theme::WindowLook::desktop, 0}, // the title screen's desktop
        {"dialog.win", theme::WindowLook::dialog, 8},   // the title screen's dialogs
        {"msgbox.win", theme::WindowLook::message, 8},  // the message box
        {"panel.win", theme::WindowLook::panel, 6},     // the windows over a running game
    };
    return styles;
}

// The pointer leads into the static table, so callers may keep it and must not free it.
const TitleStyle* find_title_style(const std::string& name) {
    for (const TitleStyle& s : title_styles())
        if (name == s.name) return &s;
    return nullptr;
}

mtools::StyleWriter draw_title_style(const TitleStyle& style) { return theme::window_style(style.look, style.border); }

void StyleBuild::add(mtools::ArchiveWriter& title) {
    for (const TitleStyle& s : title_styles()) {
        mtools::StyleWriter w = draw_title_style(s);
        // Packed before the move on the next line, which hands the writer to written_ for verify.
        title.add_archive(s.name, w.pack());
        written_.emplace_back(s, std::move(w));
    }
}

void StyleBuild::verify(const std::string& titlepath) {
    vga_manager* display = mk_display(ctx_);
    if (!display) return;
    spr_manager sprites(display, nullptr, "", 0);
    gui_module module(&sprites, nullptr, nullptr);
    for (const auto& [style, written] : written_) {
        const std::string path = titlepath + "|" + style.name;
        fio_file pack(path.c_str());
        gui_fancywindow w;
        if (w.loadstyle(&pack) != 0) {
            // A style that did not load has nothing to compare, so the loop goes on and one run
            // reports every bad style.
            ctx_.fail("%s does not load as a window style", path.c_str());
            continue;
        }
        const gui_frameborders b = w.getframeborders();
        if (b.left != style.border || b.top != style.border || b.right != style.border || b.bottom != style.border)
            ctx_.fail("%s: the frame reads back %d, %d, %d, %d pixels wide, drawn %d", path.c_str(), b.left, b.top,
                      b.right, b.bottom, style.border);
        // A piece without a picture must come back with zero frames. Sizes are compared only when
        // the frame counts agree, and only for frame 0.
        for (int i = 0; i < written.piece_count(); ++i) {
            const mtools::SpriteWriter* picture = written.picture(written.painted(i).file);
            const spr_sprite* got = w.getimages().sprite(i);
            const int frames = got ? got->getframecount() : 0;
            if (frames != (picture ? int(picture->count()) : 0))
                ctx_.fail("%s: piece %d reads back with %d frames", path.c_str(), i, frames);
            else if (picture && (got->getframe(0)->getwidth() != picture->frame(0).width ||
                                 got->getframe(0)->getheight() != picture->frame(0).height))
                ctx_.fail("%s: piece %d reads back in another size", path.c_str(), i);
        }
    }
}
