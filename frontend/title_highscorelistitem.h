#pragma once
#include "engine/uti/uti_string.h"
#include "gui/gui_listbox_item.h"

class spr_manager;
class spr_sprite;

// A row of the high-score list: its texts are the rank (column text 0), the date (1), the
// player's name (2) and the score (3); it draws them with the player's portrait in five
// columns. It owns the portrait through the sprite manager, which must outlive the row.
class title_highscorelistitem : public gui_listbox_item {
public:
    static constexpr int rowheight = 55;

    title_highscorelistitem() = default;
    ~title_highscorelistitem() override;

    int getheight(spr_font*) override { return rowheight; }
    // By column: the rank, the portrait, the name in bold, the date, the score; texts centred
    // across the cell and halfway down it. 0, or -1 for a column it has nothing for.
    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override;

    // The portrait of that name from the title archive (the default portrait when it names none
    // or it does not load) in place of the one there was.
    void loadportrait(spr_manager& sprites, const uti_string& name);
    spr_sprite* getportrait() const { return m_portrait; }
    // The sprite placed as a player row places its portrait.
    static void placeportrait(const uti_rect& cell, spr_sprite* sprite);

private:
    void freeportrait();

    spr_manager* m_sprites = nullptr;
    spr_sprite* m_portrait = nullptr;
};
