#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"
#include "gui/gui_colorset.h"
#include "gui/gui_image.h"
#include "gui/gui_types.h"

class fio_archivenames;
class fio_file;
class fio_resitem;
struct fio_skincacheentry;
class fio_writer;
class gui_draganddropdata;
class gui_window;
class spr_font;
class spr_manager;
class spr_sprite;
class vga_manager;

// Makes a new window for a type id read from a window file, or null.
using gui_windowfactory = std::function<std::unique_ptr<gui_window>(int type)>;

// The base of every window and control. Windows form a tree: each has a rectangle in its
// parent's client coordinates and an ordered list of children (the last is topmost). A window
// also owns the windows its window file created; other children belong to whoever made them.
//
// Painting is on demand: a change sets the dirty count (3 covers page flipping) and the window
// paints while the count is above 0. Controls (type below 100) pass invalidation to their
// parent.
//
// A window that goes away leaves nothing pointing at it: it leaves its parent, its children
// lose their parent, and the window system's shared state (modal, captured, caret, drag,
// sliding) forgets it.
class gui_window {
public:
    gui_window();
    virtual ~gui_window();
    gui_window(const gui_window&) = delete;
    gui_window& operator=(const gui_window&) = delete;

    // ---- the virtual operations, in slot order ----
    // Reads the window record at the file's position; with relative the rect is recomputed
    // from the stored relative rect. 0, or -1 when the record is damaged or cut short.
    virtual int load(fio_file* file, bool relative);
    // Reads a whole window file into this window. 0; -1 the root's type differs; -2 the file is
    // not open; -3 a type id no factory makes; -4 a record is damaged or cut short. The window
    // keeps the file's name, and why it did not load (getpackproblem).
    virtual int loadtree(fio_file* file, const gui_windowfactory& factory = nullptr);
    // Writes the window record. 0, or -1 when writing fails.
    virtual int save(fio_writer& out, fio_archivenames* names);
    virtual int gettype() const { return GUI_TYPE_WINDOW; }
    virtual bool canfocus() const { return m_tabstop != 0; }
    virtual const char* gettypename() const { return "Normal Window"; }
    // (x, y): the screen position of the parent's client origin.
    virtual int drawtree(int x, int y, int paint);
    virtual int autosize() { return 0; }
    // (x, y) in the parent's client coordinates.
    virtual gui_window* getwindowat(int x, int y, int flags);
    virtual int init();
    virtual int deleteowned();
    virtual int mouseover() { return 0; }
    virtual int wm_paint(int x, int y);
    virtual int updatecursor(int x, int y);
    virtual int lbuttondown(int x, int y);
    virtual int lbuttonup(int, int) { return 0; }
    virtual int mousemove(int x, int y);
    virtual int click(int, int) { return 0; }
    virtual uti_point getclientoffset() const { return uti_point(m_clientoffsetx, m_clientoffsety); }
    virtual int keypress(int) { return 0; }
    virtual int oncommand(gui_window*, int, int) { return 0; }
    virtual int getframezone(int x, int y);
    virtual int dragframe(int x, int y, int zone);
    virtual int layout() { return 0; }
    virtual int postdraw() { return 0; }
    virtual int update() { return 0; }
    virtual bool candrag() { return false; }
    virtual int begindrag(gui_draganddropdata*) { return 0; }
    virtual int ondrop(gui_draganddropdata*) { return 0; }
    virtual bool oncancel() { return false; }
    virtual bool onok() { return false; }
    virtual int invalidatewindow(int n);
    virtual int setdirty(int n);
    virtual int focusprevious();
    virtual int focusnext();
    virtual int drawfocusmarker(int x, int y);

