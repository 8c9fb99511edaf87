#pragma once
#include "frontend/title_playerlistitem.h"

// A player row of the title screen: the portrait in column 0, and in the next column five
// lines about the player (name and file, creation date, games, rules, comment).
class title_desktopplayerlistitem : public title_playerlistitem {
public:
    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override;

    // The five lines of the text column.
    static void describe(const game_playerfile& record, uti_string lines[5]);
};
