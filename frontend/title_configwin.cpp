/*
 * Copies the display settings between m_config and the dialog's controls. refresh loads the stored
 * settings and fills the lists, a click on a driver refills the modes and 3D devices that depend
 * on it, and OK has store write the choices back and save them. The user data of each row holds
 * its index in the driver array or in the selected driver's mode or device array, and selections
 * are resolved through it, not through the row number.
 */
#include "frontend/title_configwin.h"

#include <cstring>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/app_config.h"
#include "frontend/app_displaymodes.h"
#include "frontend/app_msgbox.h"
#include "frontend/title_dialogs.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_manager.h"
#include "gui/gui_types.h"

namespace {

const char* const driverlist = "IDC_2DLIST";
const char* const modelist = "IDC_LIST";
const char* const devicelist = "IDC_3DLIST";
const char* const fullscreencheck = "IDC_CHECK";
const char* const detailcheck = "IDC_HIGHDETAILCHECK";

bool configwinnamed(const gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// The length comes from b, so a must point to at least that many bytes.
bool sameguid(const uint8_t* a, const plat::VideoGuid& b) { return std::memcmp(a, b.data(), b.size()) == 0; }

// The row, when its user data names an element of a list of that size.
int rowindex(const gui_listbox_item* row, size_t size) {
    const int i = row ? row->getuserdata() : -1;
    return i >= 0 && size_t(i) < size ? i : -1;
}

} // namespace

int title_configwin::init() {
    gui_fancywindow::init();
    return title_loaddialog(*this, windowfile, "title_configwin");
}

// A list set in m_drivers takes precedence over the display manager's own; null when there is
// neither.
const vga_displaydriverarray* title_configwin::getdrivers() const {
    if (m_drivers) return m_drivers;
    vga_manager* vga = getdisplay();
    return vga ? &vga->getdrivers() : nullptr;
}

gui_fancylistbox* title_configwin::list(const char* name) const {
    return dynamic_cast<gui_fancylistbox*>(getchild(name));
}

// A missing check box reads as not ticked, so store would save that option as off.
bool title_configwin::checked(const char* name) const {
    auto* box = dynamic_cast<gui_fancycheckbox*>(getchild(name));
    return box && box->getstate() == 1;
}

void title_configwin::setchecked(const char* name, bool on) {
    auto* box = dynamic_cast<gui_fancycheckbox*>(getchild(name));
    if (!box) return;
    box->setstate(on ? 1 : 0);
    box->layout();
}

// The result points into the driver array and is good only as long as that array is unchanged.
// Null covers a missing list, no selected row and a row whose index is out of range.
const vga_displaydriver* title_configwin::selecteddriver() const {
    const vga_displaydriverarray* drivers = getdrivers();
    gui_fancylistbox* rows = list(driverlist);
    if (!drivers || !rows) return nullptr;
    const int i = rowindex(rows->getselecteditem(), drivers->size());
    return i < 0 ? nullptr : &(*drivers)[size_t(i)];
}

void title_configwin::refresh() {
    // Must come before fill, which picks the selected rows by comparing them with m_config.
    m_config.loaddisplay();
    fill(true);
    // A run that "/WINDOW" put in a window shows the box as the player sees the game, so it
    // is never ticked over a window; OK stores what it shows.
    const app_application* app = app_application::get();
    const bool forced = app && app->iswindowforced();
    setchecked(fullscreencheck, m_config.fullscreen && !forced);
    // Only level 1 ticks the box; store writes back 1 or 0, so any other level becomes 0 on OK.
    setchecked(detailcheck, m_config.detaillevel == 1);
}

// With rebuilddrivers false the driver rows stay as they are, because rebuilding them would
// replace the player's new selection with the stored driver. The mode and device lists are rebuilt
// either way.
void title_configwin::fill(bool rebuilddrivers) {
    const vga_displaydriverarray* drivers = getdrivers();
    gui_fancylistbox* driverrows = list(driverlist);
    if (rebuilddrivers && driverrows) {
        driverrows->clear();
        for (size_t i = 0; drivers && i < drivers->size(); ++i) {
            const vga_displaydriver& d = (*drivers)[i];
            uti_string text;
            text.format("%s (%s)", d.name.c_str(), d.description.c_str());
            if (gui_listbox_item* row = driverrows->additem(text)) row->setuserdata(int(i));
        }
        // The first row comes selected; only the stored driver's row may be.
        driverrows->clearselection();
        // Goes over the rows, not the drivers, since a driver whose row could not be added has
        // none to select. If no row matches the stored driver, none is selected and the two lists
        // below stay empty.
        for (int r = 0; drivers && r < driverrows->getitemcount(); ++r) {
            const int i = rowindex(driverrows->getitem(r), drivers->size());
            if (i >= 0 && sameguid((*drivers)[size_t(i)].guid, m_config.ddriverguid)) {
                driverrows->selectitem(r);
                break;
            }
        }
        driverrows->layout();
    }
    const vga_displaydriver* driver = selecteddriver();
    gui_fancylistbox* moderows = list(modelist);
    gui_fancylistbox* devicerows = list(devicelist);
    // Cleared before the driver is tested, so that no modes or devices of a former driver remain
    // when none is selected.
    if (moderows) moderows->clear();
    if (devicerows) devicerows->clear();
    if (driver && moderows) {
        // The stored mode is looked for under whichever driver is selected, so switching drivers
        // marks the same size and depth again if the new driver offers it.
        const vga_displaymode stored{m_config.screenwidth, m_config.screenheight, m_config.colordepth};
        int select = -1;
        for (size_t i = 0; i < driver->modes.size(); ++i) {
            const vga_displaymode& m = driver->modes[i];
            // Skipped modes make row numbers and mode indexes differ: if mode 0 is left out, mode
            // 1 stands in row 0 with user data 1.
            if (!app_isgamemode(m)) continue;
            uti_string text;
            text.format("%d x %d x %d", m.width, m.height, m.bpp);
            gui_listbox_item* row = moderows->additem(text);
            if (!row) continue;
            row->setuserdata(int(i));
            if (m.width == stored.width && m.height == stored.height && m.bpp == stored.bpp)
                select = moderows->getitemcount() - 1;
        }
        // Removes any selection that came with adding the rows, which could pass for the stored
        // mode when that is not in the list.
        moderows->clearselection();
        moderows->selectitem(select);
        if (select >= 0) moderows->ensurevisible(select);
    }
    if (driver && devicerows) {
        int select = -1;
        for (size_t i = 0; i < driver->devices.size(); ++i) {
            const vga_3ddevice& d = driver->devices[i];
            uti_string text;
            text.format("%s (%s)", d.name.c_str(), d.description.c_str());
            gui_listbox_item* row = devicerows->additem(text);
            if (!row) continue;
            row->setuserdata(int(i));
            // The first device with the stored identifier wins; later duplicates are ignored.
            if (select < 0 && sameguid(d.guid, m_config.d3ddeviceguid)) select = devicerows->getitemcount() - 1;
        }
        devicerows->clearselection();
        devicerows->selectitem(select);
    }
    for (gui_fancylistbox* rows : {moderows, devicerows})
        if (rows) {
            rows->layout();
            rows->setdirty(gui_repaintframes);
        }
}

void title_configwin::store() {
    const vga_displaydriver* driver = selecteddriver();
    gui_fancylistbox* moderows = list(modelist);
    // Gives -1 for a missing driver as well as a missing mode, so past the check below driver is
    // not null and the index is valid.
    const int mode = driver && moderows ? rowindex(moderows->getselecteditem(), driver->modes.size()) : -1;
    if (mode < 0) {
        uti_log(6, "\ntitle_configwin: no driver or no mode chosen; nothing is stored.");
        return;
    }
    // From here on m_config is changed in memory, even if the save at the end fails; the player is
    // then told that the settings will not last.
    std::memcpy(m_config.ddriverguid.data(), driver->guid, m_config.ddriverguid.size());
    const vga_displaymode& m = driver->modes[size_t(mode)];
    m_config.screenwidth = m.width;
    m_config.screenheight = m.height;
    m_config.colordepth = m.bpp;
    m_config.fullscreen = checked(fullscreencheck);
    m_config.detaillevel = checked(detailcheck) ? 1 : 0;
    // No device chosen (a driver without any): all zero, which starts without 3D.
    gui_fancylistbox* devicerows = list(devicelist);
    const int device = devicerows ? rowindex(devicerows->getselecteditem(), driver->devices.size()) : -1;
    m_config.d3ddeviceguid = plat::VideoGuid{};
    if (device >= 0)
        std::memcpy(m_config.d3ddeviceguid.data(), driver->devices[size_t(device)].guid, m_config.d3ddeviceguid.size());
    if (m_config.save() == 0) return;
    const uti_string text = app_config::savefailure("The display settings are not kept for the next start.");
    app_tell("title_configwin", text);
}

int title_configwin::show() {
    // Reads the stored settings again at each opening, so choices left behind by Cancel do not
    // reappear.
    refresh();
    // The modal window like every title dialog. Its window file's modal mark keeps the title
    // screen's own controls from the input while it is up whatever the modal window is; as the
    // modal window, Escape cancels it and Enter confirms it, where otherwise Escape would open
    // the volume window over it.
    return title_opendialog(*this);
}

int title_configwin::oncommand(gui_window* sender, int, int) {
    if (configwinnamed(sender, driverlist)) {
        // The driver rows keep the click's selection, and only the lists that depend on it are
        // filled again.
        fill(false);
    } else if (configwinnamed(sender, "IDC_OK") || configwinnamed(sender, "IDC_CANCEL")) {
        // Cancel skips this, and as the controls are copied to m_config only in store, it leaves
        // the settings untouched.
        if (configwinnamed(sender, "IDC_OK")) store();
        title_slideout(*this);
        if (gui_manager* gui = gui_manager::get())
            if (gui_window* desktop = gui->getdesktop()) desktop->setdirty(gui_repaintframes);
    }
    return 0;
}
