#include "gui/gui_createwindow.h"

#include "gui/gui_window.h"

std::unique_ptr<gui_window> gui_createwindow(int type) {
    switch (type) {
    case GUI_TYPE_WINDOW: return std::make_unique<gui_window>();
    default: return nullptr;
    }
}
