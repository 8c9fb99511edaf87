/*
 * Sizes a label to its text; without a font the size stays as it was.
 */
#include "gui/gui_window_label.h"

#include "engine/spr/spr_font.h"

int gui_window_label::autosize() {
    spr_font* f = getfont();
    if (!f) return 0;
    setsize(f->gettextwidth(m_text.c_str()) + f->gettextwidth(" "), f->getmaxheight());
    return 0;
}
