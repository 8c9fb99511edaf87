#pragma once
#include "gui/gui_fancywindow.h"
#include "gui/kjm_bindkeydlg.h"

class gui_fancylistbox;
class kjm_controlset;

// The editor of one control set, from "editcontrolset.sre" of the title archive: the set's name
// ("IDC_TEXT") and one row per binding ("IDC_LIST": the action, then the input it answers to).
// Change ("IDC_CHANGE") or a double click asks for a new input of the selected binding through
// the key-binding dialog; OK ("IDC_OK") keeps the typed name, Cancel ("IDC_CANCEL") the old one,
// and both tell the window that opened the editor (GUI_CMD_CHILDFINISHED). Bindings change in
// the set at once; nothing is written to a file here.
class title_editcontrolsetwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\editcontrolset.sre";
    // Where the key-binding dialog's own layout lives.
    static constexpr const char* bindpack = "title.brx";
    static constexpr const char* bindwindowfile = "bind.sre";

    // Loads the window file and centres the window. 0; negative when it does not load.
    int init() override;
    // Opens the editor over the GUI desktop, modal, for the set (not owned; it and the parent
    // must outlive the open editor). 0; -1 without a set or a GUI desktop.
    int show(kjm_controlset* set, gui_window* parent);
    // The binding list again from the set.
    void fill();
    int oncommand(gui_window* sender, int code, int data) override;

    kjm_bindkeydlg& getbinddialog() { return m_bind; }
    kjm_controlset* getcontrolset() const { return m_set; }

private:
    gui_fancylistbox* list() const;
    void change();
    void rebound();
    void close(bool keepname);

    kjm_bindkeydlg m_bind;
    gui_window* m_parent = nullptr;
    kjm_controlset* m_set = nullptr;
};
