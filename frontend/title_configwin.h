#pragma once
#include "engine/vga/vga_displaydriver.h"
#include "gui/gui_fancywindow.h"

class app_config;
class gui_fancylistbox;

// The display settings, from the title screen's Display button: the display driver, the game's
// screen mode (those of the chosen driver from 800 x 600 x 16 up), the 3D device, full screen and
// high detail. It offers what the display found at start-up and never changes the running
// display; OK stores the choice and saves the configuration. The next game takes the screen mode
// and the detail; the next start takes full screen and the 3D device (3D at all only when that
// start has high detail). Only this window reads the driver, to list its modes.
class title_configwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\config.sre";

    explicit title_configwin(app_config& config) : m_config(config) {}

    // Loads the window file and centres the window. 0, or the loader's negative result.
    int init() override;
    // The stored display values read again (only those: the last player and the high scores
    // held in memory stay), then every control filled from them; full screen unticked in a run
    // that "/WINDOW" put in a window.
    void refresh();
    // With rebuilddrivers, the driver list anew with the stored driver selected; then the
    // selected driver's modes and 3D devices, the stored ones selected when offered.
    void fill(bool rebuilddrivers);
    // With a driver and a mode selected: the choice into the configuration, saved. Else nothing.
    void store();
    // refresh, then the window put up, modal, sliding in. 0; -1 without a GUI desktop.
    int show();
    // OK stores; OK and Cancel slide the window out; any event of the driver list refills the
    // mode and device lists. 0.
    int oncommand(gui_window* sender, int code, int data) override;

    // The drivers offered: the display's, or those set for a test.
    const vga_displaydriverarray* getdrivers() const;
    void setdrivers(const vga_displaydriverarray* drivers) { m_drivers = drivers; }

private:
    gui_fancylistbox* list(const char* name) const;
    // The driver of the selected driver row, or null.
    const vga_displaydriver* selecteddriver() const;
    bool checked(const char* name) const;
    void setchecked(const char* name, bool on);

    app_config& m_config;
    const vga_displaydriverarray* m_drivers = nullptr;
};
