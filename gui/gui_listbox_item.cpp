/*
 * Keeps a list row's texts and paints its cells, directly or through one off-screen surface per
 * column. On the first cached paint drawcached has makecache point the display at a new surface
 * and run the virtual drawcell there, so a subclass's own drawing is cached too; later paints only
 * copy. When a surface cannot be made, is too narrow or fails to copy, the cell is drawn directly,
 * so a paint does not depend on the cache.
 */
#include "gui/gui_listbox_item.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "platform/video/clipper.h"
#include "platform/video/surface.h"

namespace {

constexpr int itemtextinset = 2;

// Drawing goes to the surface for as long as this lives, whatever the drawing throws.
class drawinginto {
public:
    drawinginto(vga_manager& display, vga_surface& target)
        : m_display(display), m_previous(display.getactivesurface()) {
        // The previous surface is read in the initialiser list, before this call replaces it.
        display.setactivesurface(&target);
    }
    ~drawinginto() {
        if (m_previous) m_display.setactivesurface(m_previous);
    }
    drawinginto(const drawinginto&) = delete;
    drawinginto& operator=(const drawinginto&) = delete;

private:
    vga_manager& m_display;
    vga_surface* m_previous;
};

// A surface without a clipper refuses blits that reach past its edges; a cell's glyph or
// picture that hangs over the cell still draws its part inside.
void itemcliptoitself(vga_manager& display, vga_surface& surface) {
    std::shared_ptr<plat::Clipper> clipper;
    // Without a clipper the surface is still used, only unclipped.
    if (!display.getdirectdraw() || display.getdirectdraw()->create_clipper(clipper) != plat::vr::ok) return;
    clipper->set_clip_list({plat::Rect{0, 0, surface.getwidth(), surface.getheight()}});
    surface.getsurface()->set_clipper(clipper);
}

} // namespace

gui_listbox_item::gui_listbox_item() = default;
gui_listbox_item::~gui_listbox_item() = default;

int gui_listbox_item::getheight(spr_font* font) { return font ? font->getlineheight() + 3 : 0; }

int gui_listbox_item::drawcell(spr_manager*, spr_font* font, int column, const uti_rect& cell) {
    if (column < 0 || column >= gettextcount() || !font) return -1;
    const int indent = column == 0 ? m_indent : 0;
    font->print(cell.left + itemtextinset + indent, cell.top + itemtextinset, m_texts[size_t(column)].c_str(),
                cell.right);
    return 0;
}

void gui_listbox_item::setcolumntext(int column, const uti_string& text) {
    if (column < 0) return;
    // With 2 texts, setting column 4 resizes to 5 and leaves columns 2 and 3 empty.
    if (column >= gettextcount()) m_texts.resize(size_t(column) + 1);
    m_texts[size_t(column)] = text;
    // This drops the surfaces of all the row's columns, not just the changed one.
    freecache();
}

uti_string gui_listbox_item::getcolumntext(int column) const {
    return column >= 0 && column < gettextcount() ? m_texts[size_t(column)] : uti_string();
}

void gui_listbox_item::freecache() { m_cache.clear(); }

// The map keeps ownership; the pointer is good only until the cache is next freed.
vga_surface* gui_listbox_item::getcache(int column) const {
    auto it = m_cache.find(column);
    return it == m_cache.end() ? nullptr : it->second.get();
}

std::unique_ptr<vga_surface> gui_listbox_item::makecache(vga_manager& display, spr_manager* sprites, spr_font* font,
                                                         int column, int w, int h) {
    auto s = std::make_unique<vga_surface>();
    if (s->create(display.getdirectdraw(), w, h, 0, "Listbox Column Cache") < 0 || !s->getsurface()) return nullptr;
    s->setcolorkey(cachekey, cachekey);
    itemcliptoitself(display, *s);
    // The surface starts out filled with its own colour key, so whatever drawcell leaves untouched
    // still holds the key. The corners given here are inclusive, hence w - 1 and h - 1.
    s->solidrect(0, 0, w - 1, h - 1, cachekey, nullptr);
    // This must stay a named local: the display's former surface comes back when it goes out of
    // scope, after drawcell has run.
    drawinginto into(display, *s);
    drawcell(sprites, font, column, uti_rect(0, 0, w - 1, h));
    return s;
}

int gui_listbox_item::drawcached(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) {
    vga_manager* display = sprites ? sprites->getvgamanager() : nullptr;
    if (!m_cached || !display) return drawcell(sprites, font, column, cell);
    // A cell includes its right edge but not its bottom: left 10, right 49, top 0, bottom 15 is 40
    // by 15. makecache turns this back into a cell with right w - 1 and bottom h.
    const int w = cell.right - cell.left + 1, h = cell.bottom - cell.top;
    if (w <= 0 || h <= 0) return 0;
    auto it = m_cache.find(column);
    if (it == m_cache.end()) {
        std::unique_ptr<vga_surface> made = makecache(*display, sprites, font, column, w, h);
        if (!made) {
            // Caching is switched off for the whole row, so later paints do not try again until
            // setcached turns it on.
            m_cached = 0;
            return drawcell(sprites, font, column, cell);
        }
        it = m_cache.emplace(column, std::move(made)).first;
    } else if (it->second->getwidth() < w) {
        // The column grew: the row starts its cache again on a later paint.
        freecache();
        return drawcell(sprites, font, column, cell);
    }
    vga_surface* s = it->second.get();
    // A column that shrank keeps its wider surface: with 60 pixels cached and a cell of 40, only
    // the left 40 are copied. The smaller of each size keeps the source rect within the surface.
    const int cw = std::min(w, s->getwidth()), ch = std::min(h, s->getheight());
    if (display->blt(s, uti_rect(0, 0, cw, ch), uti_rect(cell.left, cell.top, cell.left + cw, cell.top + ch), 0) < 0) {
        // A surface lost with the display is drawn afresh next time.
        freecache();
        return drawcell(sprites, font, column, cell);
    }
    return 0;
}
