#pragma once

class gui_fancywindow;

// True while the dialog is on the GUI's desktop (also while it slides out).
bool app_isdialogopen(const gui_fancywindow& dialog);
// True while a modal window (a dialog or a message box) takes the input.
bool app_modalshown();
