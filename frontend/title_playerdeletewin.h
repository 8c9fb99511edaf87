#pragma once
#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

// The question before a player file is deleted, from "delplyr.sre" of the title archive: OK
// ("IDC_OK") deletes the file, every other button keeps it; either way the window slides out
// and the title screen's player list is rebuilt.
class title_playerdeletewin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\delplyr.sre";

    // Loads the window file and centres the window. 0, or the window file's negative result.
    int init() override;
    int oncommand(gui_window* sender, int code, int data) override;

    // The file OK deletes; empty deletes nothing. The question names it.
    void setfilename(const uti_string& name);
    uti_string getfilename() const { return m_filename; }

    // Only a player file of the working directory may go: a plain "*.plr" name, no folder.
    static bool isdeletable(const uti_string& name);

private:
    uti_string m_filename;
};
