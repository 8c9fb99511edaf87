#include "gui/kjm_bindkeydlg.h"

#include "engine/fio/fio_file.h"
#include "engine/kjm/kjm_control.h"
#include "engine/kjm/kjm_keynames.h"
#include "engine/kjm/kjm_manager.h"
#include "gui/gui_manager.h"

namespace {

constexpr uint8_t down = 0x80;
constexpr int keycount = 256;
constexpr int joystickbuttons = 32;

void bind(kjm_control& target, int devicetype, int deviceindex, int code) {
    target.setdevicetype(devicetype);
    target.setdeviceindex(deviceindex);
    target.setsubtype(KJM_BUTTON);
    target.setcode(code);
}

} // namespace

kjm_bindkeydlg::kjm_bindkeydlg() = default;

kjm_bindkeydlg::~kjm_bindkeydlg() = default;

int kjm_bindkeydlg::show(gui_manager* gui, kjm_manager* input, kjm_control* target, gui_window* parent,
                         const uti_string& pack, const uti_string& windowfile) {
    // A dialog without a binding would wait for nothing and could not even be cancelled.
    gui_window* desktop = gui ? gui->getdesktop() : nullptr;
    if (!target || !desktop || !input) return -1;
    m_notify = parent;
    m_input = input;
    if (!m_loaded) load(pack, windowfile);

    // The binding is set last: the slide's snapshot paints the dialog, and that painting must
    // not take the input already.
    m_target = nullptr;
    if (gui->opendialog(*this) < 0) return -1;
    startanimation(GUI_SLIDE_IN_ANY);
    m_target = target;
    return 0;
}

void kjm_bindkeydlg::load(const uti_string& pack, const uti_string& windowfile) {
    fio_file archive(pack);
    init();
    getimages().createsprites(false);
    getsecondimages().createsprites(false);
    // A file that does not load is told when the dialog would open.
    loadpack(windowfile, &archive);
    center();
    m_loaded = 1;
}

int kjm_bindkeydlg::postdraw() {
    if (!m_target || !m_input) return 0;
    if (m_input->getkeystate(kjm_getkeybyname("Escape (ESC)")) & down) {
        close();
        return 0;
    }
    kjm_control& target = *m_target;
    // Both kinds are tested, so that of several inputs the last one tested stays. The mouse is
    // left alone: a stray click must not bind an action to it.
    bool found = takekeys(target);
    found = takejoysticks(target) || found;
    if (found) close();
    return 0;
}

bool kjm_bindkeydlg::takekeys(kjm_control& target) {
    bool found = false;
    for (int code = 0; code < keycount; ++code)
        if (m_input->getkeystate(code) & down) {
            bind(target, KJM_KEYBOARD, 0, code);
            found = true;
        }
    return found;
}

bool kjm_bindkeydlg::takejoysticks(kjm_control& target) {
    bool found = false;
    for (int slot = 0; slot < kjm_manager::maxjoysticks; ++slot) {
        const kjm_joystick* j = m_input->getjoystick(slot);
        if (!j || !j->initialised) continue;
        const struct {
            bool on;
            int code;
        } directions[] = {
            {j->x < 0, KJM_JOYLEFT},
            {j->x > 0, KJM_JOYRIGHT},
            {j->y < 0, KJM_JOYUP},
            {j->y > 0, KJM_JOYDOWN},
        };
        for (const auto& d : directions)
            if (d.on) {
                bind(target, KJM_JOYSTICK, slot, d.code);
                found = true;
            }
        for (int b = 0; b < joystickbuttons; ++b)
            if (j->buttons[b] & down) {
                bind(target, KJM_JOYSTICK, slot, b);
                found = true;
            }
    }
    return found;
}

void kjm_bindkeydlg::close() {
    m_target = nullptr;
    // The window it was added to: the desktop, unless that has been replaced meanwhile.
    if (m_parent) m_parent->removechild(this);
    // Said once, however many inputs were taken.
    if (m_notify) m_notify->oncommand(this, GUI_CMD_CHILDFINISHED, 0);
}