    // ---- the tree ----
    // -1 for null, for this window or one of its ancestors; otherwise appends w unless it is a
    // child already (taking it from another parent first). 0.
    int addchild(gui_window* w);
    // -1 for null. A modal window inside w stops being modal; w leaves the children (this
    // window then repaints). 0.
    int removechild(gui_window* w);
    void removeallchildren();
    // The first direct child with that ID name, ignoring case; null when none.
    gui_window* getchild(const char* name) const;
    // Puts w and each of its ancestors last among its siblings.
    void bringtofront(gui_window* w);
    // Centres the rect in the parent's (the screen's without one); never above or left of 0.
    void center();
    bool isfrontmost() const;
    bool hasmodalchild() const;
    // The window itself when it is a window (type 100 or more), else the nearest ancestor that
    // is, else the root.
    gui_window* gettoplevel();
    // update here, then in every child.
    void updatetree();
    // Root coordinates into this window's own.
    uti_point tolocal(int x, int y) const;
    // True for this window and its descendants.
    bool isancestorof(const gui_window* w) const;
    gui_window* getroot();

    // Appends a window this one owns (and deletes); it is not made a child by this.
    gui_window* adopt(std::unique_ptr<gui_window> w);

    // ---- records ----
    // Opens the window file (an entry of the container, else by its name alone) and reads it
    // with loadtree, which keeps the name even when the file does not open.
    int loadpack(const uti_string& name, fio_file* container = nullptr, const gui_windowfactory& factory = nullptr);
    // Why the window file this window was last built from did not load ("it is damaged", or why
    // it did not open); empty when it loaded, or when the window was never built from one. Such
    // a window lacks the controls that answer a key or a click: the window system does not open
    // it as a dialog (gui_manager::opendialog).
    const uti_string& getpackproblem() const { return m_packproblem; }
    // The name of that window file, as it was opened ("~\\name" or "archive|name").
    const uti_string& getpackname() const { return m_packname; }
    // Writes a window file: this window's type and record, then each child's.
    int savetree(fio_writer& out, fio_archivenames* names);
    // Loads a sprite file of a pack into an image (the slot's old sprite is deleted first).
    int loadresource(fio_file* pack, spr_sprite*& slot, const uti_string& name, gui_image& image);
    // Loads a sprite named by a resource key, following skin references through the cache.
    int loadresource(fio_resitem* item, fio_file* container, std::vector<std::unique_ptr<fio_skincacheentry>>& cache,
                     spr_sprite*& slot, gui_image& image);

    // ---- fields ----
    uti_rect getrect() const { return m_rect; }
    void setrect(const uti_rect& r) { m_rect = r; }
    // New width and height, then layout.
    void setsize(int w, int h);
    void moveto(int x, int y) { m_rect.moveto(x, y); }
    int getwidth() const { return m_rect.right - m_rect.left; }
    int getheight() const { return m_rect.bottom - m_rect.top; }

    gui_window* getparent() const { return m_parent; }
    const std::vector<gui_window*>& getchildren() const { return m_children; }
    int getchildcount() const { return int(m_children.size()); }
    int getownedcount() const { return int(m_owned.size()); }
    gui_window* getowned(int i) const;

    uti_string gettext() const { return m_text; }
    void settext(const uti_string& t) { m_text = t; }
    uti_string gettooltip() const { return m_tooltip; }
    void settooltip(const uti_string& t) { m_tooltip = t; }
    const uti_string& getidname() const { return m_idname; }
    void setidname(const uti_string& n) { m_idname = n; }

