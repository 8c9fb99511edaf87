#include "gui/gui_manager.h"

#include <algorithm>
#include <cstdlib>

#include "engine/cns/cns_console.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_keynames.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_slide.h"
#include "gui/gui_window_desktop.h"

namespace {

gui_manager* g_manager = nullptr;

constexpr int tooltipmargin = 5;

int winstat(cns_command*) {
    uti_log(6, "\ngui_manager windows:\n=================================\n");
    if (g_manager && g_manager->getdesktop()) g_manager->getdesktop()->printtree(0);
    return 0;
}

} // namespace

gui_manager::gui_manager(vga_manager* display, spr_manager* sprites, kjm_manager* input, snd_manager* sound,
                         cns_console* console)
    : m_module(std::make_unique<gui_module>(sprites && input && console ? sprites : nullptr, input, console)),
      m_display(display), m_sprites(sprites), m_input(input), m_sound(sound), m_console(console) {
    g_manager = this;
    m_tooltip.setmargins(tooltipmargin, tooltipmargin, tooltipmargin, tooltipmargin);
    m_tooltip.setmovable(false);
    // Boxed from the first time it shows: bare text would run into whatever lies under it.
    m_tooltip.setboxed(true);
    if (m_input) buildcontrols();
    if (!sprites || !input || !console) return;
    auto desktop = std::make_unique<gui_window_desktop>();
    if (m_display) desktop->setrect(m_display->getscreenrect());
    m_desktop = std::move(desktop);
    console->addcommand("winstat", &winstat);
}

gui_manager::~gui_manager() {
    m_desktop.reset();
    m_module->takedrag().reset();
    if (g_manager == this) g_manager = nullptr;
}

gui_manager* gui_manager::get() { return g_manager; }

void gui_manager::buildcontrols() {
    m_controls = m_input->newcontrolset();
    if (!m_controls) return;
    m_controlindex[MOUSE_VERT] = m_controls->addcontrol("mouse vert", KJM_MOUSE, 0, KJM_YAXIS, 0);
    m_controlindex[MOUSE_HORZ] = m_controls->addcontrol("mouse horz", KJM_MOUSE, 0, KJM_XAXIS, 0);
    m_controlindex[MOUSE_BUTTON1] = m_controls->addcontrol("mouse button1", KJM_MOUSE, 0, KJM_BUTTON, 0);
    m_controlindex[MOUSE_BUTTON2] = m_controls->addcontrol("mouse button2", KJM_MOUSE, 0, KJM_BUTTON, 1);
    m_controlindex[ESCAPE_KEY] =
        m_controls->addcontrol("ESCAPE Key", KJM_KEYBOARD, 0, KJM_BUTTON, kjm_getkeybyname("Escape (ESC)"));
    m_controlindex[ENTER_KEY] =
        m_controls->addcontrol("Enter Key", KJM_KEYBOARD, 0, KJM_BUTTON, kjm_getkeybyname("Enter"));
}

int gui_manager::value(control c) const {
    // An index that names no binding reads as nothing.
    const kjm_control* k = m_controls ? m_controls->getcontrol(m_controlindex[c]) : nullptr;
    return k ? k->getvalue() : 0;
}

bool gui_manager::isdown(control c) const { return value(c) != 0; }

gui_msgbox_interface* gui_manager::getmsgbox() const {
    gui_msgbox_interface* box = m_module->getmsgbox();
    return box ? box : const_cast<gui_window_msgbox*>(&m_ownmsgbox);
}

// ---- modality ----

bool gui_manager::nomodalbeside(gui_window* w) {
    for (gui_window* c : w->gettoplevel()->getchildren())
        if (c->ismodal() || c->hasmodalchild()) return false;
    return true;
}

bool gui_manager::isinputallowed(gui_window* w) {
    if (!w) return true;
    if (!nomodalbeside(w)) return false;
    gui_window* modal = m_module->getmodal();
    if (modal && w != modal && w->getparent() != modal) return w->getparent() && isinputallowed(w->getparent());
    return true;
}

bool gui_manager::inputtest(gui_window* w) {
    if (!w || !nomodalbeside(w)) return false;
    gui_window* modal = m_module->getmodal();
    gui_window* parent = w->getparent();
    return w == modal || parent == modal || (parent && isinputallowed(parent));
}

// ---- the input step ----

