#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/game_playerfile.h"
#include "gui/gui_fancywindow.h"

// The single-player dialog ("splayer.sre"): a new adventure, a saved one of the player
// (IDC_SAVEDGAMES), or a custom world or level of the working directory (IDC_LIST).
//
// The title screen loads it (init), fills the custom list (filllist, worlds then levels), sets
// the player file and shows it.
class title_advendlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\splayer.sre";
    // What Continue says when there is nothing chosen to continue.
    static constexpr const char* nothingsaved = "There is no saved adventure to continue yet: start a New Adventure.";
    static constexpr const char* choosesaved = "Choose the saved adventure to continue in the list.";

    // Loads the window file and centres the dialog. 0, or the window file's negative result.
    int init() override;
    // Appends the "*.mcw" worlds (that have a readable graph) or the "*.med" levels of the
    // working directory to IDC_LIST, then shows the button for the selected row.
    void filllist(bool worlds);
    // IDC_CUSTOMWORLD for a selected world row, IDC_CUSTOMLEVEL for a level row, neither
    // without a selection.
    void updatebuttons();
    // Loads the player file, lists its saved adventures and opens the dialog.
    void show();
    int oncommand(gui_window* sender, int code, int data) override;
    // What Continue says of a saved adventure whose load brought values inside their limits.
    static uti_string damagedsave(const game_advsavegame& saved);

    void setplayerfile(const uti_string& name) { m_playerfile = name; }
    const uti_string& getplayerfile() const { return m_playerfile; }
    game_playerfile& getplayer() { return m_player; }

private:
    void startcustom();
    // A box over the dialog, which is modal again afterwards.
    void tell(const uti_string& text);
    void loadsaved();
    void begin();

    game_playerfile m_player;
    uti_string m_playerfile;
};
