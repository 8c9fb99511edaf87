/*
 * Maintains the window tree: linking and unlinking, stacking order, ownership, coordinate
 * conversion and a window's starting defaults. A link is held twice, as m_parent in the child and
 * as a raw pointer in the parent's m_children, so code that breaks one has to update both ends.
 * Deletion follows the separate m_owned list, not the child list. Sprites, display, cursor and
 * default font are reached through gui_module, which may not exist yet, hence the null checks.
 */
#include "gui/gui_window.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"

gui_window::gui_window() { reset(); }

gui_window::~gui_window() {
    if (gui_module* m = gui_module::get()) m->forget(this);
    unlinkfromparent();
    for (gui_window* c : m_children)
        if (c->m_parent == this) c->m_parent = nullptr;
    // Emptied before the owned windows die: with their parent pointers already null, their
    // destructors do not come back to search this list.
    m_children.clear();
    // Moving the list out leaves m_owned empty while the owned destructors run, so none of them
    // can find a half-deleted entry there.
    auto owned = std::move(m_owned);
    owned.clear();
}

void gui_window::unlinkfromparent() {
    gui_window* p = m_parent;
    if (!p) return;
    m_parent = nullptr;
    if (gui_module* m = gui_module::get()) m->detached(this);
    auto it = std::find(p->m_children.begin(), p->m_children.end(), this);
    if (it == p->m_children.end()) return;
    p->m_children.erase(it);
    // The parent's subtree repaints what this window covered. No override is called: the
    // parent may be half destroyed (this window can be one of its members).
    std::vector<gui_window*> todo{p};
    while (!todo.empty()) {
        gui_window* w = todo.back();
        todo.pop_back();
        w->m_dirty = gui_repaintframes;
        todo.insert(todo.end(), w->m_children.begin(), w->m_children.end());
    }
}

void gui_window::fillmanagers() {
    gui_module* m = gui_module::get();
    // The sprite manager comes first because the display and the font below are obtained from it.
    // Only empty fields are filled, so a font already chosen is kept.
    if (!m_sprites && m) m_sprites = m->getsprites();
    // A window made before the window system started gets its cursor now.
    if (!m_cursorimage.getsprite() && m && m->getcursor()) {
        m_cursorimage.setsprite(m->getcursor());
        m_cursorimage.setframes(GUI_WIDGET_ARROW, GUI_WIDGET_ARROW);
        m_cursorimage.calcsize();
        m_cursorimage.setdrawmode(GUI_IMAGE_PLAIN);
    }
    if (!m_display && m_sprites) m_display = m_sprites->getvgamanager();
    if (!m_font && m_sprites && m_sprites->isdefaultfontloaded()) m_font = m_sprites->getdefaultfont();
}

// In the constructor the virtual setdirty call resolves to this class's version, as no derived
// part exists yet. The function itself leaves m_owned, the text and the ID name untouched, so init
// on a used window is not a full clear.
void gui_window::reset() {
    removeallchildren();
    m_hidden = 0;
    // Leaving the parent's list as well: a parent pointer cleared while the parent still lists
    // the window would dangle once the window goes.
    if (m_parent) m_parent->removechild(this);
    m_parent = nullptr;
    m_paintonlywhendirty = 1;
    setdirty(gui_repaintframes);
    m_minwidth = m_minheight = 20;
    gui_module* m = gui_module::get();
    m_sprites = m ? m->getsprites() : nullptr;
    m_display = m_sprites ? m_sprites->getvgamanager() : nullptr;
    m_rect = uti_rect(0, 0, 100, 100);
    m_cursorimage.setsprite(m ? m->getcursor() : nullptr);
    m_cursorimage.setframes(GUI_WIDGET_ARROW, GUI_WIDGET_ARROW);
    m_cursorimage.calcsize();
    m_cursorimage.setdrawmode(GUI_IMAGE_PLAIN);
    m_activecolors.setdefaults(true);
    m_inactivecolors.setdefaults(false);
    m_movable = 0;
    m_framegrab = 0;
    m_font = m_sprites && m_sprites->isdefaultfontloaded() ? m_sprites->getdefaultfont() : nullptr;
}

int gui_window::init() {
    reset();
    return 0;
}

int gui_window::deleteowned() {
    // The caret is released only if this window holds it; another window's caret stays.
    if (gui_module* m = gui_module::get(); m && m->getcaret().owner == this) m->getcaret().owner = nullptr;
    // The children stay alive (only the owned ones are deleted below) but stop pointing here.
    for (gui_window* c : m_children)
        if (c->m_parent == this) c->m_parent = nullptr;
    m_children.clear();
    auto owned = std::move(m_owned);
    owned.clear();
    return 0;
}

gui_window* gui_window::adopt(std::unique_ptr<gui_window> w) {
    if (!w) return nullptr;
    // Growing m_owned moves only the unique_ptrs, so raw pointers returned earlier stay valid.
    m_owned.push_back(std::move(w));
    return m_owned.back().get();
}

gui_window* gui_window::getowned(int i) const {
    return i >= 0 && i < getownedcount() ? m_owned[size_t(i)].get() : nullptr;
}

bool gui_window::isancestorof(const gui_window* w) const {
    for (; w; w = w->m_parent)
        if (w == this) return true;
    return false;
}

