#pragma once
#include "engine/uti/uti_string.h"
#include "game/game_skinprogress.h"
#include "gui/gui_fancywindow.h"

// The progress of a team's skin loading, from "skinload.sre" of the title archive: the bar
// "IDC_PROGBAR" and the caption "IDC_LOADING", in the lower right corner of the screen. Each
// step draws the screen and shows it at once, since the loading holds up the frame loop.
class title_skinloadwin : public gui_fancywindow, public game_skinprogress {
public:
    static constexpr const char* windowfile = "~\\skinload.sre";
    // Off the screen's right and bottom edges.
    static constexpr int rightgap = 45, bottomgap = 35;

    // Leaves the GUI desktop.
    ~title_skinloadwin() override;

    // Loads the window file and puts the window on the GUI desktop, not as the modal window.
    // 0, or negative when there is no desktop or the window file does not load (then told, and
    // the window is not shown).
    int init() override;
    void setrange(int count, const uti_string& text) override;
    // One step, never past the bar's maximum.
    void step() override;

    // Shows this window for every skin loading from now on (while the GUI runs); one that
    // cannot be shown is told once, and then the loadings show nothing.
    static void install();
    static void uninstall();
};