int gui_manager::process(int refresh) {
    if (refresh && m_controls) m_controls->refresh();
    if (m_desktop) m_desktop->updatetree();
    const int x = value(MOUSE_HORZ), y = value(MOUSE_VERT);
    m_mousex = x;
    m_mousey = y;

    // The idle counter: the tooltip shows once the mouse has rested long enough.
    m_tooltipshown = m_idle > tooltipdelay;
    if (m_tooltipshown) m_tooltip.setdirty(gui_repaintframes);
    if (std::abs(x - m_lastx) > stillpixels || std::abs(y - m_lasty) > stillpixels) {
        m_lastx = x;
        m_lasty = y;
        if (m_idle > tooltipdelay && m_desktop) m_desktop->setdirty(gui_repaintframes);
        m_idle = 0;
        if (m_tooltipshown) {
            m_tooltip.setdirty(gui_repaintframes);
            m_tooltip.setboxed(true);
        }
    } else {
        ++m_idle;
    }

    if (m_desktop) keys();
    const bool button = isdown(MOUSE_BUTTON1);
    gui_window* target = m_held ? m_module->getcaptured() : m_desktop ? m_desktop->getwindowat(x, y, 0) : nullptr;
    if (target) {
        // The module's captured slot follows the target through the step, so a target that
        // goes away in one of its own handlers is not called again.
        m_module->setcaptured(target);
        tooltipstep(target, x, y);
        droptooltipof(target);
        if (inputtest(target) && !button) {
            target->mouseover();
            target = m_module->getcaptured();
        }
        const uti_point local = target ? target->tolocal(x, y) : uti_point();
        if (target && button) {
            if (m_held)
                hold(target, local.x, local.y, x, y);
            else
                press(target, local.x, local.y, x, y);
        } else if (target) {
            release(target, local.x, local.y, x, y);
        }
        m_held = button;
        m_module->setcaptured(button ? target : nullptr);
    } else {
        m_tooltipshown = 0;
        droptooltipof(nullptr);
        // Held with nothing captured: the pressed window went away. The hold ends with the
        // button, so the next press starts afresh.
        if (m_held && !m_module->getcaptured()) m_held = button;
    }
    typedkey();
    if (gui_window* clicked = m_module->getclicktarget()) {
        m_module->setclicktarget(nullptr);
        clicked->click(m_clickx, m_clicky);
    }
    m_module->advanceframecounter();
    return 0;
}

void gui_manager::keys() {
    // Escape and Enter act once per press. With a modal window up only it is asked, so a
    // dialog under it cannot be answered past it; and Escape cancels that window as Enter
    // confirms it, even where the desktop itself would do nothing with Escape while a dialog
    // is up (the title screen's), which would leave a dialog that Enter answers and Escape
    // cannot leave.
    gui_window* modal = m_module->getmodal();
    gui_window* asked = modal ? modal : m_desktop.get();
    if (!isdown(ESCAPE_KEY)) {
        m_escapearmed = true;
    } else if (m_escapearmed) {
        m_escapearmed = false;
        asked->oncancel();
    }
    modal = m_module->getmodal();
    asked = modal ? modal : m_desktop.get();
    if (!asked) return;
    if (!isdown(ENTER_KEY)) {
        m_enterarmed = true;
    } else if (m_enterarmed) {
        m_enterarmed = false;
        asked->onok();
    }
}

void gui_manager::tooltipstep(gui_window* target, int x, int y) {
    if (target->gettype() == GUI_TYPE_FANCYBUTTON && m_idle >= 1 && m_idle < fancybuttondelay) {
        m_idle = fancybuttondelay;
        return;
    }
    if (m_idle != tooltipdelay) return;
    const uti_string tip = target->gettooltip();
    if (tip.getlength() == 0) {
        m_idle = 0;
        m_tooltipshown = 0;
        return;
    }
    m_module->settooltipowner(target);
    m_tooltip.settext(tip);
    m_tooltip.autosize();
    m_tooltip.moveto(x + tooltipoffset, y + tooltipoffset);
    if (m_display) keeptooltipinside(m_display->getscreenrect());
    m_tooltip.layout();
}