gui_window* gui_window::getroot() {
    gui_window* w = this;
    while (w->m_parent) w = w->m_parent;
    return w;
}

int gui_window::addchild(gui_window* w) {
    // A window inside its own subtree would make the tree a loop.
    if (!w || w->isancestorof(this)) return -1;
    // The old parent lets go first, so the window is never listed by two parents. Adding a window
    // that is already a child keeps its place in the stacking order.
    if (w->m_parent && w->m_parent != this) w->m_parent->removechild(w);
    if (std::find(m_children.begin(), m_children.end(), w) == m_children.end()) m_children.push_back(w);
    w->m_parent = this;
    return 0;
}

int gui_window::removechild(gui_window* w) {
    if (!w) return -1;
    // The module is told even when w turns out not to be a child here; the repaint below is
    // requested only if an entry was really removed.
    if (gui_module* m = gui_module::get()) m->detached(w);
    if (w->m_parent == this) w->m_parent = nullptr;
    auto it = std::find(m_children.begin(), m_children.end(), w);
    if (it != m_children.end()) {
        m_children.erase(it);
        setdirty(gui_repaintframes);
    }
    return 0;
}

void gui_window::removeallchildren() {
    while (!m_children.empty()) removechild(m_children.back());
}

gui_window* gui_window::getchild(const char* name) const {
    for (gui_window* c : m_children)
        if (c->m_idname.comparenocase(name) == 0) return c;
    return nullptr;
}

void gui_window::bringtofront(gui_window* w) {
    // Climbs to the root, moving each window on the way to the end of its parent's list: raising A
    // in [A, B, C] gives [B, C, A]. Without the climb, the window could be topmost in a parent
    // that is itself covered.
    for (gui_window* c = w; c && c->m_parent; c = c->m_parent) {
        gui_window* p = c->m_parent;
        auto it = std::find(p->m_children.begin(), p->m_children.end(), c);
        if (it != p->m_children.end()) p->m_children.erase(it);
        p->m_children.push_back(c);
        // After the window is back among the children: the parent repaints its body over the
        // window's place, so the window must repaint on the same frames.
        p->setdirty(gui_repaintframes);
    }
}

void gui_window::center() {
    int pw = 0, ph = 0;
    if (m_parent) {
        pw = m_parent->getwidth();
        ph = m_parent->getheight();
    } else if (m_display) {
        const uti_rect& s = m_display->getscreenrect();
        pw = s.right - s.left;
        ph = s.bottom - s.top;
    } else {
        return;
    }
    // In a parent 800 wide, a window 300 wide lands at 250; one 1000 wide would get -100 and is
    // held at 0, keeping its top-left corner reachable.
    moveto(std::max(0, (pw - getwidth()) / 2), std::max(0, (ph - getheight()) / 2));
}

bool gui_window::isfrontmost() const {
    if (!m_parent) return true;
    // The recursion demands that every ancestor is also last in its own parent's list; a window
    // without a parent ends it with true.
    return m_parent->isfrontmost() && !m_parent->m_children.empty() && m_parent->m_children.back() == this;
}

// Searches the whole subtree below, but does not count this window's own modal flag.
bool gui_window::hasmodalchild() const {
    for (const gui_window* c : m_children)
        if (c->m_modal || c->hasmodalchild()) return true;
    return false;
}

gui_window* gui_window::gettoplevel() {
    if (gettype() >= GUI_TYPE_WINDOW) return this;
    for (gui_window* p = m_parent; p; p = p->m_parent)
        if (p->gettype() >= GUI_TYPE_WINDOW) return p;
    return getroot();
}

void gui_window::updatetree() {
    update();
    // By index: an update may add or remove windows.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->updatetree();
}

uti_point gui_window::tolocal(int x, int y) const {
    // Each step removes one window's position and its parent's client offset. With left 50 under a
    // root whose offset is 1, x = 80 becomes 29. The root's own rect is not subtracted, since x
    // and y already start there.
    for (const gui_window* w = this; w->m_parent; w = w->m_parent) {
        const uti_point o = w->m_parent->getclientoffset();
        x -= w->m_rect.left + o.x;
        y -= w->m_rect.top + o.y;
    }
    return uti_point(x, y);
}

void gui_window::setsize(int w, int h) {
    m_rect.right = m_rect.left + w;
    m_rect.bottom = m_rect.top + h;
    layout();
}

spr_font* gui_window::getfont() const {
    // The default font is looked up on each call and not stored, so one loaded after this window
    // was made is still found.
    if (m_font) return m_font;
    if (m_sprites && m_sprites->isdefaultfontloaded()) return m_sprites->getdefaultfont();
    return nullptr;
}

spr_font* gui_window::setfont(spr_font* font) {
    if (!font && m_sprites && m_sprites->isdefaultfontloaded()) font = m_sprites->getdefaultfont();
    m_font = font;
    return m_font;
}

void gui_window::printrect() const {
    uti_log(6, "(%d,%d)->(%d,%d)", m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

void gui_window::printtree(int indent) const {
    for (const gui_window* c : m_children) {
        // The width argument with an empty string prints indent spaces. Only descendants are
        // listed, not the window itself.
        uti_log(6, "\n%*s%s (\"%s\")", indent, "", c->gettypename(), c->m_text.c_str());
        c->printtree(indent + 2);
    }
}
