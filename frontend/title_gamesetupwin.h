#pragma once
#include "game/game_rules.h"
#include "gui/gui_fancywindow.h"
#include "platform/core/guid.h"

class game_team;
class gui_fancylistbox;
class gui_fancyslider;
class state_teamconfig;
class teamcfg_screen;

// The rules window, from "gsetup.sre" of the title archive: the rules files of the working
// directory in "IDC_LIST" and six sliders (grid width and height, colours, single-ball percent,
// fill percent, start speed level), each with a label showing its value. It edits a working
// copy of the rules it is opened on: a chosen file is read into the copy, every event reads the
// sliders back into it, and only OK writes it to the target; Cancel leaves the target as it was.
//
// Two openers: the player setup window for a profile's rules (showforplayer), and the team
// configuration screen for a team's (showforteam), where OK also refreshes the screen's lists
// and gives the rules to every grid of the team.
class title_gamesetupwin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\gsetup.sre";
    static constexpr const char* rulesfiles = "*.rul";

    // One slider, the rules field it edits, the range init gives it and the limits its value
    // is held to when read back.
    struct sliderspec {
        const char* slider;
        const char* label;
        int32_t game_rules::*field;
        int minimum, maximum;
        int lowest, highest;
        bool percent;
    };
    // What a person sets: narrower than what rules may hold (game_rulelimits.h), and inside it
    // (a grid narrower or lower than a piece ends at once).
    static constexpr sliderspec sliders[6] = {
        {"IDC_XDIMS", "IDC_LBL_XDIM", &game_rules::width, 5, 60, 3, 60, false},
        {"IDC_YDIMS", "IDC_LBL_YDIM", &game_rules::height, 5, 60, 3, 60, false},
        {"IDC_BALLCOLORS", "IDC_LBL_COLORS", &game_rules::colours, 2, 7, 2, 7, false},
        {"IDC_1BALL", "IDC_LBL_1BALL", &game_rules::singleballpercent, 0, 100, 0, 100, true},
        {"IDC_FILLEDROWS", "IDC_LBL_FILLEDROWS", &game_rules::fillpercent, 0, 100, 0, 100, true},
        {"IDC_STARTSPEED", "IDC_LBL_SPEED", &game_rules::startspeedlevel, 0, 9, 0, 9, false},
    };

    // Loads the window file, centres the window and gives the sliders their ranges. 0, or the
    // loader's negative result.
    int init() override;
    // For a player's rules (not owned; they must outlive the open window): the working copy
    // starts as them and the window comes up over the GUI desktop, modal. When it closes, the
    // opener (if any) is made modal again and told GUI_CMD_CHILDFINISHED, data 1 after OK and 0
    // after Cancel. 0; -1 without a GUI desktop.
    int showforplayer(game_rules& rules, gui_window* opener = nullptr);
    // For a team's rules (those of its first grid): as above, and OK also refreshes the
    // screen's lists and hands the rules to the state for every grid of the team. A team that
    // has left the state's list by then is not touched. 0; -1 without a GUI desktop.
    int showforteam(game_rules& rules, teamcfg_screen* desktop, game_team* team, state_teamconfig* state);

    // The working values into the sliders (each held to its slider's range) and the labels.
    void showvalues();
    // One row per rules file that opens and reads: "name (file)", the file in column 1; the row
    // whose rules name is the working rules' name is selected (the last one of several).
    void filllist();
    // OK (click) with a target: the working rules to the target, and the window slides out.
    // Cancel (click): it slides out. The list (any code): the selected file read into the
    // working rules. Then, for any event, the sliders are read back into the working rules. 0.
    int oncommand(gui_window* sender, int code, int data) override;

    const game_rules& getworkingrules() const { return m_working; }
    game_rules* gettarget() const { return m_target; }

private:
    int open(game_rules& rules);
    void close(bool ok);
    void accept();
    // The selected row's file into the working rules; one that does not read is told in a box
    // when it was picked (the selection changed), and changes nothing.
    void choosefile(bool picked);
    void readsliders();
    gui_fancyslider* slider(const sliderspec& s) const;
    gui_fancylistbox* list() const;

    game_rules* m_target = nullptr;
    game_rules m_working;
    teamcfg_screen* m_desktop = nullptr;
    // The team is kept by its GUID and found again at OK: a team removed meanwhile (another
    // computer left, say) is gone from the list, and a pointer to it would dangle.
    bool m_forteam = false;
    plat::Guid m_teamguid{};
    state_teamconfig* m_state = nullptr;
    gui_window* m_opener = nullptr;
};
