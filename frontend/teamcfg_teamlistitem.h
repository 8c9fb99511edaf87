#pragma once
#include "gui/gui_listbox_item.h"
#include "platform/core/guid.h"

class game_grid;
class game_player;
class game_team;
class state_teamconfig;

// A row of the team configuration's tree of teams, grids and players. Its indent is its kind
// (0 a team, 10 a grid, 20 a player); it names its object by GUID and finds it in the state's
// team list when asked, so a row never points at an object that has gone.
//
// Cells: 0 the markers (this computer's object, ready), 1 the name indented by the kind (a
// team's in bold, a grid as "Grid N"), 2 on team rows the rules of the team's first grid, or
// "Receiving..." while its grids have not come.
class teamcfg_teamlistitem : public gui_listbox_item {
public:
    enum rowkind : int { kind_team = 0, kind_grid = 10, kind_player = 20 };
    static constexpr int markerwidth = 18;

    teamcfg_teamlistitem(state_teamconfig& state, rowkind kind, const plat::Guid& guid);

    int getheight(spr_font* font) override;
    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override;

    rowkind getkind() const { return static_cast<rowkind>(getindent()); }
    const plat::Guid& getguid() const { return m_guid; }
    // The row's object while it is in the team list (null for another kind or once it went).
    game_team* getteam() const;
    game_grid* getgrid() const;
    game_player* getplayer() const;
    // The object's remote and ready flags (false once it went).
    bool isremote() const;
    bool isready() const;

    // What column 2 of a team row shows.
    static uti_string rulestext(const game_team& team);

private:
    void drawmarkers(const uti_rect& cell) const;

    state_teamconfig& m_state;
    plat::Guid m_guid;
};
