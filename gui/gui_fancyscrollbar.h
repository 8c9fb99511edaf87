#pragma once
#include "gui/gui_fancybutton.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_window_invisible.h"

// A scroll bar: a step button at each end (auto-repeating, so holding one moves the position by
// one step every frame) and a slider between them. Every change tells the parent (oncommand,
// code 2). The horizontal and vertical classes embed a slider of their axis.
//
// Window record part: the bottom/right button's whole record, the top/left button's, the
// slider's. Control skin container: "tlbtn.brx", "brbtn.brx" (button packs), "slider.brx".
// Resource node: child nodes "Bot/Right Button", "Top/Left Button" and "Slider".
class gui_fancyscrollbar : public gui_window_invisible {
public:
    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYSCROLLBAR; }
    // Both buttons autosize; the bar takes the larger of their widths and heights; layout.
    int autosize() override;
    // Both buttons auto-repeat; the buttons and the slider become the children. The bar's own
    // fields are not reset.
    int init() override;
    int wm_paint(int, int) override { return 0; }
    int oncommand(gui_window* sender, int code, int data) override;
    int getframezone(int, int) override { return GUI_ZONE_NONE; }
    // The buttons at the two ends, the slider between them, a pixel apart.
    int layout() override;
    // Opens the three packs in the container; layout. 0.
    virtual int loadskin(fio_file* container);
    virtual gui_fancyslider* getslider() { return &m_slider; }

    using gui_window::loadresource;
    // 0; -1 the bottom/right button's node fails, -2 the top/left button's, -3 the slider's.
    int loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache);
    // The buttons and the slider release their pictures.
    void releasesprites();

    int getstep() const { return m_step; }
    void setstep(int step) { m_step = step; }
    // How the last move went: -1 by the top/left button, 1 by the bottom/right one, 0 by the
    // slider.
    int getlaststep() const { return m_laststep; }
    // Either step button held down.
    bool isstepping() const { return m_topleft.ispressed() || m_bottomright.ispressed(); }
    gui_fancybutton& gettopleft() { return m_topleft; }
    gui_fancybutton& getbottomright() { return m_bottomright; }

protected:
    explicit gui_fancyscrollbar(gui_fancyslider& slider) : m_slider(slider) {}

private:
    int32_t m_step = 1;
    int32_t m_laststep = 0;
    gui_fancyslider& m_slider;
    gui_fancybutton m_topleft;
    gui_fancybutton m_bottomright;
};
