#pragma once
#include "gui/gui_fancybutton.h"
#include "gui/gui_window_invisible.h"

// A two-state control: an "on" and an "off" fancy button, of which only the one for the
// current state is shown (a child at the box's top-left), with the text beside it. Clicking the
// shown button toggles the state and tells the parent (oncommand, code 1).
//
// Window record part: the "off" button's whole record, the "on" button's, int32 state.
// Control skin container: "on.brx" and "off.brx", each a fancy button pack.
class gui_fancycheckbox : public gui_window_invisible {
public:
    static constexpr int margin = 10;
    static constexpr int textgap = 3; // between the button and the text

    gui_fancycheckbox();

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYCHECKBOX; }
    const char* gettypename() const override { return "Fancy Checkbox"; }
    // Wide enough for the shown button and the text; as high as the "on" button or a line.
    int autosize() override;
    // Shows the "off" button; nothing else is reset.
    int init() override;
    int wm_paint(int x, int y) override;
    int click(int x, int y) override;
    int oncommand(gui_window* sender, int code, int data) override;
    // The shown button as the only child, both buttons at (0, 0).
    int layout() override;
    virtual int copyimages(gui_fancycheckbox& other);
    // Opens "on.brx" and "off.brx" in the container. 0.
    virtual int loadskin(fio_file* container);

    int getstate() const { return m_state; }
    // 1 on, 0 off; the shown button follows.
    void setstate(int on);
    gui_fancybutton& getonbutton() { return m_on; }
    gui_fancybutton& getoffbutton() { return m_off; }
    gui_fancybutton& getshownbutton() { return m_state == 1 ? m_on : m_off; }

private:
    int32_t m_state = 0;
    gui_fancybutton m_on;
    gui_fancybutton m_off;
};