void gui_manager::keeptooltipinside(const uti_rect& screen) {
    // The box's pixels run from boxmargin before the text's rect to boxmargin past it, both
    // ends drawn; the screen's right and bottom edges are the first pixels off it. The box is
    // shifted left and up from the mouse until it ends on the screen, never past the left or
    // top edge: a text wider than the screen is cut short with an ellipsis instead.
    const int b = gui_window_labeltext::boxmargin;
    const int widest = screen.right - screen.left - 1 - 2 * b;
    spr_font* font = m_tooltip.getfont();
    if (font && m_tooltip.getwidth() > widest) {
        m_tooltip.settext(font->fit(m_tooltip.gettext().c_str(), std::max(0, widest)));
        m_tooltip.autosize();
    }
    const uti_rect r = m_tooltip.getrect();
    const int left = std::max(std::min(r.left, screen.right - 1 - b - m_tooltip.getwidth()), screen.left + b);
    const int top = std::max(std::min(r.top, screen.bottom - 1 - b - m_tooltip.getheight()), screen.top + b);
    m_tooltip.moveto(left, top);
}

void gui_manager::droptooltipof(gui_window* target) {
    // A tooltip belongs to the window it was made for. When another one is under the resting
    // mouse (its own went away, was hidden or covered), it goes, and that window's tooltip
    // waits for a rest of its own.
    if (m_idle < tooltipdelay || target == m_module->gettooltipowner()) return;
    if (m_tooltipshown && m_desktop) m_desktop->setdirty(gui_repaintframes);
    m_tooltipshown = 0;
    m_idle = 0;
    m_module->settooltipowner(nullptr);
}

void gui_manager::press(gui_window*& target, int lx, int ly, int x, int y) {
    if (!inputtest(target)) return;
    gui_window* root = m_desktop ? m_desktop.get() : target;
    if (!m_module->getkeepwindoworder()) {
        root->bringtofront(target);
    } else if (m_module->gettextboxpressed()) {
        root->bringtofront(target);
        m_module->settextboxpressed(false);
    }
    if (target->gettype() == GUI_TYPE_TEXTBOX) {
        root->bringtofront(target);
        if (m_input) m_input->setlastnewkey(0);
        m_module->settextboxpressed(true);
    }
    target->lbuttondown(lx, ly);
    m_dragx = lx;
    m_dragy = ly;
    target = m_module->getcaptured();
    m_framezone = target ? target->getframezone(x, y) : 0;
}

void gui_manager::hold(gui_window*& target, int lx, int ly, int x, int y) {
    if (!inputtest(target)) return;
    if (m_framezone != GUI_ZONE_NONE) {
        target->dragframe(x, y, m_framezone);
        target = m_module->getcaptured();
        return;
    }
    if (target->ismovable() && (lx != m_dragx || ly != m_dragy)) {
        const uti_rect before = target->getrect();
        target->mousemove(lx, ly);
        if (!(target = m_module->getcaptured())) return;
        const uti_rect after = target->getrect();
        if (after.left != before.left || after.top != before.top) {
            if (m_desktop) m_desktop->setdirty(gui_repaintframes);
        } else {
            target->invalidatewindow(gui_repaintframes);
        }
        m_dragx = lx;
        m_dragy = ly;
    }
    if (m_module->getdrag() || !target->candrag()) return;
    auto data = std::make_unique<gui_draganddropdata>();
    data->source = target;
    gui_draganddropdata* d = data.get();
    m_module->setdrag(std::move(data));
    // A refused drag leaves no data; the source may also have gone meanwhile.
    if (target->begindrag(d) != 0 || m_module->getdrag() != d) {
        if (m_module->getdrag() == d) m_module->takedrag().reset();
        target = m_module->getcaptured();
        return;
    }
    spr_sprite* cursor = m_module->getcursor();
    if (!d->picture.getsprite()) d->picture.setsprite(cursor);
    spr_sprite* picture = d->picture.getsprite();
    if (picture && cursor && (picture->getwidth() != cursor->getwidth() || picture->getheight() != cursor->getheight()))
        seterasersfor(picture, "mouse cursor drag and drop");
    target = m_module->getcaptured();
}

void gui_manager::release(gui_window*& target, int lx, int ly, int x, int y) {
    m_framezone = GUI_ZONE_NONE;
    if (m_module->getdrag()) drop(x, y);
    if (!m_held || !(target = m_module->getcaptured()) || !inputtest(target)) return;
    // Remembered before the handler runs: if the window goes, so does the click.
    m_module->setclicktarget(target);
    m_clickx = lx;
    m_clicky = ly;
    target->lbuttonup(lx, ly);
    if (!(target = m_module->getcaptured())) return;
    gui_window* parent = target->getparent();
    if (parent && parent->getdirty() < gui_repaintframes) parent->setdirty(gui_repaintframes);
}

