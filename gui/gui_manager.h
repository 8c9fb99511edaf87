#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/uti/uti_string.h"
#include "gui/gui_colorset.h"
#include "gui/gui_module.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_msgbox.h"

class cns_console;
class fsm_statemachine;
class gui_msgbox_interface;
class gui_window;
class kjm_controlset;
class kjm_manager;
class snd_manager;
class spr_manager;
class spr_sprite;
class vga_manager;

// Runs one frame of the application's main loop (what the frame's doevents does); false when
// the program is ending, which ends any wait for a message box.
using gui_framerunner = std::function<bool()>;

// Says that a window was not opened because its window file did not load (getpackproblem).
using gui_refusal = std::function<void(const gui_window& window)>;

// The one object of the window system: it holds the desktop (the root of the screen), routes
// the mouse and the Escape and Enter keys to windows every frame, shows tooltips, runs drag and
// drop, keeps modal windows in front of the rest, and draws the desktop, the tooltip, sliding
// windows, the drag picture or the cursor, and the caret. States call process() in their
// process step and render() in their render step.
class gui_manager {
public:
    static constexpr int tooltipdelay = 50; // idle frames before a tooltip shows
    static constexpr int fancybuttondelay = 45;
    static constexpr int stillpixels = 4; // moves of at most this much keep the mouse idle
    static constexpr int tooltipoffset = 15;

    // The application frame makes it after the display, sprites, input and console. Without
    // sprites, input and console it builds only its members (no widgets, no desktop).
    gui_manager(vga_manager* display, spr_manager* sprites, kjm_manager* input, snd_manager* sound,
                cns_console* console);
    ~gui_manager();
    gui_manager(const gui_manager&) = delete;
    gui_manager& operator=(const gui_manager&) = delete;

    // The manager that exists, or null.
    static gui_manager* get();

    // One input step. refresh: read the GUI's controls from the input devices first. 0.
    int process(int refresh);
    // One drawing step (no flip). 0; -1 when the desktop's drawing fails; -2 without a desktop.
    int render(int x, int y);

    // Deletes the old desktop and any drag, installs the new one (null: none) and hides the
    // tooltip. Whatever pointed into the old screen (the modal, captured and caret windows, a
    // held button) is let go first.
    int setdesktop(std::unique_ptr<gui_window> window);
    gui_window* getdesktop() const { return m_desktop.get(); }
    // removechild on the desktop; -1 without one.
    int removewindow(gui_window* w);
    // True when the window may take the mouse or keys.
    bool isinputallowed(gui_window* w);

    // The one way a window comes up as a dialog: added to the parent (null: the desktop), with
    // the default font when it has none, brought to the front, marked for repainting and, when
    // modal, made the modal window. A window whose window file did not load is not opened: with
    // none of its controls it could answer no key or click, and as the modal window it would
    // hold them all for ever. The refusal says so instead (by default a message box naming the
    // file), and the input stays where it was. 0; -1 refused, or without a parent.
    int opendialog(gui_window& dialog, bool modal = true, gui_window* parent = nullptr);
    // What tells of a window opendialog refused; null: the manager's own words in a box.
    void setrefusal(gui_refusal tell) { m_refusal = std::move(tell); }

    // Shows the message box over the desktop, runs frames of the main loop until it answers
    // and returns the answer; -1 without a usable box, a desktop or a way to run frames. While
    // it waits, state changes are held back (see setstatemachine). When it goes, the window
    // that was modal and the text box that had the caret have them again.
    int messagebox(const uti_string& text, int style);
    // How messagebox runs frames; the application frame hands in its doevents.
    void setframerunner(gui_framerunner run) { m_runframe = std::move(run); }
    // The state machine whose changes wait while a message box is open.
    void setstatemachine(fsm_statemachine* states) { m_states = states; }
    // The box messagebox shows; null puts the manager's own back.
    void setmsgbox(gui_msgbox_interface* box) { m_module->setmsgbox(box); }
    gui_msgbox_interface* getmsgbox() const;
    gui_window_msgbox& getownmsgbox() { return m_ownmsgbox; }
    // How many message boxes are waiting, one inside another.
    int getmsgboxdepth() const { return m_msgboxdepth; }

