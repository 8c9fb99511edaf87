#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancywindow.h"

class game_ball_images;
class game_statwindow;
class game_teamlist;

// How many balls or powerups of a kind entered play.
class game_globalstatentry {
public:
    virtual ~game_globalstatentry() = default;

    int32_t sorted = 0; // work flag of the sort
    int32_t kind = 0;
    int32_t count = 0;
};

// The statistics' icons, the most frequent kind first, each with its count below it.
class game_staticonlist : public gui_fancyiconlist {
public:
    static constexpr int cellmarginx = 5, cellmarginy = 10;

    const char* gettypename() const override { return "Ball Stat IconList"; }
    int drawcell(int index, const uti_rect& cell) override;

    // The entries in order of their counts (on equal counts the one found first), the cells as
    // large as the largest ball picture and a margin.
    void sortentries();
    void setowner(game_statwindow* owner) { owner_ = owner; }
    const std::vector<game_globalstatentry*>& getsorted() const { return sorted_; }

private:
    game_ball_images* images() const;

    game_statwindow* owner_ = nullptr;
    std::vector<game_globalstatentry*> sorted_;
};

// Every ball and powerup that entered play in the game, counted by kind.
class game_statwindow : public gui_fancywindow {
public:
    // The band above the icons names the window.
    static constexpr const char* caption = "Statistics";

    game_statwindow();
    ~game_statwindow() override;

    int init() override;
    int wm_paint(int x, int y) override;
    int layout() override;

    // One more of the kind: 0.
    int addstat(int kind);
    void resort();
    void clear();

    void setteamlist(game_teamlist* list) { list_ = list; }
    game_teamlist* getteamlist() const { return list_; }
    game_staticonlist& geticonlist() { return icons_; }
    const std::vector<std::unique_ptr<game_globalstatentry>>& getentries() const { return entries_; }

private:
    game_staticonlist icons_;
    std::vector<std::unique_ptr<game_globalstatentry>> entries_;
    game_teamlist* list_ = nullptr;
    bool paintlogged_ = false;
};