    bool ishidden() const { return m_hidden != 0; }
    void sethidden(bool on) { m_hidden = on ? 1 : 0; }
    int gettabstop() const { return m_tabstop; }
    void settabstop(int on) { m_tabstop = on; }
    int getfocused() const { return m_focused; }
    void setfocused(int i) { m_focused = i; }
    int getfocusmarker() const { return m_focusmarker; }
    void setfocusmarker(int on) { m_focusmarker = on; }
    int getframegrab() const { return m_framegrab; }
    void setframegrab(int g) { m_framegrab = g; }
    int getdirty() const { return m_dirty; }
    int getpaintonlywhendirty() const { return m_paintonlywhendirty; }
    void setpaintonlywhendirty(int on) { m_paintonlywhendirty = on; }
    uti_point getpresspoint() const { return uti_point(m_pressx, m_pressy); }
    bool ismovable() const { return m_movable != 0; }
    void setmovable(bool on) { m_movable = on ? 1 : 0; }
    bool ismodal() const { return m_modal != 0; }
    void setmodal(bool on) { m_modal = on ? 1 : 0; }
    void setclientoffset(int x, int y) { m_clientoffsetx = x, m_clientoffsety = y; }
    int getminwidth() const { return m_minwidth; }
    int getminheight() const { return m_minheight; }
    void setminsize(int w, int h) { m_minwidth = w, m_minheight = h; }
    // Top, left, right, bottom: the band around the rect that belongs to the window.
    int getmargintop() const { return m_margintop; }
    int getmarginleft() const { return m_marginleft; }
    int getmarginright() const { return m_marginright; }
    int getmarginbottom() const { return m_marginbottom; }
    void setmargins(int top, int left, int right, int bottom) {
        m_margintop = top, m_marginleft = left, m_marginright = right, m_marginbottom = bottom;
    }

    gui_colorset& getactivecolors() { return m_activecolors; }
    gui_colorset& getinactivecolors() { return m_inactivecolors; }
    // The active set when the window has no parent or is the last child of a frontmost
    // parent, else the inactive one.
    const gui_colorset& getpaintcolors() const;
    gui_image& getcursorimage() { return m_cursorimage; }

    spr_manager* getspritemanager() const { return m_sprites; }
    vga_manager* getdisplay() const { return m_display; }
    // The font, else the sprite manager's default font when it has one, else null.
    spr_font* getfont() const;
    // Null selects the sprite manager's default font. Returns the font.
    spr_font* setfont(spr_font* font);

    void printrect() const;
    void printtree(int indent) const;

protected:
    // The plain window's title bar height for a font.
    int titleheight() const;
    // Fills in a missing sprite manager, display and font from the window system.
    void fillmanagers();
    // The fields every window's record starts with.
    int loadbase(fio_file* file, bool relative);
    int savebase(fio_writer& out);
    // The size relative rectangles are measured in: the parent's, else the layout's 800 x 600.
    void parentsize(int& w, int& h) const;
    // Takes the window out of its parent's list without calling into the parent's overrides
    // (the parent may be going away).
    void unlinkfromparent();

    std::vector<std::unique_ptr<gui_window>> m_owned;
    int32_t m_hidden = 0;
    uti_string m_idname;
    int32_t m_tabstop = 0;
    int32_t m_focused = 0;
    int32_t m_focusmarker = 0;
    int32_t m_framegrab = 0;
    int32_t m_dirty = 0;
    int32_t m_paintonlywhendirty = 1;
    int32_t m_pressx = 0, m_pressy = 0;
    gui_window* m_parent = nullptr;
    std::vector<gui_window*> m_children;
    uti_rect m_rect;
    uint8_t m_movable = 0;
    gui_colorset m_activecolors;
    gui_colorset m_inactivecolors;
    int32_t m_clientoffsety = 1, m_clientoffsetx = 1;
    gui_image m_cursorimage;
    uti_string m_text;
    spr_manager* m_sprites = nullptr;
    vga_manager* m_display = nullptr;
    spr_font* m_font = nullptr;
    int32_t m_minwidth = 20, m_minheight = 20;
    int32_t m_margintop = 0, m_marginleft = 0, m_marginright = 0, m_marginbottom = 0;
    uint8_t m_modal = 0;
    uti_string m_tooltip;

private:
    // The plain init, also run by the constructor.
    void reset();
    int readtree(fio_file* file, const gui_windowfactory& factory);
    void drawchildren(int x, int y);

    uti_string m_packname;
    uti_string m_packproblem;
};
