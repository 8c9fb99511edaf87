#include "gui/gui_window_msgbox.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"
#include "gui/gui_textfit.h"

namespace {

constexpr int sidemargin = 100; // the box leaves this much of the screen on each side
constexpr int boxheight = 100;
constexpr int buttonbottom = 25; // the OK button ends this far above the box's bottom
constexpr int iconinset = 15;
constexpr int textleft = 50, texttop = 15;
constexpr int textgap = 10; // between the text's last line and the OK button

} // namespace

gui_window_msgbox::gui_window_msgbox() { m_movable = 1; }

int gui_window_msgbox::textwidth(int screenwidth) { return screenwidth - 2 * sidemargin - textleft - iconinset; }

int gui_window_msgbox::oncommand(gui_window* sender, int, int) {
    if (sender == &m_ok) m_result = 1;
    return 0;
}

int gui_window_msgbox::show(const uti_string& text, int) {
    gui_module* m = gui_module::get();
    fillmanagers();
    m_cursorimage.setsprite(m ? m->getcursor() : nullptr);
    m_cursorimage.setframes(GUI_WIDGET_ARROW, GUI_WIDGET_ARROW);
    m_cursorimage.calcsize();
    m_cursorimage.setdrawmode(GUI_IMAGE_PLAIN);
    m_ok.init();
    m_second.init();

    int W = 800, H = 600;
    if (m_display) {
        const uti_rect& s = m_display->getscreenrect();
        W = s.right - s.left;
        H = s.bottom - s.top;
    }
    // A long text goes on as many lines as it needs, and they make the box taller, about the
    // same middle: all of it shows.
    spr_font* font = getfont();
    const uti_string wrapped = gui_wraptext(font, text, textwidth(W));
    int lines = 1;
    for (const char* c = wrapped.c_str(); *c; ++c) lines += *c == '\n';
    const int textheight = font ? lines * font->getlineheight() : 0;
    const int height = std::max(boxheight, texttop + textheight + textgap + buttonheight + buttonbottom);
    const int top = (H - 50) / 2 - (height - boxheight) / 2;
    m_rect = uti_rect(sidemargin, std::max(top, 0), W - sidemargin, std::max(top, 0) + height);
    layout();
    m_framegrab = 0;
    const int bw = getwidth(), bh = getheight();

    for (gui_window_button* b : {&m_ok, &m_second}) {
        b->setrect(uti_rect(0, 0, buttonwidth, buttonheight));
        b->moveto((bw - buttonwidth) / 2, bh - buttonheight - buttonbottom);
        b->settext("OK");
    }
    addchild(&m_ok);

    m_icon.init();
    m_icon.moveto(iconinset, iconinset);
    // The widget sprite belongs to the window system: the icon shows it without owning it.
    gui_image& picture = m_icon.geticon();
    picture.setsprite(m ? m->getwidgets() : nullptr);
    picture.setframes(GUI_WIDGET_MESSAGEICON, GUI_WIDGET_MESSAGEICON);
    picture.calcsize();
    picture.setdrawmode(GUI_IMAGE_PLAIN);
    addchild(&m_icon);

    m_label.init();
    m_label.settext(wrapped);
    m_label.setrect(uti_rect(textleft, texttop, textleft + bw - 20, texttop + bh - 50));
    addchild(&m_label);

    if (m_parent) m_parent->bringtofront(this);
    if (m) m->setmodal(this);
    return 0;
}
