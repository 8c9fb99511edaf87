/*
 * Turns a numeric type id into a new window of the matching class. The caller learns the id only
 * at run time and works with the result as a plain gui_window, which it owns through the returned
 * pointer. Nothing is kept between calls. A window leaves here with only its class's defaults, so
 * its size, text and children are still to be loaded or set. The frame is the exception and gets
 * further settings first.
 */
#include "gui/gui_createwindow.h"

#include "gui/gui_fancybutton.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyscrollbar_horz.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_fancyslider_horz.h"
#include "gui/gui_fancyslider_vert.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_button.h"
#include "gui/gui_window_desktop.h"
#include "gui/gui_window_frame.h"
#include "gui/gui_window_invisible.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_labeltext.h"
#include "gui/gui_window_msgbox.h"
#include "gui/gui_window_notitle.h"
#include "gui/gui_window_progbar.h"
#include "gui/gui_window_textbox.h"

namespace {

// The margins and the movable flag are set on the concrete frame type, before the pointer is
// converted to the base class on return.
std::unique_ptr<gui_window> makeframe() {
    auto w = std::make_unique<gui_window_frame>();
    const int m = gui_window_frame::factorymargin;
    w->setmargins(m, m, m, m);
    // Fixed in place until the caller sets the flag again.
    w->setmovable(false);
    return w;
}

} // namespace

// A further type needs its own case here and its header included above, because make_unique must
// see the whole class.
std::unique_ptr<gui_window> gui_createwindow(int type) {
    switch (type) {
    case GUI_TYPE_LABELTEXT: return std::make_unique<gui_window_labeltext>();
    case GUI_TYPE_LABELICON: return std::make_unique<gui_window_labelicon>();
    case GUI_TYPE_FRAME: return makeframe();
    case GUI_TYPE_FANCYLISTBOX: return std::make_unique<gui_fancylistbox>();
    case GUI_TYPE_FANCYICONLIST: return std::make_unique<gui_fancyiconlist>();
    case GUI_TYPE_FANCYSCROLLBAR_HORZ: return std::make_unique<gui_fancyscrollbar_horz>();
    case GUI_TYPE_FANCYSCROLLBAR_VERT: return std::make_unique<gui_fancyscrollbar_vert>();
    case GUI_TYPE_FANCYSLIDER_HORZ: return std::make_unique<gui_fancyslider_horz>();
    case GUI_TYPE_FANCYSLIDER_VERT: return std::make_unique<gui_fancyslider_vert>();
    case GUI_TYPE_BUTTON: return std::make_unique<gui_window_button>();
    case GUI_TYPE_FANCYBUTTON: return std::make_unique<gui_fancybutton>();
    case GUI_TYPE_FANCYCHECKBOX: return std::make_unique<gui_fancycheckbox>();
    case GUI_TYPE_PROGBAR: return std::make_unique<gui_window_progbar>();
    case GUI_TYPE_TEXTBOX: return std::make_unique<gui_window_textbox>();
    case GUI_TYPE_WINDOW: return std::make_unique<gui_window>();
    case GUI_TYPE_INVISIBLE: return std::make_unique<gui_window_invisible>();
    case GUI_TYPE_FANCYWINDOW: return std::make_unique<gui_fancywindow>();
    case GUI_TYPE_DESKTOP: return std::make_unique<gui_window_desktop>();
    case GUI_TYPE_NOTITLE: return std::make_unique<gui_window_notitle>();
    case GUI_TYPE_MSGBOX: return std::make_unique<gui_window_msgbox>();
    // Callers must test for null before using the result, since an id read from data may match no
    // case.
    default: return nullptr;
    }
}
