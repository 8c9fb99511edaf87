/*
 * Draws a player-file row: column 0 places the portrait, and the other columns print the four
 * lines that describe fills from the record's profile. A row without a record draws nothing.
 */
#include "frontend/teamcfg_playerlistitem.h"

#include "engine/spr/spr_font.h"

void teamcfg_playerlistitem::describe(uti_string lines[4]) const {
    const game_playerfile* record = getrecord();
    // The caller's lines stay as they were when there is no record.
    if (!record) return;
    const game_playerprofile& p = record->getprofile();
    lines[0] = p.name;
    lines[1].format("From: %s", m_source.c_str());
    lines[2] = "Ping: N/A";
    lines[3] = p.comment;
}

int teamcfg_playerlistitem::drawcell(spr_manager*, spr_font* font, int column, const uti_rect& cell) {
    if (!getrecord()) return 0;
    if (column == 0) {
        placeportrait(cell, nullptr);
        return 0;
    }
    if (!font) return 0;
    uti_string lines[4];
    describe(lines);
    // In a 100-pixel cell with 15-pixel lines the text starts (100 - 75 - 5) / 2 = 10 pixels below
    // the top.
    const int lineheight = font->getlineheight();
    // Placed as for five lines, so the block sits about half a line above the middle.
    int y = cell.top + (cell.bottom - cell.top - 5 * lineheight - 5) / 2;
    printlines(*font, cell, y, lines, 4);
    return 0;
}
