// The window styles of the title archive, each at a few sizes over the desktop's style.
#include <memory>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_fancywindow.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

struct Sample {
    const char* style;
    int x, y, w, h; // the whole window, frame included
};

// The boxes lie within 800 x 600 and do not overlap, so no sample hides another.
const Sample samples[] = {
    {"dialog.win", 24, 24, 160, 104},  {"dialog.win", 208, 24, 256, 160}, {"dialog.win", 488, 24, 288, 232},
    {"msgbox.win", 24, 280, 352, 136}, {"msgbox.win", 24, 440, 208, 136}, {"dialog.win", 256, 440, 120, 136},
    {"panel.win", 400, 280, 112, 80},  {"panel.win", 536, 280, 240, 112}, {"panel.win", 400, 416, 376, 160},
};

// A window of the style whose frame fills the sample's box.
std::unique_ptr<gui_fancywindow> styled(const Sample& s) {
    auto w = std::make_unique<gui_fancywindow>();
    fio_file pack((std::string("title.brx|") + s.style).c_str());
    if (w->loadstyle(&pack) != 0) return nullptr;
    const gui_frameborders b = w->getframeborders();
    // The body reaches one border past the rectangle's right and bottom, and the frame one more,
    // hence the doubled borders. With x 24, w 160 and borders of 8 the rectangle runs from 32 to
    // 168, the body ends at 176 and the frame at 184.
    w->setrect(uti_rect(s.x + b.left, s.y + b.top, s.x + s.w - 2 * b.right, s.y + s.h - 2 * b.bottom));
    w->settext(s.style);
    w->setcaptionshown(true);
    w->setcaptionoffset(uti_point(4, 2));
    return w;
}

} // namespace

int styles(Stage& stage, const Args& args) {
    gui_fancywindow desktop;
    fio_file pack("title.brx|desktop.win");
    if (desktop.loadstyle(&pack) != 0) {
        say("title.brx has no desktop style");
        return 1;
    }
    desktop.setrect(uti_rect(0, 0, screen_width, screen_height));
    // Makes the samples' coordinates count from the corner of the screen.
    desktop.setclientoffset(0, 0);
    // Owns the samples, while the desktop only holds plain pointers to them. Being declared after
    // the desktop, it is destroyed first, so both ways out detach the children beforehand.
    std::vector<std::unique_ptr<gui_fancywindow>> windows;
    for (const Sample& s : samples) {
        windows.push_back(styled(s));
        // styled returns null when a style does not load; the test comes before the pointer is
        // given to the desktop.
        if (!windows.back()) {
            desktop.removeallchildren();
            say("title.brx has no style %s", s.style);
            return 1;
        }
        desktop.addchild(windows.back().get());
    }
    desktop.drawtree(0, 0, 1);
    stage.vga().flip();
    desktop.removeallchildren();
    return stage.write(args[0]);
}

} // namespace pictures
