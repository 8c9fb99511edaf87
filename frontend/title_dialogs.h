#pragma once
// What every dialog of the title screen does to come up and to go.

class gui_fancywindow;

// Loads the dialog's window file from the title archive and centres it. 0; negative (the
// loader's result, logged) when it does not load.
int title_loaddialog(gui_fancywindow& dialog, const char* windowfile, const char* who);
// Centres the dialog on the screen with its frame (which reaches further right and down).
void title_centredialog(gui_fancywindow& dialog);
// Opens the dialog over the GUI desktop as the modal window (gui_manager::opendialog) and
// centres it; then slides it in from any side, unless slide is false. 0; -1 without a GUI
// desktop, or when the dialog's window pack did not load: that is then said, and the player
// stays where they were.
int title_opendialog(gui_fancywindow& dialog, bool slide = true);
// Slides the dialog out to any side; it leaves the desktop when the slide ends.
void title_slideout(gui_fancywindow& dialog);
// Takes the dialog off the GUI desktop at once (which ends its modality) and marks the desktop
// for repainting.
void title_removedialog(gui_fancywindow& dialog);
