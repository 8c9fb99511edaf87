#pragma once
#include <cstdint>

class gui_fancywindow;

// True while the dialog is on the GUI's desktop (also while it slides out).
bool app_isdialogopen(const gui_fancywindow& dialog);
// True while a modal window (a dialog or a message box) takes the input.
bool app_modalshown();
// This frame's milliseconds, 0 without a frame timer: what the screens' animations advance by.
int32_t app_framems();
