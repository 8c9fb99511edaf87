/*
 * Stores a list box column's name and width, and measures and draws its header cell. The measuring
 * and the drawing share textinset, so a change to it moves the text and the needed width together.
 */
#include "gui/gui_listbox_column.h"

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_recordreader.h"
#include "gui/gui_types.h"

namespace {

constexpr uint32_t linecolour = 0xffffff;
constexpr int headerpadding = 4, textinset = 2;

} // namespace

int gui_listbox_column::save(fio_writer& out) {
    gui_recordwriter w(out);
    w.writestring(m_name);
    w.writeint(m_width);
    return w.ok() ? 0 : -1;
}

int gui_listbox_column::load(fio_file* file) {
    if (!file) return -1;
    gui_recordreader r(*file);
    const uti_string name = r.readstring();
    const int32_t width = r.readint();
    // Both fields are checked before either is assigned, so a failed load changes nothing.
    if (!r.ok()) return -1;
    m_name = name;
    // Widths are added up across the header: kept well inside int range.
    m_width = gui_clampcoordinate(width);
    return 0;
}

int gui_listbox_column::getheight(spr_font* font) { return (font ? font->getlineheight() : 0) + headerpadding; }

// A name 40 pixels wide needs 2 + 40 + 1 = 43; without a font the answer is 0.
int gui_listbox_column::getheadingwidth(spr_font* font) const {
    // Bold draws every glyph a second time one pixel to the right.
    return font ? textinset + font->gettextwidth(m_name.c_str()) + 1 : 0;
}

int gui_listbox_column::drawheader(spr_manager* sprites, spr_font* font, const uti_rect& cell) {
    vga_manager* display = sprites ? sprites->getvgamanager() : nullptr;
    if (display) {
        // The cell's bottom is excluded: with bottom 20 the lowest row drawn is 19.
        display->vline(cell.top, cell.bottom - 1, cell.left, linecolour);
        display->hline(cell.left, cell.right, cell.bottom - 1, linecolour);
    }
    if (font) font->print(cell.left + textinset, cell.top + textinset, m_name.c_str(), cell.right, 1, 1);
    return 0;
}
