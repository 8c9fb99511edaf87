// What the buttons of the team configuration screen do.
#include "engine/uti/uti_log.h"
#include "frontend/game_playerfile.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_desktop.h"
#include "frontend/teamcfg_hooks.h"
#include "frontend/teamcfg_teamlistitem.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_types.h"

namespace {

const char* const selectteam = "Please select a team to use this function.";
const char* const onlylocalrules = "You can only setup rules for teams local to your computer.";

bool named(const gui_window& w, const char* name) { return w.getidname().comparenocase(name) == 0; }

} // namespace

// The result is -1 just when a removal button did not fit the selected row; the lists are then
// left alone. After other clicks, even one that only showed a message, both lists are rebuilt, so
// row pointers taken before are dead.
int teamcfg_desktop::oncommand(gui_window* sender, int code, int) {
    if (!sender) return 0;
    if (code == GUI_CMD_SELCHANGED) {
        // Without a selected row the buttons stay as they are.
        if (named(*sender, teamlistname) && getselectedrow()) showrowbuttons();
        return 0;
    }
    if (code != GUI_CMD_CLICK) return 0;
    if (click(*sender) < 0) return -1;
    refreshlists();
    setdirty(gui_repaintframes);
    return 0;
}

int teamcfg_desktop::click(gui_window& sender) {
    static const struct {
        const char* control;
        void (teamcfg_desktop::*act)();
    } actions[] = {
        {"IDC_OK", &teamcfg_desktop::ok},
        {"IDC_CANCEL", &teamcfg_desktop::cancel},
        {"IDC_COPYGAMESETUP", &teamcfg_desktop::copyrules},
        {"IDC_PASTEGAMESETUP", &teamcfg_desktop::pasterules},
        {"IDC_PASTETOALLTEAMS", &teamcfg_desktop::pastetoall},
        {"IDC_GAMESETUP", &teamcfg_desktop::gamesetup},
        {"IDC_ADDPLAYER", &teamcfg_desktop::addplayer},
        {"IDC_CREATETEAM", &teamcfg_desktop::createteam},
        {"IDC_CREATEGRID", &teamcfg_desktop::creategrid},
    };
    // The removals stand outside the table because they return a result. The actions in it return
    // nothing and count as 0, as does an unknown control.
    if (named(sender, "IDC_REMOVETEAM")) return removeteam();
    if (named(sender, "IDC_REMOVEGRID")) return removegrid();
    if (named(sender, "IDC_REMOVEPLAYER")) return removeplayer();
    for (const auto& a : actions)
        if (named(sender, a.control)) {
            (this->*a.act)();
            break;
        }
    return 0;
}

void teamcfg_desktop::ok() {
    // Every check that fails is said, in one box: one click, one answer.
    uti_string problems;
    for (const uti_string& problem : startproblems()) {
        // The newline goes before every problem but the first, so the text does not start with
        // one.
        if (problems.getlength() > 0) problems.appendchar('\n');
        problems.append(problem);
    }
    if (problems.getlength() > 0) {
        messagebox(problems.c_str());
        return;
    }
    m_state.setreadyall(true);
    // With other computers the countdown starts when every one of them is ready.
    if (m_state.getlocalid() != 0)
        show("IDC_OK", false);
    else
        m_hooks.gotogame();
}

// The hidden OK button is the record that ready was given: ok() hides it when the local id is not
// 0. The first Cancel then takes ready back and shows OK again, and the next one empties the team
// list and leaves for the title screen. With a local id of 0 OK stays visible, and the first
// Cancel leaves.
void teamcfg_desktop::cancel() {
    const gui_window* okbutton = getchild("IDC_OK");
    if (okbutton && okbutton->ishidden()) {
        show("IDC_OK", true);
        m_state.setreadyall(false);
        return;
    }
    m_state.getteams().clear();
    m_hooks.gototitle();
}

// No selection does nothing and gives 0. A row of another kind is logged and gives -1, though
// showrowbuttons hides the button for such rows. A remote team gives a message and 0. removegrid
// and removeplayer follow the same steps.
int teamcfg_desktop::removeteam() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return 0;
    if (row->getkind() != teamcfg_teamlistitem::kind_team) {
        uti_log(3, "\nLogic error in multiplaye config screen... remove team clicked when player selected?!?! wtf?");
        return -1;
    }
    if (row->isremote())
        messagebox("You can only remove teams local to your computer.");
    else
        m_state.removeteam(row->getguid());
    return 0;
}

int teamcfg_desktop::removegrid() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return 0;
    if (row->getkind() != teamcfg_teamlistitem::kind_grid) {
        uti_log(3, "\nLogic error in multiplayer config screen... remove grid clicked when grid not selected. wtf?");
        return -1;
    }
    if (row->isremote())
        messagebox("You can only remove grids local to your computer.");
    else
        m_state.removegrid(row->getguid());
    return 0;
}

