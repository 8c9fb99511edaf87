#include "gui/gui_caret.h"

void gui_caret::tick() {
    if (++counter > blinkperiod) {
        counter = 0;
        visible = !visible;
    }
}
