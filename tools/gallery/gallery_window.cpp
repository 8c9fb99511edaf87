/*
 * Loads a window tree from the title archive, looks its controls up by name and answers their
 * notifications with text on the window itself. open() does the set-up and must succeed before
 * anything else is used, since the handlers dereference the control pointers unchecked. After that
 * oncommand() is the one entry: it picks a handler by code and sender, and most handlers end in
 * status(), which writes the status line and asks for a repaint. The key-binding dialog answers
 * later, through the same entry.
 */
#include "tools/gallery/gallery_window.h"

#include "engine/cns/cns_console.h"
#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "game/game_ballkind.h"
#include "game/game_powerupnames.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_progbar.h"
#include "gui/gui_window_textbox.h"
#include "tools/mkdata/theme/palette.h"

const char* const gallery_window::packname = "gallery.sre";

namespace {

// The horizontal slider and the progress bar share sliderrange, so a position of 40 is passed on
// as the value 40 without scaling.
constexpr int sliderrange = 100, levelrange = 10, scrollrange = 20;
// The icon list's cells hold a ball with a pixel around it.
constexpr int iconcell = 34;
constexpr int idcolumn = 136, kindcolumn = 112;
constexpr const char* skinfile = "default.skn";

void themecolours(gui_colorset& c) {
    c.set(GUI_COLOR_BORDER, theme::panel_light.word());
    c.set(GUI_COLOR_TITLE, theme::panel_dark.word());
    c.set(GUI_COLOR_BODY, theme::panel.word());
    c.set(GUI_COLOR_FACE, theme::panel.word());
    c.set(GUI_COLOR_DARK, theme::panel_dark.word());
    c.set(GUI_COLOR_LIGHT, theme::panel_light.word());
}

// The window system's own message box in the theme's colours. Showing it resets its controls,
// so they are coloured after that.
class themedmsgbox : public gui_window_msgbox {
public:
    int show(const uti_string& text, int style) override {
        gui_window_msgbox::show(text, style);
        // Its title strip shows the window's text, which the box leaves empty.
        settext("A message box");
        // Both colour sets are written for the box and its button, so a change of focus does not
        // bring the old colours back. The casts give the list one pointer type.
        for (gui_window* w : {static_cast<gui_window*>(this), static_cast<gui_window*>(&okbutton())}) {
            themecolours(w->getactivecolors());
            themecolours(w->getinactivecolors());
        }
        return 0;
    }
};

} // namespace

// The four pointers are borrowed. The message box is built here, but the manager hears of it only
// at the end of a successful open().
gallery_window::gallery_window(gui_manager* gui, kjm_manager* input, spr_manager* sprites, cns_console* console)
    : m_gui(gui), m_input(input), m_sprites(sprites), m_console(console), m_msgbox(std::make_unique<themedmsgbox>()) {}

// The manager holds a bare pointer to a box that dies with this window, so it must let go first.
// The comparison leaves alone a box that somebody else has set since.
gallery_window::~gallery_window() {
    // The manager shows its own box again.
    if (m_gui && m_gui->getmsgbox() == m_msgbox.get()) m_gui->setmsgbox(nullptr);
}

// A control that is missing and one of another type both come out as null from the cast. The
// reason is written only while it is still empty, so the first failure is the one reported.
template <typename T>
T* gallery_window::find(const char* name, std::string& why) {
    T* w = dynamic_cast<T*>(getchild(name));
    if (!w && why.empty()) why = std::string(packname) + " has no control " + name + " of the kind the gallery needs";
    return w;
}