    void setclearscreen(int on) { m_clearscreen = on; }
    int getclearscreen() const { return m_clearscreen; }
    void setdesktoppaint(int on) { m_desktoppaint = on; }
    int getdesktoppaint() const { return m_desktoppaint; }

    gui_module& getmodule() { return *m_module; }
    gui_window_labeltext& gettooltip() { return m_tooltip; }
    bool istooltipshown() const { return m_tooltipshown != 0; }
    int getidlecounter() const { return m_idle; }
    kjm_controlset* getcontrolset() const { return m_controls.get(); }
    vga_manager* getdisplay() const { return m_display; }
    snd_manager* getsound() const { return m_sound; }
    // The mouse position read by the last process step.
    int getmousex() const { return m_mousex; }
    int getmousey() const { return m_mousey; }

private:
    enum control : int { MOUSE_VERT, MOUSE_HORZ, MOUSE_BUTTON1, MOUSE_BUTTON2, ESCAPE_KEY, ENTER_KEY, CONTROLS };

    void buildcontrols();
    bool isdown(control c) const;
    int value(control c) const;
    // Step 2 of isinputallowed: no window beside w at its top level is (or holds) a modal one.
    bool nomodalbeside(gui_window* w);
    // The input test of a target: its top level passes step 2, and it is the modal window,
    // a child of it, or a child of a window that may take input.
    bool inputtest(gui_window* w);
    void keys();
    void tooltipstep(gui_window* target, int x, int y);
    // Moves the tooltip (and shortens a text too wide) for its whole box to be on the screen.
    void keeptooltipinside(const uti_rect& screen);
    // Hides a shown or due tooltip that another window than its own is under the mouse.
    void droptooltipof(gui_window* target);
    void press(gui_window*& target, int lx, int ly, int x, int y);
    void hold(gui_window*& target, int lx, int ly, int x, int y);
    void release(gui_window*& target, int lx, int ly, int x, int y);
    void drop(int x, int y);
    void typedkey();
    void slides();
    void seterasersfor(spr_sprite* sprite, const char* name);
    // After a message box: the modal window and the caret's owner it found, where they still are.
    void giveback(const gui_module::inputplace& before, const gui_window* box);

    // The module first: every window below goes before it.
    std::unique_ptr<gui_module> m_module;
    vga_manager* m_display = nullptr;
    spr_manager* m_sprites = nullptr;
    kjm_manager* m_input = nullptr;
    snd_manager* m_sound = nullptr;
    cns_console* m_console = nullptr;

    int32_t m_clearscreen = 0;
    int32_t m_desktoppaint = 1;
    gui_window_msgbox m_ownmsgbox;
    gui_colorset m_colors[2];
    gui_window_labeltext m_tooltip;
    std::unique_ptr<kjm_controlset> m_controls;
    int m_controlindex[CONTROLS] = {-1, -1, -1, -1, -1, -1};
    uint8_t m_tooltipshown = 0;
    std::unique_ptr<gui_window> m_desktop;

    int m_idle = 0;
    int m_lastx = 0, m_lasty = 0;
    int m_mousex = 0, m_mousey = 0;
    bool m_held = false;
    int m_framezone = 0;
    int m_dragx = 0, m_dragy = 0;
    bool m_escapearmed = true, m_enterarmed = true;
    int m_clickx = 0, m_clicky = 0;

    gui_framerunner m_runframe;
    gui_refusal m_refusal;
    fsm_statemachine* m_states = nullptr;
    int m_msgboxdepth = 0;
};

// The shared tint sprite becomes a copy of the sprite tinted toward the colour by the
// percentage; pictures whose flag is set draw it under themselves. A null sprite removes it. 0.
int gui_settintsprite(spr_sprite* sprite, uint32_t colour, float percent);
