// gui_window: the window record, window files and the pictures they name.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resitem.h"
#include "engine/fio/fio_skincache.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_module.h"
#include "gui/gui_recordreader.h"
#include "gui/gui_window.h"

namespace {

// The size a layout is drawn for: a window without a parent loads against it.
constexpr int layoutwidth = 800, layoutheight = 600;
// Relative rects are in 1/10000 of the parent's size.
constexpr double relativeunit = 0.0001;
constexpr int recordreservedbytes = 64;
// More windows than any screen has: a file that claims more is damaged.
constexpr int maxwindowsperfile = 4096;

int32_t toint(double v) {
    if (!(v > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (!(v < double(std::numeric_limits<int32_t>::max()))) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

int32_t recordclampint(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// What a stored relative value loads as under a parent dimension.
int32_t frommrelative(int32_t v, int dimension) { return toint(std::trunc(double(v) * dimension * relativeunit)); }

// The stored value that loads back as the pixel: the one nearest the plain quotient that does,
// else the quotient itself (possible only for parents wider than 10000 pixels).
int32_t torelative(int32_t pixel, int dimension) {
    if (dimension == 0) return 0;
    const int64_t q = int64_t(pixel) * 10000 / dimension;
    for (int64_t d : {0, 1, -1, 2, -2}) {
        const int32_t v = recordclampint(q + d);
        if (frommrelative(v, dimension) == pixel) return v;
    }
    return recordclampint(q);
}

// The font's file name without its folders or archives: a record names the font, not where the
// writer found it.
uti_string fontleafname(const spr_font* font) {
    if (!font) return uti_string();
    const uti_string& name = font->getfilename();
    int start = 0;
    for (int i = 0; i < name.getlength(); ++i)
        if (name.getat(i) == '/' || name.getat(i) == '\\' || name.getat(i) == '|') start = i + 1;
    return name.mid(start);
}

bool isentry(const fio_file& f) {
    return f.getcontainer() || f.getname().find("|") >= 0 || fio_isinglobalarchive(f.getname());
}

// The fields of the base record, read whole before any is applied.
struct baserecord {
    uti_string text;
    int32_t marginbottom = 0, marginleft = 0, marginright = 0, margintop = 0;
    int32_t focused = 0, focusmarker = 0;
    int32_t hidden = 0, tabstop = 0, minheight = 0, minwidth = 0;
    uint8_t movable = 0;
    uti_rect rect, relative;
    uti_string idname;
    int32_t framegrab = 0, clientoffsety = 0, clientoffsetx = 0;
    uti_string tooltip;
};

} // namespace

void gui_window::parentsize(int& w, int& h) const {
    // A window without a parent loads against the layout size, whatever the screen: the writer
    // uses the same, so what it writes loads back to the same rectangle.
    w = m_parent ? m_parent->getwidth() : layoutwidth;
    h = m_parent ? m_parent->getheight() : layoutheight;
}

int gui_window::load(fio_file* file, bool relative) { return file ? loadbase(file, relative) : -1; }

int gui_window::loadbase(fio_file* file, bool relative) {
    gui_recordreader r(*file);
    gui_colorset active, inactive;
    baserecord b;
    if (active.load(*file) < 0) r.fail();
    b.text = r.readstring();
    b.marginbottom = r.readint();
    b.marginleft = r.readint();
    b.marginright = r.readint();
    b.margintop = r.readint();
    b.focused = r.readint();
    b.focusmarker = r.readint();
    r.readstring(); // the font's name: the window keeps its font
    if (r.ok() && inactive.load(*file) < 0) r.fail();
    b.hidden = r.readint();
    b.tabstop = r.readint();
    b.minheight = r.readint();
    b.minwidth = r.readint();
    b.movable = r.readbyte();
    b.rect = r.readrect();
    b.relative = r.readrect();
    b.idname = r.readstring();
    b.framegrab = r.readint();
    b.clientoffsety = r.readint();
    b.clientoffsetx = r.readint();
    b.tooltip = r.readstring();
    r.skip(recordreservedbytes);
    if (!r.ok()) return -1;

    const auto c = [](int32_t v) { return gui_clampcoordinate(v); };
    m_activecolors = active;
    m_inactivecolors = inactive;
    m_text = b.text;
    m_marginbottom = c(b.marginbottom), m_marginleft = c(b.marginleft);
    m_marginright = c(b.marginright), m_margintop = c(b.margintop);
    m_focused = b.focused;
    m_focusmarker = b.focusmarker;
    m_hidden = b.hidden;
    m_tabstop = b.tabstop;
    m_minheight = c(b.minheight), m_minwidth = c(b.minwidth);
    m_movable = b.movable;
    m_rect = uti_rect(c(b.rect.left), c(b.rect.top), c(b.rect.right), c(b.rect.bottom));
    m_idname = b.idname;
    m_framegrab = c(b.framegrab);
    m_clientoffsety = c(b.clientoffsety), m_clientoffsetx = c(b.clientoffsetx);
    m_tooltip = b.tooltip;
    if (relative) {
        int W = 0, H = 0;
        parentsize(W, H);
        const int32_t l = frommrelative(b.relative.left, W), rr = frommrelative(b.relative.right, W);
        const int32_t t = frommrelative(b.relative.top, H), bb = frommrelative(b.relative.bottom, H);
        const int64_t w = std::abs(int64_t(rr) - l), h = std::abs(int64_t(bb) - t);
        m_rect = uti_rect(c(l), c(t), c(c(l) + w), c(c(t) + h));
        layout();
    }
    return 0;
}

int gui_window::save(fio_writer& out, fio_archivenames*) { return savebase(out); }

int gui_window::savebase(fio_writer& out) {
    gui_recordwriter w(out);
    if (m_activecolors.save(out) < 0) return -1;
    w.writestring(m_text);
    w.writeint(m_marginbottom);
    w.writeint(m_marginleft);
    w.writeint(m_marginright);
    w.writeint(m_margintop);
    w.writeint(m_focused);
    w.writeint(m_focusmarker);
    w.writestring(fontleafname(getfont()));
    if (!w.ok() || m_inactivecolors.save(out) < 0) return -1;
    w.writeint(m_hidden);
    w.writeint(m_tabstop);
    w.writeint(m_minheight);
    w.writeint(m_minwidth);
    w.writebyte(m_movable);
    w.writerect(m_rect);
    int W = 0, H = 0;
    parentsize(W, H);
    w.writerect(uti_rect(torelative(m_rect.left, W), torelative(m_rect.top, H), torelative(m_rect.right, W),
                         torelative(m_rect.bottom, H)));
    w.writestring(m_idname);
    w.writeint(m_framegrab);
    w.writeint(m_clientoffsety);
    w.writeint(m_clientoffsetx);
    w.writestring(m_tooltip);
    w.writezeros(recordreservedbytes);
    return w.ok() ? 0 : -1;
}

int gui_window::savetree(fio_writer& out, fio_archivenames* names) {
    gui_recordwriter w(out);
    w.writeint(gettype());
    if (!w.ok() || save(out, names) < 0) return -1;
    for (gui_window* c : m_children) {
        w.writeint(c->gettype());
        if (!w.ok() || c->save(out, names) < 0) return -1;
    }
    return 0;
}

int gui_window::loadpack(const uti_string& name, fio_file* container, const gui_windowfactory& factory) {
    fio_file pack(name, container);
    const int rc = loadtree(&pack, factory);
    // A file that did not open has no name of its own.
    m_packname = container ? uti_string_concatsz(container->getname(), "|") + name : name;
    return rc;
}

int gui_window::loadtree(fio_file* file, const gui_windowfactory& factory) {
    const int rc = readtree(file, factory);
    m_packname = file ? file->getname() : uti_string();
    if (rc == 0)
        m_packproblem = uti_string();
    else if (!file || !file->isopen())
        m_packproblem =
            file && file->getproblem().getlength() > 0 ? file->getproblem() : uti_string("it does not open");
    else
        m_packproblem = "it is damaged";
    return rc;
}

int gui_window::readtree(fio_file* file, const gui_windowfactory& factory) {
    if (!file) return -2;
    // A window file inside an archive is a pack: the records are its entry "RES.RC", and the
    // pictures they name are entries of the pack too.
    fio_file res;
    fio_file* in = file;
    if (isentry(*file)) {
        res.open("RES.RC", file);
        in = &res;
    }
    if (!in->isopen()) return -2;
    gui_recordreader r(*in);
    const int type = r.readint();
    if (!r.ok() || type != gettype()) return -1;
    removeallchildren();
    if (load(in, true) < 0) {
        uti_log(3, "\ngui_window::loadtree: the window record in %s is damaged.", in->getname().c_str());
        return -4;
    }
    for (int count = 0; !in->eof(); ++count) {
        gui_recordreader next(*in);
        const int childtype = next.readint();
        if (!next.ok() || count >= maxwindowsperfile) {
            uti_log(3, "\ngui_window::loadtree: %s ends inside a record.", in->getname().c_str());
            return -4;
        }
        std::unique_ptr<gui_window> made = factory ? factory(childtype) : nullptr;
        if (!made) made = gui_createwindow(childtype);
        if (!made) {
            uti_log(3, "\ngui_window::loadtree: no window of type %d (in %s).", childtype, in->getname().c_str());
            return -3;
        }
        made->init();
        gui_window* child = adopt(std::move(made));
        addchild(child);
        if (child->load(in, true) < 0) {
            uti_log(3, "\ngui_window::loadtree: the record of a window of type %d in %s is damaged.", childtype,
                    in->getname().c_str());
            // A half-read control is not kept.
            removechild(child);
            m_owned.pop_back();
            return -4;
        }
        if (childtype < GUI_TYPE_FANCYSLIDER || childtype > GUI_TYPE_FANCYSLIDER_VERT) child->m_movable = 0;
        child->m_framegrab = 0;
    }
    m_modal = 1;
    m_framegrab = 0;
    return 0;
}

namespace {

// The image shows a freshly loaded sprite whole.
void takesprite(gui_image& image, spr_sprite* sprite) {
    image.setsprite(sprite);
    image.setdrawmode(GUI_IMAGE_PLAIN);
}

} // namespace

int gui_window::loadresource(fio_file* pack, spr_sprite*& slot, const uti_string& name, gui_image& image) {
    fillmanagers();
    const spr_sprite* old = slot;
    if (slot && m_sprites) m_sprites->deletesprite(slot);
    slot = m_sprites ? m_sprites->loadsprite(name, 0, pack) : nullptr;
    if (!slot) {
        uti_log(3, "\ngui_window::loadresource(filename): %s not found in pack %s!", name.c_str(),
                pack ? pack->getname().c_str() : "");
        // The image stays as it was, but not showing the sprite that has just gone.
        if (old && image.getsprite() == old) image.setsprite(nullptr);
        return 0;
    }
    takesprite(image, slot);
    return 0;
}

int gui_window::loadresource(fio_resitem* item, fio_file* container, fio_skincache& cache, spr_sprite*& slot,
                             gui_image& image) {
    fillmanagers();
    if (slot && m_sprites) m_sprites->deletesprite(slot);
    slot = nullptr;
    fio_file file;
    try {
        if (item) safereferenceopen(file, item, container, cache);
    } catch (const uti_string& why) {
        uti_log(3, "\n%s", why.c_str());
    }
    slot = m_sprites ? m_sprites->newsprite() : nullptr;
    if (!slot) {
        uti_log(3, "\ngui_window::loadresource(reskey): createsprite failed.");
        return 0;
    }
    if (file.isopen()) slot->loadfromresource(file, 0);
    takesprite(image, slot);
    return 0;
}