// The caller must pass an empty reason: find() writes into it only then, and the check after the
// look-ups takes any text for a failure.
int gallery_window::open(std::string& why) {
    init();
    fio_file pack((std::string("title.brx|") + packname).c_str());
    if (const int rc = loadtree(&pack); rc != 0) {
        why = std::string("title.brx|") + packname + " does not load (" + std::to_string(rc) + ")";
        return -1;
    }
    m_message = find<gui_window>("IDC_MESSAGE", why);
    m_slide = find<gui_window>("IDC_SLIDE", why);
    m_bind = find<gui_window>("IDC_BIND", why);
    m_quit = find<gui_window>("IDC_CANCEL", why);
    m_slidewin = find<gui_fancywindow>("IDC_SLIDEWIN", why);
    m_sound = find<gui_fancycheckbox>("IDC_SOUND", why);
    m_music = find<gui_fancycheckbox>("IDC_MUSIC", why);
    m_hslider = find<gui_fancyslider>("IDC_HSLIDER", why);
    m_vslider = find<gui_fancyslider>("IDC_VSLIDER", why);
    m_hscroll = find<gui_fancyscrollbar>("IDC_HSCROLL", why);
    m_vscroll = find<gui_fancyscrollbar>("IDC_VSCROLL", why);
    m_progress = find<gui_window_progbar>("IDC_PROGRESS", why);
    m_checked = find<gui_window>("IDC_CHECKED", why);
    m_level = find<gui_window>("IDC_LEVEL", why);
    m_scrolled = find<gui_window>("IDC_SCROLLED", why);
    m_status = find<gui_window>("IDC_STATUS", why);
    m_list = find<gui_fancylistbox>("IDC_LISTBOX", why);
    m_icons = find<gui_fancyiconlist>("IDC_ICONLIST", why);
    m_textbox = find<gui_window_textbox>("IDC_TEXTBOX", why);
    // One check covers all the look-ups above; the lines below rely on it when they dereference
    // the controls.
    if (!why.empty()) return -1;

    m_hslider->setrange(0, sliderrange);
    m_progress->setrange(0, sliderrange);
    m_vslider->setrange(0, levelrange);
    for (gui_fancyscrollbar* bar : {m_hscroll, m_vscroll}) bar->getslider()->setrange(0, scrollrange);
    m_slidewin->setcaptionshown(true);
    m_slidewin->setcaptionoffset(uti_point(theme::dialog_margin, theme::dialog_margin));
    // The list is filled while the sliding window is still a child, so that window gets a row as
    // well.
    filllist();
    fillicons();
    m_textbox->autosize();
    // Handing the box over last means that an open() that fails leaves the manager's box as it
    // was.
    if (m_gui) m_gui->setmsgbox(m_msgbox.get());
    setdirty(gui_repaintframes);
    return 0;
}

int gallery_window::oncommand(gui_window* sender, int code, int) {
    // The dialog is a member and not a control of the pack, so its end is recognised by its
    // address together with the code.
    if (sender == &m_bindkey && code == GUI_CMD_CHILDFINISHED) {
        bound();
    } else if (code == GUI_CMD_CLICK) {
        if (sender == m_message) {
            status("The message box waits for its OK.");
            // The waiting text is set before the call because messagebox() comes back only with
            // the answer, which then replaces it. Without a GUI manager the answer reads -1.
            uti_string said;
            said.format("The message box answered %d.",
                        m_gui ? m_gui->messagebox("A message from the window system's own box.", 0) : -1);
            status(said);
        } else if (sender == m_slide) {
            slide();
        } else if (sender == m_bind) {
            // The copy must be taken before show(), which receives a pointer to m_binding and may
            // change it; bound() compares the two afterwards.
            m_before = m_binding;
            if (m_bindkey.show(m_gui, m_input, &m_binding, this, "title.brx", "bind.sre") == 0)
                status("The key-binding dialog waits for an input.");
        } else if (sender == m_quit) {
            // Quitting is only a request on the console, so this handler still returns normally.
            if (m_console) m_console->setquitrequested(true);
        } else if (sender == m_sound || sender == m_music) {
            checked();
        }
    } else if (code == GUI_CMD_MOVED) {
        slid(sender);
    } else if (code == GUI_CMD_SELCHANGED) {
        chose(sender);
    } else if (code == GUI_CMD_TEXTCHANGED && sender == m_textbox) {
        typed();
    }
    return 0;
}

void gallery_window::slide() {
    // Out while it rests on the screen; in again once it has gone (or while it is leaving).
    if (m_slidewin->getparent() == this && !m_slidewin->isslidingout()) {
        // A first click finds the window resting as a child and sends it out. A second click
        // during that slide fails the test above and goes on to bring it back in.
        m_slidewin->startanimation(GUI_SLIDE_OUT_ANY);
        status("The window slides out.");
        return;
    }
    addchild(m_slidewin);
    // Keys reach a text box only while it is the last of its window's children.
    bringtofront(m_textbox);
    m_slidewin->startanimation(GUI_SLIDE_IN_ANY);
    status("The window slides in.");
}

