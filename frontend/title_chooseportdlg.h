#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/uti/uti_string.h"
#include "gui/gui_fancywindow.h"

class game_playerfile;
class gui_fancyiconlist;

// The portrait chooser, from "chooseport.sre" of the title archive: every portrait
// "PORT0000.s16" onwards in the icon list "IDC_ICONLIST", the record's own selected (the
// fallback portrait it is shown with, when its own is none of them). OK
// ("IDC_OK") gives the record the selected portrait, Cancel ("IDC_CANCEL") gives it back the one
// it had when the chooser opened; the record is not saved here.
class title_chooseportdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\chooseport.sre";
    static constexpr const char* portraitformat = "PORT%04d.s16";
    static constexpr int maxportraits = 9999;

    // Loads the window file. 0, or its negative result.
    int loadlayout();
    // The record whose portrait is chosen (not owned; it must outlive the open chooser).
    void setrecord(game_playerfile* record) { m_record = record; }
    // Told when the chooser closes: true for OK.
    void setonclose(std::function<void(bool)> done) { m_onclose = std::move(done); }
    // Puts the chooser up over the GUI desktop with the portraits, modal. 0; -1 without a
    // record or an icon list.
    int show();
    int oncommand(gui_window* sender, int code, int data) override;

    int getportraitcount() const { return int(m_names.size()); }
    const uti_string& getopeningportrait() const { return m_opening; }

private:
    gui_fancyiconlist* iconlist() const;
    void freeicons();

    game_playerfile* m_record = nullptr;
    uti_string m_opening;
    std::vector<std::unique_ptr<uti_string>> m_names;
    std::function<void(bool)> m_onclose;
};
