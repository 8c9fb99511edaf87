#pragma once
#include <cstdint>
#include <vector>

#include "gui/gui_fancyiconlist.h"

class game_ball_images;
class game_rules;

// The powerups of the adventure's shop: the kinds a shop's rules offer with their prices (price
// mode), or the kinds the adventure holds with their counts (count mode). Nothing is dragged
// from it.
class title_powerupiconlist : public gui_fancyiconlist {
public:
    static constexpr uint32_t selectedcolour = 0x0000FF00;
    static constexpr int iconoffset = 5;
    static constexpr int labelinset = 3;
    static constexpr int firstkind = 100, lastkind = 126;

    const char* gettypename() const override { return "Powerup IconList"; }
    int drawcell(int index, const uti_rect& cell) override;

    // The offer anew from the counts or the prices: the number of icons. In count mode without
    // counts, nothing (0).
    int rebuild();
    // The kind at an icon, -1 outside the offer.
    int kindat(int index) const;
    int getselectedkind() const { return kindat(getselection()); }
    const std::vector<int>& getoffer() const { return m_offer; }

    void setrules(const game_rules* rules) { m_rules = rules; }
    void setcountmode(bool on) { m_countmode = on; }
    // 64 counts by kind - 100 (not owned).
    void setcounts(const int32_t* counts) { m_counts = counts; }
    void setimages(game_ball_images* images) { m_images = images; }
    // What the shop asks for a kind: its base price in the rules, -1 without rules.
    int priceof(int kind) const;
    // A kind offered for money in an adventure: one the game can make, not malevolent and not
    // priced at -1.
    bool forsale(int kind) const;

private:
    spr_sprite* imageof(int kind) const;

    std::vector<int> m_offer; // kind - 100 of each icon, in display order
    bool m_countmode = false;
    const game_rules* m_rules = nullptr;
    const int32_t* m_counts = nullptr;
    game_ball_images* m_images = nullptr;
};
