#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/title_editcontrolsetwin.h"
#include "gui/gui_fancywindow.h"

class game_playerprofile;
class gui_fancylistbox;

// The control sets of one player profile, from "controlsetup.sre" of the title archive: one row
// per set in "IDC_LIST", the selected row being the profile's current set. Add ("IDC_ADD")
// appends a set of the default keys named "New Control Set", makes it current and opens the
// editor on it; Edit ("IDC_EDIT", or a double click) opens the editor on the current set;
// Delete ("IDC_DEL") removes the selected set, and says so when it was the last; OK ("IDC_OK")
// closes the list.
//
// Whoever opens the list writes the player file afterwards: the sets change only in the
// profile in memory.
class title_playercontrolsetupwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\controlsetup.sre";
    static constexpr const char* newsetname = "New Control Set";

    // Loads the window file and the editor's, and centres the window. 0; negative when either
    // does not load.
    int init() override;
    // Opens the list over the GUI desktop, modal, for the profile (not owned; it must outlive
    // the open list). When a parent is given, it is told GUI_CMD_CHILDFINISHED (sender: this
    // window) once OK closes the list, and should then take the modal role back. 0; -1 without a
    // profile or a GUI desktop.
    int show(game_playerprofile* profile, gui_window* parent = nullptr);
    // The list again from the profile, the current set selected.
    void fill();
    int oncommand(gui_window* sender, int code, int data) override;

    // What the player is told when its last set goes: no key would play for it in a game.
    static uti_string nosetleft(const uti_string& player);

    title_editcontrolsetwin& geteditor() { return m_editor; }
    game_playerprofile* getprofile() const { return m_profile; }

private:
    gui_fancylistbox* list() const;
    void add();
    void edit();
    void remove();
    void close();

    title_editcontrolsetwin m_editor;
    game_playerprofile* m_profile = nullptr;
    gui_window* m_parent = nullptr;
};