void gui_manager::drop(int x, int y) {
    std::unique_ptr<gui_draganddropdata> data = m_module->takedrag();
    m_module->getcursorerasers().restoreall();
    spr_sprite* cursor = m_module->getcursor();
    spr_sprite* picture = data->picture.getsprite();
    if (cursor &&
        (!picture || picture->getwidth() != cursor->getwidth() || picture->getheight() != cursor->getheight()))
        seterasersfor(cursor, "mouse cursor 2");
    gui_window* at = m_desktop ? m_desktop->getwindowat(x, y, 0) : nullptr;
    if (!at) return;
    data->dropx = x;
    data->dropy = y;
    at->ondrop(data.get());
}

void gui_manager::seterasersfor(spr_sprite* sprite, const char* name) {
    m_module->getcursorerasers().createforsprite(gui_module::cursorerasercount, sprite, m_display, name);
}

void gui_manager::typedkey() {
    const gui_caretowner& focus = m_module->getcaret().owner;
    gui_window* owner = focus;
    if (!m_input || !owner || m_input->getlastnewkey() == 0) return;
    // A key is typed into the box that had the caret when the key went down, in the step of
    // that frame. Pressed before the box had it (on another screen, in a game, in the step
    // that gave it the caret), or not taken when it was new (a window over the box), it is
    // no one's: none is kept for later.
    const uint64_t read = m_input->getlastnewkeyread();
    if (read != m_input->getkeyreads() || read <= focus.since()) return;
    if (!nomodalbeside(owner->gettoplevel())) return;
    gui_window* modal = m_module->getmodal();
    gui_window* parent = owner->getparent();
    if (!(owner == modal || parent == modal || (parent && isinputallowed(parent)))) return;
    if (parent && (!parent->isfrontmost() || parent->getchildren().back() != owner)) return;
    const int key = m_input->getlastnewkey();
    m_input->setlastnewkey(0);
    owner->keypress(key);
    // The owner may have gone with the key.
    if ((owner = m_module->getcaret().owner) && (parent = owner->getparent()) && parent->getdirty() < gui_repaintframes)
        parent->setdirty(gui_repaintframes);
}

// ---- drawing ----

int gui_manager::render(int x, int y) {
    if (!m_desktop) return -2;
    if (m_display) m_display->getbackclipper().reset(1);
    m_module->getcursorerasers().restoreall();
    if (m_clearscreen && m_desktop->getdirty() > 0 && m_display) {
        const uti_rect& s = m_display->getscreenrect();
        m_display->solidrect(s.left, s.top, s.right - 1, s.bottom - 1, 0);
    }
    if (m_desktop->drawtree(x, y, m_desktoppaint) < 0) return -1;
    if (m_tooltipshown) m_tooltip.drawtree(x, y, 1);
    slides();
    if (gui_draganddropdata* d = m_module->getdrag()) {
        d->picture.draw(m_mousex, m_mousey, -1, true, &m_module->getcursorerasers());
    } else if (m_desktop) {
        if (gui_window* under = m_desktop->getwindowat(m_mousex, m_mousey, 0)) under->updatecursor(m_mousex, m_mousey);
    }
    m_module->getcaret().tick();
    return 0;
}

void gui_manager::slides() {
    using step = void (gui_slide::*)();
    for (step s : {&gui_slide::sliderestore, &gui_slide::slideadvance, &gui_slide::slidesave, &gui_slide::slidedraw}) {
        // A slide that ends leaves the list; a copy keeps the pass whole.
        const std::vector<gui_window*> sliding = m_module->getsliding();
        for (gui_window* w : sliding) {
            const auto& now = m_module->getsliding();
            if (std::find(now.begin(), now.end(), w) == now.end()) continue;
            if (auto* slide = dynamic_cast<gui_slide*>(w)) (slide->*s)();
        }
    }
}

// ---- desktops and message boxes ----

