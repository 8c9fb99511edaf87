/*
 * Ties two sliders to the volumes in the configuration. show() copies the stored volumes into the
 * sliders, oncommand() takes a moved slider's position back into the configuration and asks
 * m_saves to save it, and update() gives m_saves its turn before the base class. m_saves follows
 * the window through its life: opened() when it goes up, save() on a move, closing() just before
 * OK takes it down.
 */
#include "frontend/title_mussoundwin.h"

#include "frontend/app_config.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancyslider.h"
#include "gui/gui_types.h"

namespace {

const char* const musicslider = "IDC_CDVOL";
const char* const effectsslider = "IDC_SFXVOL";

// The named child when it is a slider.
gui_fancyslider* sliderof(gui_window& w, const char* name) {
    gui_window* c = w.getchild(name);
    // The type is asked before the cast, since static_cast checks nothing; a missing child counts
    // as type 0.
    const int type = c ? c->gettype() : 0;
    return type == GUI_TYPE_FANCYSLIDER_HORZ || type == GUI_TYPE_FANCYSLIDER_VERT ? static_cast<gui_fancyslider*>(c)
                                                                                  : nullptr;
}

} // namespace

int title_mussoundwin::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_mussoundwin");
}

int title_mussoundwin::show() {
    if (const int rc = title_opendialog(*this, false); rc < 0) return rc;
    m_saves.opened();
    if (gui_fancyslider* music = sliderof(*this, musicslider)) {
        music->setrange(0, app_config::maxvolume);
        music->setposition(m_config.musicvolume);
    }
    if (gui_fancyslider* effects = sliderof(*this, effectsslider)) {
        effects->setrange(0, app_config::maxvolume);
        effects->setposition(m_config.sfxvolume);
    }
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

int title_mussoundwin::oncommand(gui_window* sender, int, int) {
    if (!sender) return 0;
    const uti_string& id = sender->getidname();
    // The name picks the branch and sliderof() the control, so a child of that name that is no
    // slider changes nothing.
    if (gui_fancyslider* music = id.comparenocase(musicslider) == 0 ? sliderof(*this, musicslider) : nullptr) {
        m_config.setmusicvolume(music->getposition());
        m_saves.save();
    } else if (gui_fancyslider* effects =
                   id.comparenocase(effectsslider) == 0 ? sliderof(*this, effectsslider) : nullptr) {
        m_config.setsfxvolume(effects->getposition());
        m_saves.save();
    } else if (id.comparenocase("IDC_OK") == 0) {
        m_saves.closing("title_mussoundwin");
        title_removedialog(*this);
    }
    return 0;
}

int title_mussoundwin::update() {
    m_saves.update("title_mussoundwin");
    return gui_fancywindow::update();
}
