#pragma once

class gui_fancywindow;

// How the front end's dialogs come and go. Open: onto the GUI's desktop in the default font,
// in front, modal, centred, sliding in from a random side. Close: sliding out to a random side
// (it leaves the desktop when it arrives, which gives the modal role back), or at once when it
// cannot slide; the desktop repaints either way.
void app_opendialog(gui_fancywindow& dialog);
void app_closedialog(gui_fancywindow& dialog);
// True while the dialog is on the GUI's desktop (also while it slides out).
bool app_isdialogopen(const gui_fancywindow& dialog);
// True while a modal window (a dialog or a message box) takes the input.
bool app_modalshown();