int teamcfg_desktop::removeplayer() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return 0;
    if (row->getkind() != teamcfg_teamlistitem::kind_player) {
        uti_log(
            3, "\nLogic error in multiplayer config screen... remove player clicked when player not selected?!?! wtf?");
        return -1;
    }
    if (row->isremote())
        messagebox("You can only remove players local to your computer.");
    else
        m_state.removeplayer(row->getguid());
    return 0;
}

void teamcfg_desktop::copyrules() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return;
    const game_team* team = row->getteam();
    if (!team) return messagebox(selectteam);
    // The first grid speaks for the team, since setteamrules gives all its grids the same rules.
    // There is no remote test: another computer's rules may be copied, just not changed. A team
    // without grids leaves the clipboard as it was.
    if (team->countgrids() > 0) m_clipboard.copy(team->getgrids().front()->rules);
}

void teamcfg_desktop::pasteinto(game_team& team) {
    // setteamrules copies into every grid and announces a team of this computer.
    m_state.setteamrules(&team, m_clipboard);
}

void teamcfg_desktop::pasterules() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return;
    game_team* team = row->getteam();
    if (!team) return messagebox(selectteam);
    // Another computer's team keeps the rules its computer gives it: changed here alone, its
    // grids would play by other rules on every computer.
    if (team->remote) return messagebox(onlylocalrules);
    // Before the first copy the clipboard holds default-constructed rules, and a paste gives
    // those.
    pasteinto(*team);
}

// Needs no selection and passes over other computers' teams without a message, unlike pasterules.
void teamcfg_desktop::pastetoall() {
    game_teamlist& teams = m_state.getteams();
    for (int t = 0; t < teams.countteams(); ++t)
        if (game_team* team = teams.getteam(t); team && !team->remote) pasteinto(*team);
}

void teamcfg_desktop::gamesetup() {
    const teamcfg_teamlistitem* row = getselectedrow();
    if (!row) return;
    game_team* team = row->getteam();
    if (!team) return messagebox(selectteam);
    if (team->remote) return messagebox(onlylocalrules);
    // A team of this computer has its grid: it goes with its last one.
    if (team->countgrids() == 0) return;
    // Its OK gives the rules to every grid of the team (setteamrules) and rebuilds the lists.
    m_rules.showforteam(team->getgrids().front()->rules, this, team, &m_state);
}

// Callers check first that a file is selected and that the game has room. The record is loaded
// just for the profile's name; the state is given that name and the file name, not the record.
void teamcfg_desktop::addselectedplayer(game_grid* grid) {
    const uti_string file = getselectedfile();
    game_playerfile record;
    if (record.load(file) < 0) uti_log(3, "\nteamcfg_desktop: cannot load player file %s.", file.c_str());
    m_state.addplayer(grid, record.getprofile().name, file, {}, false);
}

void teamcfg_desktop::addplayer() {
    const teamcfg_teamlistitem* row = getselectedrow();
    game_grid* grid = row ? row->getgrid() : nullptr;
    if (!grid || getselectedfile().getlength() == 0) return;
    // Two limits apply: this grid's here, then the whole game's in roomforplayer. The return keeps
    // a refusal to one box.
    if (static_cast<int>(grid->players.size()) >= state_teamconfig::maxplayerspergrid)
        return messagebox("You can't have more than 4 players on a grid.");
    if (!roomforplayer()) return;
    addselectedplayer(grid);
}

bool teamcfg_desktop::roomforplayer() {
    // With 3 players there is room, with 4 there is none. startproblems uses the same limit and
    // accepts 4 itself, so a game filled up to here passes that check.
    if (m_state.getteams().countplayers() < maxplayers) return true;
    messagebox("You cannot have more than 4 players.");
    return false;
}

void teamcfg_desktop::createteam() {
    const uti_string file = getselectedfile();
    // The order matters: roomforplayer shows a box when the game is full, so it is asked only once
    // a file is selected. No team is made here; the dialog takes over with the file.
    if (file.getlength() > 0 && roomforplayer()) m_newteam.showforplayer(*this, file);
}

void teamcfg_desktop::creategrid() {
    const teamcfg_teamlistitem* row = getselectedrow();
    game_team* team = row ? row->getteam() : nullptr;
    if (!team || getselectedfile().getlength() == 0 || !roomforplayer()) return;
    // The new grid plays by the team's rules; it is this computer's, whoever's the team is.
    game_rules rules;
    // A team without grids has nothing to copy, so the new grid gets default-constructed rules.
    if (team->countgrids() > 0) rules.copy(team->getgrids().front()->rules);
    // The player goes in at once, because startproblems refuses a grid of this computer without a
    // local player. When addgrid gives null, no player is added.
    if (game_grid* grid = m_state.addgrid(team, &rules, {}, false)) addselectedplayer(grid);
}
