/*
 * Draws the rows of the team tree and answers questions about the object behind each row. A row
 * holds only a kind and a GUID, and each getter searches the state's team list again, so drawing
 * follows the list as it is at that moment. An object that has gone yields null, and its flags
 * read as false.
 */
#include "frontend/teamcfg_teamlistitem.h"

#include <algorithm>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "frontend/state_teamconfig.h"
#include "game/game_grid.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

teamcfg_teamlistitem::teamcfg_teamlistitem(state_teamconfig& state, rowkind kind, const plat::Guid& guid)
    : m_state(state), m_guid(guid) {
    // The indent is the only place the kind is stored, so giving a row another indent would also
    // change which getter finds its object.
    setindent(kind);
}

game_team* teamcfg_teamlistitem::getteam() const {
    // The kind is tested before the search, so at most one of the three getters can return an
    // object for a row. isremote and isready rely on this when they try them in turn.
    return getkind() == kind_team ? m_state.getteams().findteambyguid(m_guid) : nullptr;
}

game_grid* teamcfg_teamlistitem::getgrid() const {
    return getkind() == kind_grid ? m_state.getteams().findgridbyguid(m_guid) : nullptr;
}

game_player* teamcfg_teamlistitem::getplayer() const {
    return getkind() == kind_player ? m_state.getteams().findplayerbyguid(m_guid) : nullptr;
}

bool teamcfg_teamlistitem::isremote() const {
    if (const game_team* t = getteam()) return t->remote != 0;
    if (const game_grid* g = getgrid()) return g->remote != 0;
    if (const game_player* p = getplayer()) return p->remote != 0;
    return false;
}

bool teamcfg_teamlistitem::isready() const {
    if (const game_team* t = getteam()) return t->ready != 0;
    if (const game_grid* g = getgrid()) return g->ready != 0;
    if (const game_player* p = getplayer()) return p->ready != 0;
    return false;
}

uti_string teamcfg_teamlistitem::rulestext(const game_team& team) {
    // This test must come first, since front() needs at least one grid.
    if (team.countgrids() == 0) return "Receiving...";
    return team.getgrids().front()->rules.describe();
}

// The floor is 18 + 2 = 20 pixels: a base height of 14 becomes 20, while 24 stays 24.
int teamcfg_teamlistitem::getheight(spr_font* font) {
    // The markers are 16 pixels high whatever the font.
    return std::max(gui_listbox_item::getheight(font), markerwidth + 2);
}

void teamcfg_teamlistitem::drawmarkers(const uti_rect& cell) const {
    // A null entry means that the marker does not apply; the loop skips it but keeps its place. A
    // remote object that is ready therefore shows its one marker at cell.left + 20, not at
    // cell.left + 2.
    spr_sprite* markers[2] = {isremote() ? nullptr : m_state.getlocalmarker(),
                              isready() ? m_state.getreadymarker() : nullptr};
    // Each marker has its place, so that a column of rows reads at a glance.
    for (int slot = 0; slot < 2; ++slot) {
        spr_sprite* m = markers[slot];
        if (!m) continue;
        const int x = cell.left + 2 + slot * markerwidth;
        const int top = cell.top + (cell.bottom - cell.top - m->getheight()) / 2;
        // Rows of the same state draw with the same marker sprites, so place, mode and frame are
        // set again before each draw.
        m->setrect(uti_rect(x, top, x + m->getwidth(), top + m->getheight()));
        m->setdrawmode(DRAWMODE_UPPERLEFT);
        m->setcurframe(0);
        m->draw(0);
    }
}

int teamcfg_teamlistitem::drawcell(spr_manager*, spr_font* font, int column, const uti_rect& cell) {
    if (column == 0) {
        drawmarkers(cell);
        return 0;
    }
    if (!font) return 0;
    const int y = cell.top + (cell.bottom - cell.top - font->getlineheight()) / 2;
    if (column == 1) {
        // The name is the row's column text 0 although it appears in cell 1, because cell 0 is
        // taken by the markers.
        const uti_string text = getcolumntext(0);
        font->print(cell.left + 2 + getindent(), y, text.c_str(), cell.right, getkind() == kind_team ? 1 : 0);
        return 0;
    }
    if (column == 2)
        if (const game_team* team = getteam()) font->print(cell.left + 2, y, rulestext(*team).c_str(), cell.right);
    return 0;
}
