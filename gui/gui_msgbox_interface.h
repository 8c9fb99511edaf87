#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"

// How the GUI manager shows a message and waits for the answer: show() puts the box up; the
// box sets the result to something other than 0 to close it. A box installed in the window
// system is forgotten when it goes, and the manager's own box takes its place again.
class gui_msgbox_interface {
public:
    gui_msgbox_interface() = default;
    virtual ~gui_msgbox_interface();
    gui_msgbox_interface(const gui_msgbox_interface&) = delete;
    gui_msgbox_interface& operator=(const gui_msgbox_interface&) = delete;

    // The style is passed through; the boxes of this program ignore it.
    virtual int show(const uti_string& text, int style) = 0;

    int getresult() const { return m_result; }
    void setresult(int r) { m_result = r; }

protected:
    int32_t m_result = 0;
};
