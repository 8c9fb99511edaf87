#pragma once
#include <cstdint>

#include "frontend/credits_list.h"
#include "gui/gui_fancywindow.h"

// The credits: the roll scrolling up through the dialog on black, above its OK button, one
// pixel for every 50 ms of frame time and from the start again once it has run through. Shown
// at once, without a slide; over the title screen OK slides it out. At the end of an adventure
// it starts with a few lines of ending text.
class title_creditsdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\credits.sre";
    // The frame time, in ms, each pixel of scrolling waits for.
    static constexpr int32_t scrolldelay = 50;
    // The band at the dialog's bottom kept free of the roll, for its buttons.
    static constexpr int buttonband = 50;
    static const char* const endingtext[11];

    // Loads the window file and centres the dialog; the roll starts below it. 0, or the
    // loader's negative result.
    int init() override;
    // Builds the roll afresh (after the ending text when asked for), starting below the
    // dialog, and puts the dialog up, modal. 0; -1 without a GUI desktop.
    int show(bool withending);
    // Every frame: the frame time into the shared accumulator, then the roll drawn and moved.
    int postdraw() override;
    // OK and Cancel close the dialog. 0.
    int oncommand(gui_window* sender, int code, int data) override;
    // Escape is its Cancel, which closes it as OK does; the one button keeps OK for Enter.
    bool oncancel() override { return gui_fancywindow::oncancel() || pressbutton("IDC_OK"); }

    // One frame of the roll with this frame time (at least 1 ms counts): drawn, then scrolled
    // by a pixel once the accumulator exceeds the delay; a roll that has run through starts
    // again below the dialog.
    void advance(int32_t frametime);
    // The part of the screen the roll runs in.
    uti_rect getrollrect() const;

    credits_list& getroll() { return m_roll; }
    // Shared by every credits dialog, as one clock for the scrolling.
    static int32_t& accumulator();
    // What OK and Cancel do in the credits and the high-score dialogs; 0.
    static int closeoncommand(gui_fancywindow& dialog, gui_window* sender);

private:
    // The roll enters its box from the box's bottom edge, above the buttons' band: started
    // below the whole dialog it would leave the box empty for seconds.
    void restart() { m_roll.setscrolloffset(-(getheight() - buttonband)); }

    credits_list m_roll;
};
