#pragma once
#include "engine/fio/fio_skincache.h"
#include "game/game_scoreboard.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancywindow.h"

class fio_file;
class fio_resnode;
class game_player;
class game_statwindow;
class game_teamlist;

// The ranking during play: the five best players with their teams and scores, shown anew after
// every change of rank; it also keeps the grids' points-needed-to-win lines current and ends a
// grid's game when its team reaches the score limit. As the team list's board it passes every
// ball and powerup that enters play on to the statistics window.
class game_scorewindow : public gui_fancywindow, public game_scoreboard {
public:
    static constexpr int shownranks = 5;
    static constexpr int rankwidth = 40, scorewidth = 75;
    static constexpr int narrow = 245; // below this width the player column keeps 90 pixels
    static constexpr int narrowplayerwidth = 90;
    static constexpr int playermargin = 155;
    static constexpr int minplayerwidth = 24;
    // A cell's text starts this far in and stops at the cell's right edge.
    static constexpr int cellinset = 3;
    // The band above the list names the window.
    static constexpr const char* caption = "Scores";

    game_scorewindow();
    ~game_scorewindow() override;

    // The list box's scroll bars from the skin's "Misc. Resources" nodes, then the list: 0, or
    // -1 when a reference of the skin cannot be followed.
    int loadskin(fio_file* container, fio_resnode* skin, fio_skincache& cache);
    int layout() override;
    void refresh();

    void setteamlist(game_teamlist* list) { list_ = list; }
    void setstatwindow(game_statwindow* stats) { stats_ = stats; }
    gui_fancylistbox& getlist() { return list_box_; }

    // game_scoreboard
    void refreshscores() override { refresh(); }
    void addstat(int kind) override;

private:
    void updatescorelimit(game_player& player);
    int playerwidth();
    uti_string playertext(const game_player& player);

    gui_fancylistbox list_box_;
    game_teamlist* list_ = nullptr;
    game_statwindow* stats_ = nullptr;
};
