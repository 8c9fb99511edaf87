#pragma once
#include <memory>

class gui_window;

// A new window of a window file's type id, or null for an id it does not make (the abstract
// types 1, 7 and 10 and anything outside the table).
std::unique_ptr<gui_window> gui_createwindow(int type);
