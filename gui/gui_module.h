#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/spr/spr_erasearray.h"
#include "gui/gui_caret.h"
#include "gui/gui_draganddropdata.h"

class cns_console;
class gui_msgbox_interface;
class gui_window;
class kjm_manager;
class snd_soundeffect;
class spr_manager;
class spr_sprite;
class vga_manager;

// The state every window of the window system shares: the managers, the windows that input
// and drawing point at (modal, captured, caret owner, drag source, sliding windows), the frame
// counter that animates pictures, the widget sprites and the sound settings. The GUI manager
// creates the one module; windows reach it through get().
//
// Nothing here owns a window. Every window's destructor calls forget(), so no pointer here
// outlives the window it names.
class gui_module {
public:
    // Where the input was when a message box came up: the modal window and the caret's owner.
    // Kept with keep(), it is forgotten with its windows like the module's own pointers.
    struct inputplace {
        gui_window* modal = nullptr;
        gui_window* caretowner = nullptr;
    };

    static constexpr int framecountermax = 4000000;
    static constexpr int cursorerasercount = 2;

    // Loads "widgets.s16" twice (the widget sprite and the cursor) when a sprite manager is
    // given, sets the cursor erasers up for it and makes an empty tint sprite. Becomes the
    // current module.
    gui_module(spr_manager* sprites, kjm_manager* input, cns_console* console);
    ~gui_module();
    gui_module(const gui_module&) = delete;
    gui_module& operator=(const gui_module&) = delete;

    // The current module, or null.
    static gui_module* get();

    spr_manager* getsprites() const { return m_sprites; }
    vga_manager* getdisplay() const;
    kjm_manager* getinput() const { return m_input; }
    cns_console* getconsole() const { return m_console; }

    // Unregisters a window that is going away from everything here; a drag it started ends.
    void forget(gui_window* w);
    // A subtree leaves the tree: a modal window inside it stops being modal.
    void detached(gui_window* root);
    // The place is kept up to date (a window that goes leaves it null) until unkeep.
    void keep(inputplace* place);
    void unkeep(inputplace* place);

    gui_window* getmodal() const { return m_modal; }
    void setmodal(gui_window* w) { m_modal = w; }
    gui_window* getcaptured() const { return m_captured; }
    void setcaptured(gui_window* w) { m_captured = w; }
    // The window whose release is waiting for its click in this input step.
    gui_window* getclicktarget() const { return m_clicktarget; }
    void setclicktarget(gui_window* w) { m_clicktarget = w; }
    // The window whose text the tooltip shows.
    gui_window* gettooltipowner() const { return m_tooltipowner; }
    void settooltipowner(gui_window* w) { m_tooltipowner = w; }

    gui_caret& getcaret() { return m_caret; }

    gui_draganddropdata* getdrag() const { return m_drag.get(); }
    void setdrag(std::unique_ptr<gui_draganddropdata> data) { m_drag = std::move(data); }
    std::unique_ptr<gui_draganddropdata> takedrag() { return std::move(m_drag); }

    const std::vector<gui_window*>& getsliding() const { return m_sliding; }
    void addsliding(gui_window* w);
    void removesliding(gui_window* w);

    int getframecounter() const { return m_framecounter; }
    void setframecounter(int n) { m_framecounter = n; }
    // += 1; past the maximum it starts again at 0.
    void advanceframecounter();

    spr_sprite* getwidgets() const { return m_widgets; }
    spr_sprite* getcursor() const { return m_cursor; }
    spr_sprite* gettint() const { return m_tint; }
    // The module releases the tint sprite it holds (through the sprite manager) and keeps this one.
    void settint(spr_sprite* sprite);
    spr_erasearray& getcursorerasers() { return m_cursorerasers; }

    bool getkeepwindoworder() const { return m_keepwindoworder; }
    void setkeepwindoworder(bool on) { m_keepwindoworder = on; }
    bool gettextboxpressed() const { return m_textboxpressed; }
    void settextboxpressed(bool on) { m_textboxpressed = on; }

    // Sound settings: null is silent. Not owned.
    snd_soundeffect* getclicksound() const { return m_clicksound; }
    void setclicksound(snd_soundeffect* s) { m_clicksound = s; }
    snd_soundeffect* gethoversound() const { return m_hoversound; }
    void sethoversound(snd_soundeffect* s) { m_hoversound = s; }
    snd_soundeffect* getslidesound() const { return m_slidesound; }
    void setslidesound(snd_soundeffect* s) { m_slidesound = s; }

    // The message box that the GUI manager shows; cleared when it goes.
    gui_msgbox_interface* getmsgbox() const { return m_msgbox; }
    void setmsgbox(gui_msgbox_interface* box) { m_msgbox = box; }

private:
    void releasesprite(spr_sprite*& s);

    spr_manager* m_sprites = nullptr;
    kjm_manager* m_input = nullptr;
    cns_console* m_console = nullptr;
    spr_erasearray m_cursorerasers;
    gui_caret m_caret;
    std::vector<gui_window*> m_sliding;
    gui_window* m_modal = nullptr;
    gui_window* m_captured = nullptr;
    gui_window* m_clicktarget = nullptr;
    gui_window* m_tooltipowner = nullptr;
    std::unique_ptr<gui_draganddropdata> m_drag;
    int m_framecounter = 0;
    spr_sprite* m_widgets = nullptr;
    spr_sprite* m_cursor = nullptr;
    spr_sprite* m_tint = nullptr;
    bool m_keepwindoworder = false;
    bool m_textboxpressed = false;
    snd_soundeffect* m_clicksound = nullptr;
    snd_soundeffect* m_hoversound = nullptr;
    snd_soundeffect* m_slidesound = nullptr;
    gui_msgbox_interface* m_msgbox = nullptr;
    std::vector<inputplace*> m_kept;
    gui_module* m_previous = nullptr;
};
