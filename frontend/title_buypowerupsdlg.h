#pragma once
#include <cstdint>
#include <memory>

#include "gui/gui_fancywindow.h"

class game_ball_images;
class game_rules;
class game_powerupiconlist;

// The shop of the adventure map ("buypwr.sre"): the powerups a shop's rules sell beside the ones
// the adventure owns, under each list its chosen powerup, and the funds. Buying pays the base
// price, selling gives half of it back; both change the current adventure at once, and a Buy or
// Sell that is refused says why.
class title_buypowerupsdlg : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\buypwr.sre";
    static constexpr const char* skinfile = "default.skn";
    static constexpr int cellmargin = 20;
    // What a refused Buy or Sell says on the shop's message line (the grid's shop says the first too).
    static constexpr const char* notenough = "Not enough money to buy powerup!";
    static constexpr const char* holdmost = "No more: an adventure holds at most 999 of a powerup.";
    static constexpr const char* fundsfull = "Not sold: funds cannot pass $999999999.";

    title_buypowerupsdlg();
    ~title_buypowerupsdlg() override;

    // Window type 6 is the powerup icon list; every other type is left to the standard factory.
    static std::unique_ptr<gui_window> makewindow(int type);

    int init() override;
    // Opens the shop over the adventure's counts with the rules' prices (neither owned).
    void show(int32_t* counts, const game_rules* rules);
    // The player's list and the funds label anew.
    void refresh();
    int oncommand(gui_window* sender, int code, int data) override;

    int getselectedkind() const { return m_selected; }
    game_powerupiconlist* getforsale() const;
    game_powerupiconlist* getyours() const;
    // What the shop asks for a kind: its base price in the shop's rules; -1 without rules or for
    // a kind outside the price table.
    int priceof(int kind) const;
    // What selling one brings: half the base price, nothing for a kind the shop does not price.
    int sellprice(int kind) const;

private:
    void selectforsale();
    // The message line; empty clears it.
    void say(const char* text);
    // The name, sale price and description of the selected powerup of the player's list, which
    // Sell would sell; empty lines when the list is empty.
    void selectyours();

    std::unique_ptr<game_ball_images> m_images;
    int32_t m_selected = -1;
    int32_t* m_counts = nullptr;
    const game_rules* m_rules = nullptr;
};