int gui_manager::setdesktop(std::unique_ptr<gui_window> window) {
    if (gui_window* old = m_desktop.get()) {
        // Windows of the old screen that outlive it (members of a state) stop being modal,
        // captured or the caret's owner.
        gui_module& m = *m_module;
        if (m.getmodal() && old->isancestorof(m.getmodal())) m.setmodal(nullptr);
        if (m.getcaptured() && old->isancestorof(m.getcaptured())) m.setcaptured(nullptr);
        if (m.getclicktarget() && old->isancestorof(m.getclicktarget())) m.setclicktarget(nullptr);
        if (m.getcaret().owner && old->isancestorof(m.getcaret().owner)) m.getcaret().owner = nullptr;
    }
    // A button held across the change stays held, with nothing captured: the new screen sees
    // neither its release nor a press it never had.
    m_module->takedrag().reset();
    m_desktop = std::move(window);
    m_tooltipshown = 0;
    m_module->settooltipowner(nullptr);
    return 0;
}

int gui_manager::removewindow(gui_window* w) {
    if (!m_desktop) return -1;
    m_desktop->removechild(w);
    return 0;
}

int gui_manager::opendialog(gui_window& dialog, bool modal, gui_window* parent) {
    if (dialog.getpackproblem().getlength() > 0) {
        uti_log(3, "\ngui_manager::opendialog: %s does not load (%s); the window is not opened.",
                dialog.getpackname().c_str(), dialog.getpackproblem().c_str());
        if (m_refusal) {
            m_refusal(dialog);
        } else {
            uti_string text;
            text.format("%s does not load (%s), so this window cannot be shown.", dialog.getpackname().c_str(),
                        dialog.getpackproblem().c_str());
            messagebox(text, 0);
        }
        return -1;
    }
    if (!parent) parent = m_desktop.get();
    if (!parent) return -1;
    parent->addchild(&dialog);
    if (!dialog.getfont()) dialog.setfont(nullptr);
    parent->setdirty(gui_repaintframes);
    parent->bringtofront(&dialog);
    if (modal) m_module->setmodal(&dialog);
    dialog.setdirty(gui_repaintframes);
    if (dialog.getpackname().getlength() > 0)
        uti_log(6, "\ngui_manager::opendialog: %s is up.", dialog.getpackname().c_str());
    return 0;
}

int gui_manager::messagebox(const uti_string& text, int style) {
    gui_msgbox_interface* box = getmsgbox();
    gui_window* window = dynamic_cast<gui_window*>(box);
    if (!window || !m_desktop || !m_runframe) {
        uti_log(3, "\ngui_manager::messagebox: no message box can be shown: %s", text.c_str());
        return -1;
    }
    if (!window->getfont()) window->setfont(nullptr);
    gui_module::inputplace before{m_module->getmodal(), m_module->getcaret().owner};
    m_module->keep(&before);
    m_desktop->addchild(window);
    m_desktop->setdirty(gui_repaintframes);
    m_desktop->bringtofront(window);
    box->setresult(0);
    box->show(text, style);
    ++m_msgboxdepth;
    if (m_states) m_states->hold();
    // The box is looked up again each frame: a handler may have replaced or deleted it, or
    // taken it off the screen, and a box no one can see is never answered.
    int result = 0;
    while (getmsgbox() == box && m_desktop && window->getroot() == m_desktop.get() && (result = box->getresult()) == 0)
        if (!m_runframe()) break;
    if (m_states) m_states->release();
    --m_msgboxdepth;
    const bool ours = getmsgbox() == box;
    if (ours && window->getparent()) window->getparent()->removechild(window);
    m_module->unkeep(&before);
    giveback(before, ours ? window : nullptr);
    return result;
}

void gui_manager::giveback(const gui_module::inputplace& before, const gui_window* box) {
    // The keys and the mouse go back to the window that had them, so that Escape and Enter
    // answer the dialog the box came over. Not when the box's frames put up another modal
    // window, nor to a window that left the screen meanwhile.
    gui_window* modal = m_module->getmodal();
    if (modal && modal != box && modal != before.modal) return;
    const auto onscreen = [this, box](gui_window* w) {
        return w && w != box && m_desktop && w->getroot() == m_desktop.get();
    };
    m_module->setmodal(onscreen(before.modal) ? before.modal : nullptr);
    if (onscreen(before.caretowner)) m_module->getcaret().owner = before.caretowner;
}

int gui_settintsprite(spr_sprite* sprite, uint32_t colour, float percent) {
    gui_module* m = gui_module::get();
    if (!m) return 0;
    spr_manager* sprites = m->getsprites();
    spr_sprite* tint = sprite && sprites ? sprites->newsprite() : nullptr;
    if (tint) {
        tint->copy(*sprite);
        tint->tint(colour, percent);
    }
    m->settint(tint);
    return 0;
}
