/*
 * Notes the key-read count whenever the caret is given, and blinks it.
 */
#include "gui/gui_caret.h"

#include "engine/kjm/kjm_manager.h"
#include "gui/gui_module.h"

gui_caretowner& gui_caretowner::operator=(gui_window* w) {
    m_window = w;
    const gui_module* m = gui_module::get();
    const kjm_manager* input = m ? m->getinput() : nullptr;
    m_since = input ? input->getkeyreads() : 0;
    return *this;
}

void gui_caret::tick() {
    // With a period of 15 the caret flips on every 16th tick.
    if (++counter > blinkperiod) {
        counter = 0;
        visible = !visible;
    }
}
