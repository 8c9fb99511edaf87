#include "gui/gui_window_textbox.h"

#include <algorithm>

#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"

namespace {

// Characters from the input manager that mean something other than text.
constexpr char keynone = 0, keybackspace = 8, keylinefeed = 10, keyreturn = 13;

bool isprintable(char c) { return c >= ' ' && c <= '~'; }

} // namespace

bool gui_window_textbox::ownscaret() const {
    gui_module* m = gui_module::get();
    return m && m->getcaret().owner == this;
}

int gui_window_textbox::caretindex() const {
    const int length = m_text.getlength();
    if (!ownscaret()) return length;
    return std::clamp(gui_module::get()->getcaret().charindex, 0, length);
}

bool gui_window_textbox::isinfront() const {
    return !m_parent || (m_parent->isfrontmost() && m_parent->getchildren().back() == this);
}

uti_string gui_window_textbox::shown() const {
    if (!m_mask) return m_text;
    return uti_string(char(m_mask), m_text.getlength());
}

int gui_window_textbox::autosize() {
    fillmanagers();
    spr_font* f = getfont();
    setsize(getwidth(), (f ? f->getmaxheight() : 0) + 4);
    return 0;
}

int gui_window_textbox::firstshown() {
    const uti_string s = shown();
    const int length = s.getlength(), caret = caretindex();
    spr_font* f = getfont();
    if (!f) return m_first = 0;
    const int room = getwidth() - 2 * textinset - 1; // the caret's pixel after the text
    auto fits = [&](int from, int to) { return f->gettextwidth(s.mid(from, to - from).c_str()) <= room; };
    // The text moves only as far as the caret needs: left until the caret is in view, back to
    // the right while what follows still fits.
    m_first = std::clamp(m_first, 0, std::min(caret, length));
    while (m_first < caret && !fits(m_first, caret)) ++m_first;
    while (m_first > 0 && fits(m_first - 1, length)) --m_first;
    return m_first;
}

int gui_window_textbox::charindex(int x) {
    const uti_string s = shown();
    const int length = s.getlength();
    spr_font* f = getfont();
    if (length == 0 || !f) return length == 0 ? 0 : (x <= 0 ? 0 : length);
    int64_t sum = 0;
    // Measured as printing measures them, so that a space counts its own width; from the
    // first character in view.
    char one[2] = {0, 0};
    for (int i = std::clamp(m_first, 0, length); i < length; ++i) {
        one[0] = s.getat(i);
        sum += f->gettextwidth(one);
        if (sum >= x) return i;
    }
    return length;
}

int gui_window_textbox::lbuttondown(int x, int y) {
    gui_window::lbuttondown(x, y);
    gui_module* m = gui_module::get();
    if (!m) return 0;
    m->getcaret().owner = this;
    m->getcaret().charindex = charindex(x);
    setdirty(gui_repaintframes);
    return 0;
}

int gui_window_textbox::keypress(int key) {
    gui_module* m = gui_module::get();
    kjm_manager* input = m ? m->getinput() : nullptr;
    const char c = input ? input->getcharfromkey(key, input->isshiftdown()) : kjm_getcharfromkey(key, false);
    int at = caretindex();
    if (c == keybackspace) {
        if (at > 0) m_text.deleteat(--at, 1);
    } else if (c != keynone && c != keylinefeed && c != keyreturn && isprintable(c) && m_text.getlength() < m_limit) {
        m_text.insert(at++, c);
    }
    if (ownscaret()) m->getcaret().charindex = at;
    setdirty(gui_repaintframes);
    if (m_parent) m_parent->oncommand(this, GUI_CMD_TEXTCHANGED, 0);
    return 0;
}

int gui_window_textbox::wm_paint(int x, int y) {
    if (!m_display) return 0;
    const uti_rect r(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y);
    const gui_colorset& c = getpaintcolors();
    m_display->filledbox(r.left, r.top, r.right, r.bottom, c.get(GUI_COLOR_BODY), c.get(GUI_COLOR_BORDER));
    spr_font* f = getfont();
    const uti_string s = shown();
    // Scrolled so that the caret stays in view in a text longer than the box.
    const int first = firstshown();
    if (f) f->print(r.left + textinset, r.top + textinset, s.mid(first, s.getlength() - first).c_str(), r.right);
    gui_module* m = gui_module::get();
    if (!m || m->getcaret().owner != this || !isinfront() || !m->getcaret().visible) return 0;
    m_dirty = gui_repaintframes;
    // The caret stands after what is shown, so a mask does not give away the hidden widths.
    const int w = f ? f->gettextwidth(s.mid(first, caretindex() - first).c_str()) : 0;
    const int64_t cx = int64_t(r.left) + w + textinset;
    // Text that runs past the box is cut there; so is the caret.
    if (cx < r.right) m_display->vline(r.top + 2, r.bottom - 2, int(cx), m->getcaret().colour);
    return 0;
}

int gui_window_textbox::postdraw() {
    if (isinfront()) setdirty(gui_repaintframes);
    return 0;
}
