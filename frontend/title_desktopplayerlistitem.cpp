/*
 * Draws a title screen player row from its loaded record, the portrait in column 0 and five
 * formatted lines in the other column; a row without a record stays blank.
 */
#include "frontend/title_desktopplayerlistitem.h"

#include "engine/spr/spr_font.h"

void title_desktopplayerlistitem::describe(const game_playerfile& record, uti_string lines[5]) {
    const game_playerprofile& p = record.getprofile();
    lines[0].format("%s (%s)", p.name.c_str(), record.filename.c_str());
    lines[1].format("Date Created: %s", record.creationdate.c_str());
    lines[2].format("%d saved games, %d games played", int(record.adventures.size()), int(record.results.size()));
    lines[3].format("Rules: %s", p.rules.describe().c_str());
    lines[4].format("Comment: %s", p.comment.c_str());
}

int title_desktopplayerlistitem::drawcell(spr_manager*, spr_font* font, int column, const uti_rect& cell) {
    const game_playerfile* record = getrecord();
    if (!record) return 0;
    if (column == 0) {
        placeportrait(cell, nullptr);
        return 0;
    }
    if (!font) return 0;
    uti_string lines[5];
    describe(*record, lines);
    const int lineheight = font->getlineheight();
    // Centres five lines plus 5 pixels in the cell: with a line height of 14 and a cell 100 high
    // the text starts (100 - 70 - 5) / 2 = 12 pixels down.
    int y = cell.top + (cell.bottom - cell.top - 5 * lineheight - 5) / 2;
    printlines(*font, cell, y, lines, 5);
    return 0;
}