void gallery_window::bound() {
    const kjm_control& b = m_binding;
    // All four parts must match for the binding to count as kept, so choosing the same key again
    // reads "Still bound to", just as leaving the dialog does.
    const bool kept = b.getdevicetype() == m_before.getdevicetype() &&
                      b.getdeviceindex() == m_before.getdeviceindex() && b.getsubtype() == m_before.getsubtype() &&
                      b.getcode() == m_before.getcode();
    uti_string text;
    text.format("%s %s.", kept ? "Still bound to" : "Bound to", b.getdescription(m_input).c_str());
    status(text);
}

void gallery_window::checked() {
    // Only state 1 counts as on; any other value is treated as off.
    const bool sound = m_sound->getstate() == 1, music = m_music->getstate() == 1;
    m_checked->settext(sound && music ? "Both are on."
                       : sound        ? "Sound is on."
                       : music        ? "Music is on."
                                      : "Neither is on.");
    setdirty(gui_repaintframes);
}

// The horizontal slider drives the progress bar and writes no text. The two scroll bars share a
// branch because their label shows both positions, as in "Across 5 of 20, down 0 of 20.",
// whichever one moved.
void gallery_window::slid(gui_window* sender) {
    uti_string text;
    if (sender == m_hslider) {
        m_progress->setvalue(m_hslider->getposition());
    } else if (sender == m_vslider) {
        text.format("The upright slider stands at %d.", m_vslider->getposition());
        m_level->settext(text);
    } else if (sender == m_hscroll || sender == m_vscroll) {
        text.format("Across %d of %d, down %d of %d.", m_hscroll->getslider()->getposition(), scrollrange,
                    m_vscroll->getslider()->getposition(), scrollrange);
        m_scrolled->settext(text);
    }
    setdirty(gui_repaintframes);
}

void gallery_window::filllist() {
    m_list->addcolumn("Control", idcolumn);
    m_list->addcolumn("Kind", kindcolumn);
    // Rows follow the order of the window's direct children, and a child for which no row could be
    // made is left out.
    for (gui_window* c : getchildren())
        if (gui_listbox_item* row = m_list->additem(c->getidname())) row->setcolumntext(1, c->gettypename());
    m_list->layout();
}

void gallery_window::fillicons() {
    m_icons->setcellsize(iconcell, iconcell);
    // The order counts: the images are initialised only with a sprite manager, and the skin is
    // loaded only after that gave 0. If any step fails no icon is added, but the empty list is
    // still laid out.
    if (m_sprites && m_balls.init(m_sprites) == 0 && m_balls.loadfromskin(skinfile) == 0) {
        // A missing sprite is skipped for the icon list and for m_iconkinds alike. That keeps
        // entry i of the one describing icon i of the other, which chose() depends on.
        const auto add = [this](int kind, spr_sprite* s) {
            if (!s) return;
            s->setdrawmode(DRAWMODE_CENTER);
            m_icons->addicon(s);
            m_iconkinds.push_back(kind);
        };
        for (int kind = game_ballkind_firstcolour; kind <= game_ballkind_lastcolour; ++kind)
            add(kind, m_balls.gettriple(kind)->normal);
        // As the shop shows them: the wildcard and the blocker in the balls' own pictures.
        for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_lastpowerup; ++kind)
            add(kind, m_balls.getimage(kind));
    }
    m_icons->layout();
}

void gallery_window::chose(gui_window* sender) {
    uti_string text;
    if (sender == m_list) {
        const gui_listbox_item* row = m_list->getselecteditem();
        if (!row) return;
        text.format("%s is a %s.", row->getcolumntext(0).c_str(), row->getcolumntext(1).c_str());
    } else if (sender == m_icons) {
        const int i = m_icons->getselection();
        // A negative selection or one past the recorded kinds is ignored, and the status line
        // keeps its last text.
        if (i < 0 || i >= int(m_iconkinds.size())) return;
        const int kind = m_iconkinds[size_t(i)];
        // Colours and powerups share one range of kind numbers, so the kind decides the wording.
        // Icons are counted from 1 for the reader: index 0 shows as "Icon 1".
        if (game_iscolour(kind))
            text.format("Icon %d: a ball of colour %d.", i + 1, kind);
        else
            text.format("Icon %d: %s, %s.", i + 1, game_powerupname(kind), game_powerupdescription(kind));
    } else {
        return;
    }
    status(text);
}

void gallery_window::typed() {
    uti_string text;
    text.format("The text box holds \"%s\".", m_textbox->gettext().c_str());
    status(text);
}

// The repaint request belongs here so that the handlers which only report need none of their own.
void gallery_window::status(const uti_string& text) {
    m_status->settext(text);
    setdirty(gui_repaintframes);
}
